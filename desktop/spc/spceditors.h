// The SPC options' editors: CSPCReportOptEditor, the form of an options document (its
// reports, samples, variables, header and logo, where the reports go), and this
// instrument's NKyn::CSPCOptEditor, which adds the choice of a standard or a foam list;
// NKyn::CSPCVarListEditor, the modal dialog that picks the variables of a list, with its
// foam sub-dialogs NKyn::CSPCFoamEditor. The forms live in the options' frame and own
// their fields; the options outlive them.
#pragma once

#include "comboboxfield.h"
#include "editor.h"
#include "formdialog.h"
#include "spcopt.h"
#include "spcreport.h"

#include <array>
#include <cstdint>

class CFileSelectComboField;
class CVXButtonField;
class CVXCheckField;
class CVXCheckListBoxField;
class CVXRadioField;
class CSubEditor;
class CSPCReport;
class CSPCTabularReport;

class CSPCReportOptEditor : public CVXIEditor
{
public:
    enum : int
    {
        eHeaderCheck = 1174,
        eHeaderText = 1175,
        eLogoCheck = 1176,
        eLogoFile = 1177,
        eLogoHeight = 1179,
        eLogoWidth = 1210,
        eVariablesButton = 1218,
        eLabelPointsCheck = 1219,
        eReportList = 1221,
        eSamplesButton = 1238,
        eRecalcCheck = 1241,
        eShowReportsButton = 1343,
        eOptionsCombo = 1171,
        eEditReportButton = 1220
    };
    enum : unsigned int
    {
        eTextSampleTitle = 2286,
        eTextNotThisApplication = 1401,
        eTextOtherApplication = 1418,
        eTextOverwrite = 24418
    };
    enum : int
    {
        eSPCLibraryGroup = 9,
        eReportLibraryGroup = 4
    };

    CSPCReportOptEditor(int iTemplateId, CTabPanelContainer* pHost, CSPCReportOpt* pOptions);
    ~CSPCReportOptEditor() override;

    bool BindFields() override;
    void RefreshFields() override;
    virtual void EditVariables() = 0;

    int OnSelectSamples(zEvent* pEvent);
    int OnShowReports(zEvent* pEvent);
    int OnVariables(zEvent* pEvent);
    int OnReportChecked(zEvent* pEvent);
    // Saves the options over the chosen file, after a question when that is another
    // options file already there.
    int OnOptionsFileChosen(zEvent* pEvent);
    int OnReportSelected(zEvent* pEvent);
    // The selected report's editor in a sub-frame of the options' frame: the one already
    // open is brought forward.
    int OpenReportEditor(zEvent* pEvent = nullptr);
    CSPCReport* GetSelectedReport();
    void FillReportList();
    void UpdateControls();

protected:
    CSPCReportOpt* m_pOptions; // not owned
    CVXCheckListBoxField* m_pReportList = nullptr;
    CSubEditor* m_pDestination = nullptr;
    CFileSelectComboField* m_pFileCombo = nullptr;
    CStr m_sCurrentFile;
};

// The entries of a variable list by their list texts, the bound id's selected; a bound id
// the list lacks selects nothing, and committing without a selection stores the first
// entry's id.
class CSPCVarComboBox : public CVXComboBoxField
{
public:
    CSPCVarComboBox(CBaseSPCVarList const& list, int iControlId, std::uint16_t* pBound);

    void Fill();
    bool Commit() override;

private:
    CBaseSPCVarList const* m_pList; // not owned
    std::uint16_t* m_pBound;
};

// One graph's centre and limit lines; Cancel puts the values back.
class CSPCControlDataEdit : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1142,
        eFirstCenter = 1234,
        eCenterValue = 1240,
        eFirstLimit = 1246,
        eNSigma = 1249,
        eUpper = 1252,
        eLower = 1253
    };
    enum : unsigned int
    {
        eTextCaption = 2285
    };

    CSPCControlDataEdit(CWnd* pParent, CSPCControlData& control, int iSlot);

    bool OnCancelQuery() override;

private:
    CSPCControlData* m_pControl; // not owned
    CSPCControlData m_Saved;
};

