// The sub-editor with which a user chooses a DFT model from the model list: type and
// geometry boxes narrow the models box to the models of that kind, and optionally to a
// bath temperature and a gas. It edits a CDFTModelSpec it does not own and tells a change
// receiver when the selection changed. The owner view owns the fields and the editor.
#pragma once

#include "baseview.h"
#include "cstr.h"

class CDFTModelList;
class CDFTModelSpec;
class CModelSpecChangeNotify;
class CVXComboBoxField;
struct zEvent;

class CDFTModelSpecEdit : public CSubEditor
{
public:
    enum : unsigned int
    {
        eTextOtherType = 3342,
        eTextDFTType = 3343,
        eTextSlit = 3344,
        eTextOtherGeometry = 3345,
        eTextNoModels = 3351,
        eTextNoModelItem = 3352
    };
    // The code that leaves the temperature filter as it is.
    enum : int
    {
        eKeepTemperature = 8
    };

    CDFTModelSpecEdit(CVXBaseView* pOwner, CDFTModelList& list, CDFTModelSpec* pSpec, int iTypeId,
                      int iGeometryId, int iThirdId, int iModelId, CModelSpecChangeNotify* pNotify,
                      bool fShowType, bool fRestricted);
    ~CDFTModelSpecEdit() override;

    void SetFilter(int iCode, double dTemperature, CStr const& sGas);
    void FillModelList();
    // The last list index whose entry is the edited model, or -1.
    int FindCurrent() const;
    int OnModelChosen(zEvent* pEvent);
    int OnSelectorChanged(zEvent* pEvent);

    // The selection goes before its editor.
    void ForgetSelection() { m_pSpec = nullptr; }

    CVXComboBoxField* GetTypeBox() const { return m_pTypeBox; }
    CVXComboBoxField* GetGeometryBox() const { return m_pGeometryBox; }
    CVXComboBoxField* GetModelBox() const { return m_pModelBox; }

private:
    CDFTModelList& m_List;
    CDFTModelSpec* m_pSpec;
    int m_iTypeId;
    int m_iGeometryId;
    [[maybe_unused]] int m_iThirdId;
    int m_iModelId;
    bool m_fRestricted;
    CVXComboBoxField* m_pTypeBox = nullptr;
    CVXComboBoxField* m_pGeometryBox = nullptr;
    CVXComboBoxField* m_pModelBox = nullptr;
    CModelSpecChangeNotify* m_pNotify;
    double m_dTemperatureFilter = -1.0;
    CStr m_sGasFilter;
};
