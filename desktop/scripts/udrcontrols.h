// The controls a report script may declare, grouped in named control sets. After a run the
// "vtr" module hands each set back as a list of dicts; each dict makes or updates one control,
// kept by its id, and a set can build the form fields that show and edit its controls. A few
// well-known ids answer the report's questions about its title and logo.
#pragma once

#include "cstr.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boost::python
{
class dict;
}

class CVXBaseView;
class CVXCheckListBoxField;
class CVXField;
struct zEvent;
struct SUDRControlSet;

enum EUDRControlKind : int
{
    eUDRNone = 0,
    eUDRText = 1,
    eUDRSample = 2,
    eUDRFileSelect = 3,
    eUDRGraphBars = 4,
    eUDRNumeric = 5,
    eUDRStatic = 6,
    eUDRSubDialog = 7,
    eUDRCheckBox = 8,
    eUDRListBox = 9,
    eUDRDFTModel = 10
};

// The exact "type" text (case matters); 0 for any other.
int KindFromTypeName(CStr const& sType);

class CUDRControl
{
public:
    explicit CUDRControl(int eKind) : m_eKind(eKind) {}
    virtual ~CUDRControl() = default;
    // Adds the control's fields to its set's form; the main field, or none.
    virtual CVXField* CreateField() { return nullptr; }
    // The control's current texts into its fields on the form, where it has them.
    virtual void ApplyToEditor(CVXBaseView& /*form*/) {}
    // False rejects the dict; entries of a dict the control cannot take are not applied.
    virtual bool Update(boost::python::dict const& d) = 0;
    virtual std::unique_ptr<CUDRControl> Clone() const = 0;

    int m_nCtrlId = 0;
    SUDRControlSet* m_pSet = nullptr;
    int m_eKind;
    CStr m_sId;

protected:
    void Changed();
};

template <class T> class TUDRControl : public CUDRControl
{
public:
    using CUDRControl::CUDRControl;
    std::unique_ptr<CUDRControl> Clone() const override
    {
        return std::make_unique<T>(static_cast<T const&>(*this));
    }
};

class CUDRStringField : public CUDRControl
{
public:
    using CUDRControl::CUDRControl;
    bool Update(boost::python::dict const& d) override;
    CStr m_sValue;
};

template <class T> class TUDRStringField : public CUDRStringField
{
public:
    using CUDRStringField::CUDRStringField;
    std::unique_ptr<CUDRControl> Clone() const override
    {
        return std::make_unique<T>(static_cast<T const&>(*this));
    }
};

class CUDRTextField : public TUDRStringField<CUDRTextField>
{
public:
    enum : int
    {
        eMaxLength = 200
    };
    CUDRTextField() : TUDRStringField(eUDRText) {}
    CVXField* CreateField() override;
};

class CUDRStaticField : public TUDRStringField<CUDRStaticField>
{
public:
    CUDRStaticField() : TUDRStringField(eUDRStatic) {}
    CVXField* CreateField() override;
};

class CUDRFileSelect : public TUDRStringField<CUDRFileSelect>
{
public:
    enum : int
    {
        eDisplayLength = 54
    };
    CUDRFileSelect() : TUDRStringField(eUDRFileSelect) {}
    CVXField* CreateField() override;
    void ApplyToEditor(CVXBaseView& form) override;
    bool Update(boost::python::dict const& d) override;
    // The default description while there is no value, else the path shortened to 54.
    CStr GetDisplayText() const;

    CStr m_sLabel;
    CStr m_sDefaultDescription;
    int m_nDescCtrlId = 0;

private:
    int OnClickEvent(zEvent* pEvent);
};

class CUDRNumericField : public TUDRControl<CUDRNumericField>
{
public:
    CUDRNumericField() : TUDRControl(eUDRNumeric) {}
    CVXField* CreateField() override;
    void ApplyToEditor(CVXBaseView& form) override;
    bool Update(boost::python::dict const& d) override;

    CStr m_sLabel;
    double m_dValue = 0.0;
    double m_dMin = -1000.0;
    double m_dMax = 1000.0;
    int m_nUnitsCtrlId = 0;

private:
    int OnCommit(zEvent* pEvent);
};

class CUDRCheckBoxField : public TUDRControl<CUDRCheckBoxField>
{
public:
    CUDRCheckBoxField() : TUDRControl(eUDRCheckBox) {}
    CVXField* CreateField() override;
    bool Update(boost::python::dict const& d) override;
    bool m_bValue = false;
};

