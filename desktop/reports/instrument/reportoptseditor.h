// The report options' editor page (template 23002) in a sample's, a method's or a
// report-options file's frame: the header text and logo with their switches, the logo's
// file and size, the overlay files, another report-options file to take the options from,
// and the report list with the chosen report's own page. A foam-method sample has no list
// of its own to edit here: its list controls are disabled.
#pragma once

#include "basereporteditor.h"

class CFileSelectComboField;
class CTabPanelContainer;
class CVXCheckListBoxField;
class CVXTextEditField;

namespace NKyn
{
class CReportOptions4170;

class CReportOptsEditor : public CBaseReportEditor
{
public:
    enum : int
    {
        eTemplateId = 23002,
        eShowHeaderText = 1174,
        eHeaderText = 1175,
        eShowLogo = 1176,
        eLogoFile = 1177,
        eBrowseLogo = 1178,
        eLogoHeight = 1179,
        eLogoHeightCaption = 1180,
        eLogoHeightUnits = 1200,
        eLogoWidth = 1210,
        eLogoWidthCaption = 1211,
        eLogoWidthUnits = 1212,
        eOverlays = 1217,
        eFileCombo = 1171,
        eOpenReport = 1220,
        eReports = 1221,
        eReportsCaption = 200,
        eReportsNote = 201
    };
    enum : int
    {
        eOptionsLibraryGroup = 4
    };

    CReportOptsEditor(CTabPanelContainer* pHost, CReportOptions4170& options);

    bool BindFields() override;
    // The check list again from the report list, its selection and top line kept.
    void RefreshReportNames() override;

private:
    int OnBrowseLogo(zEvent* pEvent);
    int OnOverlays(zEvent* pEvent);
    int OnFileChosen(zEvent* pEvent);
    int OnOpenReport(zEvent* pEvent);
    int OnCheckChange(zEvent* pEvent);
    int OnSelChange(zEvent* pEvent);
    // The list's controls follow whether the part has a list of its own to edit.
    void ApplyAnalysisType();
    void UpdateOpenButton();

    CReportOptions4170& m_Options;
    CStr m_sCurrentFile;
    CVXTextEditField* m_pLogoFile = nullptr;       // the view's field
    CFileSelectComboField* m_pFileCombo = nullptr; // the view's field
    CVXCheckListBoxField* m_pReports = nullptr;    // the view's field
};
// The basic sample editor's combo (1216) of the report-options files: the file chosen there
// gives the sample its report options, and the page is modified.
class CNoviceReportsSubEditor : public CSubEditor
{
public:
    enum : int
    {
        eFileCombo = 1216
    };

    CNoviceReportsSubEditor(CVXBaseView* pHost, CReportOptions4170& options);
    ~CNoviceReportsSubEditor() override;

    void Refresh() override;

private:
    int OnFileChosen(zEvent* pEvent);

    CReportOptions4170& m_Options;
    CStr m_sCurrentFile;
    CFileSelectComboField* m_pCombo = nullptr; // the host's field
};
} // namespace NKyn
