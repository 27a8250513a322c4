// The fields of a report destination on someone else's form: the kind (screen, printer,
// file), the printer's copies, the folder, the file type and, on request, the file name and
// the active check. The report variant uses the report ids of the forms; the export variant
// (CExportDestSubEditor) its own ids, offers no report file type and may carry the content
// combo. The sub-editor edits the caller's record in place; the view owns the fields and
// the sub-editor.
//
// A file destination's folder and name are checked as they change: a folder that does not
// exist, a folder text with "*" after its first character, or (unless the name is fixed) a
// "*" in the name or "?" anywhere mark the name field invalid (4), which keeps OK refused.
#pragma once

#include "baseview.h"
#include "checkfield.h"
#include "comboboxfield.h"
#include "dirselecteditfield.h"
#include "editfield.h"
#include "radiofield.h"
#include "reportdest.h"
#include "spinbuttonfield.h"

#include <cstdint>

// Enables its target while the check box is enabled and checked and the radio group's
// choice (index from the group's first id) is the rule's.
struct SEnableTwoCond : NVXActionField::SEnableIf
{
    SEnableTwoCond(CVXCheckField* pCheck, CVXRadioField* pRadio, int iChoice)
        : m_pCheck(pCheck), m_pRadio(pRadio), m_iChoice(iChoice)
    {
    }
    int Evaluate() override;

    CVXCheckField* m_pCheck; // owned by the view
    CVXRadioField* m_pRadio;
    int m_iChoice;
};

class CReportDestSubEditor : public CSubEditor
{
public:
    struct SIds
    {
        int m_iScreen;
        int m_iFolder;
        int m_iSpin;
        int m_iCopies;
        int m_iType;
        int m_iPrinterLabel;
        int m_iFileLabel;
        int m_iCheck;
    };
    enum : int
    {
        eNameId = 1430,
        eContentId = 1449,
        eNameError = CVXField::eErrChars
    };
    static SIds const s_ReportIds;
    static SIds const s_ExportIds;

    // Whether the program can write PDF files; without a probe it cannot.
    using TPdfProbe = bool (*)();
    static TPdfProbe SetPdfProbe(TPdfProbe pfnProbe);

    CReportDestSubEditor(CVXBaseView* pView, CReportDest& dest, bool fReportVariant);
    ~CReportDestSubEditor() override;

    // The file name (1430); a fixed name stays as it is and its field disabled.
    void BuildFileField(bool fNameFixed);
    virtual void BuildActiveCheck();
    void Refresh() override;

    CReportDest& GetDest() const { return m_dest; }
    CStr const& GetFolderText() const { return m_sFolder; }
    CStr const& GetNameText() const { return m_sName; }
    CVXTextEditField* GetNameField() const { return m_pName; }
    CVXCheckField* GetCheckField() const { return m_pCheck; }

protected:
    // The folder and the name as they are now into the record's spec, the name field
    // marked by what it gives. fShow writes the cleaned texts back into the fields.
    void ValidateFile(bool fShow);
    void AddCheck(int iCheckId, std::uint16_t* pBound);
    int OnFolderText(zEvent*);
    int OnFolderCommit(zEvent*);
    int OnNameText(zEvent*);
    int OnNameCommit(zEvent*);
    int OnTypeChange(zEvent*);

    CReportDest& m_dest;
    SIds const& m_ids;
    bool m_fReportVariant;
    bool m_fNameFixed = false;
    CStr m_sFolder;
    CStr m_sName;
    CVXRadioField* m_pKind = nullptr; // all owned by the view
    CVXDirSelectEditField* m_pFolder = nullptr;
    CVXSpinButtonField<unsigned short>* m_pCopies = nullptr;
    CVXComboBoxTypedField<CReportDest::EReportFileType>* m_pType = nullptr;
    CVXStaticField* m_pPrinterLabel = nullptr;
    CVXStaticField* m_pFileLabel = nullptr;
    CVXTextEditField* m_pName = nullptr;
    CVXCheckField* m_pCheck = nullptr;
};

class CExportDestSubEditor : public CReportDestSubEditor
{
public:
    // With fContent the content combo (1449) on the record's content selection.
    CExportDestSubEditor(CVXBaseView* pView, CReportDest& dest, bool fContent);
    ~CExportDestSubEditor() override;

    void BuildActiveCheck() override;
    CVXComboBoxTypedField<std::int16_t>* GetContentField() const { return m_pContent; }

private:
    std::int16_t m_nContent = 0; // the combo's value, kept in the record's field
    int OnContentChange(zEvent*);
    CVXComboBoxTypedField<std::int16_t>* m_pContent = nullptr;
};

// A report-variant sub-editor for the record inside the view (owned by the view).
CSubEditor* CreateReportDestSubEditor(CReportDest& dest, CVXBaseView* pView);
// The record's own editor: the export variant with its content combo.
CSubEditor* CreateExportDestSubEditor(CReportDest& dest, CVXBaseView* pView);