class CUDRListBox : public TUDRControl<CUDRListBox>
{
public:
    struct SItem
    {
        CStr m_sText;
        bool m_fChecked = false;
    };
    CUDRListBox() : TUDRControl(eUDRListBox) {}
    CVXField* CreateField() override;
    bool Update(boost::python::dict const& d) override;

    int m_nLabelCtrlId = 0;
    CStr m_sLabel;
    std::vector<SItem> m_vItems;

private:
    int OnCheckChange(zEvent* pEvent);
    CVXCheckListBoxField* m_pField = nullptr; // the form's, while it shows the control
};

class CUDRSample : public TUDRControl<CUDRSample>
{
public:
    CUDRSample() : TUDRControl(eUDRSample) {}
    CVXField* CreateField() override;
    void ApplyToEditor(CVXBaseView& form) override;
    bool Update(boost::python::dict const& d) override;
    // 0 or empty when absent.
    double GetNumber(std::string const& sName) const;
    std::wstring GetText(std::string const& sName) const;

    CStr m_sDescription;
    CStr m_sLabel;
    CStr m_sSubtype;
    CStr m_sSamplePath;
    int m_nDescCtrlId = 0;
    std::map<std::string, double> m_mapNumbers;
    std::map<std::string, std::wstring> m_mapTexts;
    std::map<std::string, std::vector<double>> m_mapLists;
};

class CUDRSubDialog : public TUDRControl<CUDRSubDialog>
{
public:
    CUDRSubDialog() : TUDRControl(eUDRSubDialog) {}
    CVXField* CreateField() override;
    void ApplyToEditor(CVXBaseView& form) override;
    bool Update(boost::python::dict const& d) override;

    CStr m_sLabel;
    CStr m_sControls;
    // No set is ever given to show, so the button does nothing.
    SUDRControlSet* m_pSubSet = nullptr;
    CVXBaseView* m_pParent = nullptr;
};

class CUDRGraphBars : public TUDRControl<CUDRGraphBars>
{
public:
    enum : int
    {
        eNoBars = 0,
        eRange = 1,
        eOneBar = 2
    };
    CUDRGraphBars() : TUDRControl(eUDRGraphBars) {}
    bool Update(boost::python::dict const& d) override;

    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    int m_eBars = eNoBars;
};

// The model a script names; the model itself is chosen and loaded by the model chooser.
class CUDRDFTModel : public TUDRControl<CUDRDFTModel>
{
public:
    CUDRDFTModel() : TUDRControl(eUDRDFTModel) {}
    bool Update(boost::python::dict const& d) override;

    int m_nFirstDftId = 0;
    int m_nLabelId = 0;
    CStr m_sSampleId;
};

struct SUDRControlSet
{
    enum EGroup : int
    {
        eButtons,
        eEdits,
        eUnits,
        eTexts,
        eDfts,
        eChecks,
        eLists,
        eGroups
    };
    enum : int
    {
        eLogoWidthDefault = 2,
        eKindLists = 10
    };
    static constexpr std::array<int, eGroups> kFirstIds{2570, 2550, 2555, 2575, 2586, 2580, 2585};

    SUDRControlSet() = default;
    SUDRControlSet(SUDRControlSet const& other);
    SUDRControlSet& operator=(SUDRControlSet const& other);

    bool UpdateFromDict(boost::python::dict const& d);
    CUDRControl* FindControl(CStr const& sId) const;
    void CreateFields(CVXBaseView* pForm, CVXBaseView* pEditor);
    int TakeId(EGroup eGroup) { return m_anNext[eGroup]++; }

    CStr GetReportTitle() const;
    bool IsShowTitle() const;
    bool IsShowBitmap() const;
    CStr GetBitmapPath() const;
    double GetBitmapWidth() const;
    double GetBitmapHeight() const;

    std::array<int, eGroups> m_anNext = kFirstIds;
    std::vector<CStr> m_vOrder;
    // One list per kind: sample, text, numeric, static, file select, x-bars, sub-dialog,
    // check box, list box, DFT model.
    std::array<std::vector<std::unique_ptr<CUDRControl>>, eKindLists> m_aLists;
    CVXBaseView* m_pForm = nullptr;
    CVXBaseView* m_pEditor = nullptr;
    CStr m_sSetId;

private:
    template <class T> T* FindAs(wchar_t const* pszId) const
    {
        return dynamic_cast<T*>(FindControl(CStr(pszId)));
    }
};
