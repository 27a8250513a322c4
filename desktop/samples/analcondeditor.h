// The editors of the analysis conditions: the full form of a conditions part (the conditions
// file it came from, purges, cycles, settling, run precision, traces and the foam analysis
// type) and the basic sample editor's one combo that takes the conditions from a file.
// Both are made with new; the view owns its fields and sub-editors, nobody owns the part.
#pragma once

#include "analcond4170.h"
#include "baseview.h"
#include "editor.h"

#include <cstdint>

class CTabPanelContainer;
class CFileSelectComboField;
class CVXCheckField;
class CVXComboBoxField;
class CVXRadioField;
class CVXField;
template <class T> class CVXNumericEditField;

namespace NKyn
{
class CAnalCondEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 23001,
        eFileCombo = 100,
        eSecondText = 104,
        ePurges = 106,
        ePurgeFill = 108,
        eCycles = 111,
        eCycleFill = 113,
        eByRate = 115,
        eByTime = 116,
        eEquilRate = 117,
        eEquilTime = 120,
        eUseRunPrecision = 121,
        eRunPrecision = 123,
        eCollectP1 = 125,
        eP1Cycles = 128,
        eP1Points = 131,
        eCollectP2 = 132,
        eP2Cycles = 135,
        eP2Points = 138,
        eTypeCaption = 139,
        eTypeList = 140,
        eDensity = 147,
        eFoamFill1 = 150,
        eFoamFill2 = 153,
        eFoamFill3 = 156,
        eFoamFill4 = 159,
        eFoamFill5 = 162
    };
    enum : unsigned int
    {
        eFirstTypeText = 23196, // the six analysis types' list texts follow
        eLockFile = 7,
        eLockValues = 3,
        eMaxSecondText = 41
    };

    // The editor of the part under its host (the document frame); it asks the document's
    // status for its locks.
    CAnalCondEditor(CTabPanelContainer* pHost, CAnalysisCond4170* pPart);
    ~CAnalCondEditor() override;

    bool BindFields() override;
    void OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification) override;

    // Shows the controls the foam option and the analysis type call for.
    void ApplyVisibility();
    // More than 4 cycles allow the run-precision stop; fewer clear it.
    void ApplyCycleRule();
    // The lock mask of the document's status (1 analysed, 2 being analysed, 4 flagged).
    void ApplyStatus(int iStatus);

    CAnalysisCond4170& GetPart() const { return *m_pPart; }

private:
    int OnFileChosen(zEvent* pEvent);
    int OnCyclesChanged(zEvent* pEvent);
    int OnPrecisionClicked(zEvent* pEvent);
    int OnTypeChosen(zEvent* pEvent);
    bool IsFoamOption();

    CAnalysisCond4170* m_pPart; // not owned
    CStr m_sCurrentFile;
    CFileSelectComboField* m_pFileCombo = nullptr; // the view's fields
    CVXNumericEditField<unsigned short>* m_pCycles = nullptr;
    CVXCheckField* m_pUseRunPrecision = nullptr;
    CVXField* m_pRunPrecision = nullptr;
    CVXComboBoxField* m_pTypeList = nullptr;
};

// The conditions combo (1213) of a host form; the host owns the sub-editor and its field.
class CNoviceAnlCondSubEditor : public CSubEditor
{
public:
    enum : int
    {
        eFileCombo = 1213
    };

    CNoviceAnlCondSubEditor(CVXBaseView* pHost, CAnalysisCond4170* pPart);
    ~CNoviceAnlCondSubEditor() override;

    void Refresh() override;
    CFileSelectComboField* GetCombo() const { return m_pCombo; }

private:
    int OnFileChosen(zEvent* pEvent);

    CAnalysisCond4170* m_pPart; // not owned
    CStr m_sCurrentFile;
    CFileSelectComboField* m_pCombo = nullptr; // the host's field
};
} // namespace NKyn
