// The unit's calibration windows: each a controller of the unit's windows that owns one
// calibration wizard and opens the MDI child frame in which the wizard shows its pages,
// above the unit's status lines. The unit's calibration command set (CCalSystem) makes and
// holds them for the connection's life.
#pragma once

#include "instrumentcontroller.h"
#include "instrumentsystemframe.h"

#include <memory>
#include <vector>

class CCalData;
class CCalibWizardBase;
class CInstLog;
class CInstrument;

class CCalibWindowBase : public CInstrumentControllerBase
{
public:
    CCalibWindowBase(std::shared_ptr<CCalData> pCalData, std::shared_ptr<CInstLog> pInstLog,
                     std::shared_ptr<CInstConfigBase> pConfig,
                     std::weak_ptr<CInstrument> pInstrument, SInstrumentWindowKind const& kind);

    // Opens the frame and starts the wizard, or shows the page of a calibration in progress.
    void NewFrame() override;
    // Grayed while the unit is busy, a calibration is in progress or nobody is signed in
    // where sign-in is required.
    void UpdateCommand(unsigned int uCommand) override;

    CCalibWizardBase* GetCalibWizard() const;
    std::shared_ptr<CCalData> const& GetCalData() const { return m_pCalData; }
    std::shared_ptr<CInstLog> const& GetInstLog() const { return m_pInstLog; }
    std::shared_ptr<CInstConfigBase> const& GetUnit() const { return m_pUnit; }
    std::weak_ptr<CInstrument> const& GetInstrument() const { return m_pInstrument; }

protected:
    // Hands the wizard to the base, opening the window at once for one in progress.
    void TakeWizard(std::shared_ptr<CCalibWizardBase> pWizard);
    virtual void MakeFrame() = 0;

    std::shared_ptr<CCalData> m_pCalData;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::weak_ptr<CInstrument> m_pInstrument;
};

class CCalibPressureOffsetWindow : public CCalibWindowBase
{
public:
    CCalibPressureOffsetWindow(std::shared_ptr<CCalData> pCalData,
                               std::shared_ptr<CInstLog> pInstLog,
                               std::shared_ptr<CInstConfigBase> pConfig,
                               std::weak_ptr<CInstrument> pInstrument);

protected:
    void MakeFrame() override;
};

class CCalibVolumeOffsetWindow : public CCalibWindowBase
{
public:
    CCalibVolumeOffsetWindow(std::shared_ptr<CCalData> pCalData, std::shared_ptr<CInstLog> pInstLog,
                             std::shared_ptr<CInstConfigBase> pConfig,
                             std::weak_ptr<CInstrument> pInstrument);

protected:
    void MakeFrame() override;
};

class CCalibVolumeScaleWindow : public CCalibWindowBase
{
public:
    CCalibVolumeScaleWindow(std::shared_ptr<CCalData> pCalData, std::shared_ptr<CInstLog> pInstLog,
                            std::shared_ptr<CInstConfigBase> pConfig,
                            std::weak_ptr<CInstrument> pInstrument);

protected:
    void MakeFrame() override;
};

// The frame of a calibration window: the wizard's page above its buttons and the unit's
// status lines; it is never smaller than the given number of dialog-font characters by
// lines.
class CCalibWizardFrame : public CInstrumentSystemFrame
{
public:
    enum : int
    {
        eMinChars = 110
    };

    CCalibWizardFrame(CCalibWindowBase& window, std::vector<int> vecLeft, std::vector<int> vecRight,
                      int nLines);

    virtual int GetMinHeight();
    virtual int GetMinWidth();
    // Tall enough for the page's whole form above the buttons and the status lines.
    int GetPreferredClientHeight() override;
    int GetPreferredClientWidth() override { return GetMinWidth(); }

private:
    int m_nLines;
};

class CCalibPressureOffsetFrame : public CCalibWizardFrame
{
public:
    enum : int
    {
        eMinLines = 14
    };
    explicit CCalibPressureOffsetFrame(CCalibWindowBase& window)
        : CCalibWizardFrame(window, {1}, {5}, eMinLines)
    {
    }
};

class CCalibVolumeOffsetFrame : public CCalibWizardFrame
{
public:
    enum : int
    {
        eMinLines = 27
    };
    explicit CCalibVolumeOffsetFrame(CCalibWindowBase& window)
        : CCalibWizardFrame(window, {1, 2, 3}, {5, 6, 7}, eMinLines)
    {
    }
};

class CCalibVolumeScaleFrame : public CCalibWizardFrame
{
public:
    enum : int
    {
        eMinLines = 32
    };
    explicit CCalibVolumeScaleFrame(CCalibWindowBase& window)
        : CCalibWizardFrame(window, {1, 2, 3}, {5, 6, 7}, eMinLines)
    {
    }
};
