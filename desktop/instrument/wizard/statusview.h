// CStatusView: the pane at the bottom of a unit's frames that shows the unit's live state as
// labelled lines in two columns: what the unit does and for how long, equilibration, prompts,
// pressure and temperature. It hears the unit's operation and manual channels and the
// changes of display units, keeps one text per shown item and draws through an off-screen
// surface. The frame owns it and places it with its own height.
#pragma once

#include "instrument.h"
#include "unitselectionchangenotify.h"
#include "vxview.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CInstConfigBase;

// A unit configuration's colour word (red in the low byte) as a colour of the window layer.
TColorRef ConfigColor(std::uint32_t u);

class CStatusView : public CVXDrawView,
                    public COperationSnk,
                    public CManualSnk,
                    public CUnitSelectionChangeNotify
{
public:
    enum : int
    {
        ePromptItem = 0,
        eStatusItem = 1,
        eTimeItem = 2,
        eEquilibrationItem = 3,
        eReadingsItem = 4,
        ePressureItem = 5,
        eTemperatureItem = 6,
        eCyclesItem = 7
    };
    enum : unsigned int
    {
        eFirstLabelText = 30020,
        eFirstOperationText = 30029, // codes 0, 1, 2; 4 has the next
        eFirstPhaseText = 30033,
        eFirstStepText = 30037,
        ePromptText = 30042,
        ePromptCountsText = 30043,
        eTimeText = 30044,
        eCyclesText = 30047,
        eRangeText = 30048,
        eReadingsText = 30049,
        eIdleText = 30050
    };
    enum : int
    {
        eSeparatorMin = 200,
        eLineStep = 18
    };

    // Each list holds at least one item.
    CStatusView(std::vector<int> vecLeft, std::vector<int> vecRight, CVXViewFrame* pFrame,
                std::shared_ptr<CInstConfigBase> pConfig, std::weak_ptr<CInstrument> pUnit);
    ~CStatusView() override;

    void Draw(IDeviceContext& dc) override;
    bool EraseBackground(IDeviceContext&) override { return true; }
    bool AcceptsFocus() override { return false; }

    // COperationSnk
    void OnPrompt(CStr const& sFirst, CStr const& sSecond, std::uint8_t ubShown) override;
    void OnOperationStatus(std::uint32_t ulStatus, std::uint32_t ulOperation, std::uint32_t ulPhase,
                           std::uint32_t ulStep) override;
    void OnElapsedTime(std::uint32_t ulSeconds, bool fValid) override;
    void OnCycleCount(std::uint32_t ul1, std::uint32_t ul2, bool fValid) override;
    void OnEquilibration(double d1, double d2, std::uint32_t ulMode) override;
    void OnReadings(double d1, double d2, bool fValid) override;
    // The counts of the prompt, with its texts.
    void OnPromptWithCounts(std::uint32_t ul1, std::uint32_t ul2, CStr const& sFirst,
                            CStr const& sSecond, bool fShown);
    // CManualSnk
    void OnTemperature(float f) override;
    void OnPressure(float f) override;
    // CUnitSelectionChangeNotify
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override;

    int GetPreferredWidth() const;
    int GetPreferredHeight() const;
    CStr GetValue(int iItem) const;
    std::vector<int> const& GetLeftItems() const { return m_vecLeftItems; }
    std::vector<int> const& GetRightItems() const { return m_vecRightItems; }

    static int GetStatusLineHeight();
    static int GetStatusCharWidth();
    static int GetStatusPreferredWidth();
    static int GetStatusWindowHeight();

private:
    void SetValue(int iItem, CStr const& sText);
    bool IsShown(int iItem) const { return m_setShown.count(iItem) != 0; }
    void DrawColumn(IDeviceContext& dc, std::vector<int> const& vecItems, SRect rcLabel,
                    SRect rcValue);

    std::vector<int> m_vecLeftItems;
    std::vector<int> m_vecRightItems;
    std::set<int> m_setShown;
    std::map<int, CStr> m_mapLabels;
    std::map<int, CStr> m_mapValues;
    bool m_fMeasured = false;
    int m_iLeftWidth = 0;
    int m_iRightWidth = 0;
    TColorRef m_crText;
    TColorRef m_crBack;
};

// Items 0 to 4 on the left, 5 to 7 on the right.
CStatusView* CreateStandardStatusView(CVXViewFrame* pFrame,
                                      std::shared_ptr<CInstConfigBase> const& pConfig,
                                      std::weak_ptr<CInstrument> const& pUnit);