// One graph set: control charts or correlations of up to three variables, their axes and
// lines.
class CSPCGraphSetEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 1140,
        eCorrelationRadio = 1242,
        eControlChartRadio = 1243,
        eXCombo = 1272,
        eXMinimum = 1344,
        eXMaximum = 1345,
        eXAutomatic = 1346,
        eFirstSortRadio = 1332,
        eLastSortRadio = 1336,
        eChartOnly = 1276,
        eCorrelationOnly = 1277
    };
    static constexpr std::array<int, 3> s_aiYCombos{1273, 1274, 1275};
    static constexpr std::array<int, 3> s_aiYMinimums{1324, 1337, 1347};
    static constexpr std::array<int, 3> s_aiYMaximums{1325, 1338, 1348};
    static constexpr std::array<int, 3> s_aiYAutomatic{1326, 1339, 1352};
    static constexpr std::array<int, 3> s_aiControlButtons{1271, 1285, 1301};

    CSPCGraphSetEditor(CTabPanelContainer* pHost, CSPCGraphSet& set);
    ~CSPCGraphSetEditor() override;

    void UpdateControls();
    void UpdateTitle();
    int OnCalculationClicked(zEvent* pEvent);
    int OnVariableChosen(zEvent* pEvent);
    int OnControlData(zEvent* pEvent);

private:
    CSPCGraphSet* m_pSet; // not owned
    CVXRadioField* m_pCalc = nullptr;
    CVXRadioField* m_pSort = nullptr;
    CVXCheckField* m_pXAutomatic = nullptr;
};

// The variables of the tabular report are those its options offer, without the id-0 entry.
class CSPCTabularEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 1141,
        eVariableList = 1244,
        eSortByTime = 1332,
        eSortByFile = 1333
    };

    CSPCTabularEditor(CTabPanelContainer* pHost, CSPCTabularReport& report);
    ~CSPCTabularEditor() override;

    bool BindFields() override;
    void RefreshFields() override;
    int OnVariableChecked(zEvent* pEvent);
    void FillVariableList();

private:
    CSPCTabularReport* m_pReport; // not owned
    CVXCheckListBoxField* m_pVariables = nullptr;
};

namespace NKyn
{
class CSPCOptEditor : public CSPCReportOptEditor
{
public:
    enum : int
    {
        eTemplateId = 23024,
        eStandardRadio = 100,
        eFoamRadio = 101
    };

    CSPCOptEditor(int iTemplateId, CTabPanelContainer* pHost, CSPCOpt* pOptions);
    ~CSPCOptEditor() override;

    int OnModeChanged(zEvent* pEvent);
    void EditVariables() override;
    void RefreshFields() override;

    CVXRadioField* GetModeField() const { return m_pMode; }

private:
    CSPCOpt* m_pSPCOptions; // not owned
    CVXRadioField* m_pMode = nullptr;
    ESPCTypeOpt m_uwShownMode = eSPCStandard;
};

class CSPCVarListEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eStandardTemplate = 23025,
        eRestrictedTemplate = 23037,
        eFirstCheck = 1300,
        eFirstUserCheck = 1305,
        eFirstFoamButton = 1390,
        eFoamButtons = 5,
        eFirstFoamTemplate = 23027,
        eFlags = 80,
        eRestrictOption = 28,
        eFirstRestricted = 71,
        eLastRestricted = 79
    };

    CSPCVarListEditor(CWnd* pParent, CSPCVarList& list);

    bool BindFields() override;
    bool OnAccept() override;
    int OnFoamButton(zEvent* pEvent);

    static int TemplateFor(CSPCVarList const& list);

    std::uint8_t m_byFoam;
    std::array<std::uint16_t, eFlags> m_auwFlags{};
    CSPCVarList* m_pList; // not owned
};

// Its check boxes work on the variable dialog's flags; Cancel puts them back.
class CSPCFoamEditor : public CMessageFormDlg
{
public:
    CSPCFoamEditor(CWnd* pParent, int iTemplateId,
                   std::array<std::uint16_t, CSPCVarListEditor::eFlags>& flags);

    bool BindFields() override;
    bool OnCancelQuery() override;

private:
    std::array<std::uint16_t, CSPCVarListEditor::eFlags> m_auwSaved;
    std::array<std::uint16_t, CSPCVarListEditor::eFlags>* m_pFlags;
};
} // namespace NKyn
