/*
 * Binds the form's fields to a destination record and keeps the record's file specification in
 * step with what the user types. The constructor creates the common fields, registers them with
 * the view and sets which of them each destination kind enables; the name field, the active check
 * and the content combo are added on demand. Changes to folder, name or type all end in
 * ValidateFile, which builds a new specification, marks the name field and stores the result. The
 * destructor takes the handlers off again, because the fields outlive the sub-editor.
 */
#include "reportdestsubeditor.h"

#include "fileselectorinfo.h"
#include "filesubsystem.h"
#include "hookregistry.h"

#include <cwctype>
#include <string>

namespace
{
// While this is null the type combo offers no PDF entry.
CReportDestSubEditor::TPdfProbe s_pfnPdfProbe = nullptr;
NHooks::CRegistration const s_hookPdfProbe("CReportDestSubEditor::SetPdfProbe", &s_pfnPdfProbe);

struct STypeEntry
{
    CReportDest::EReportFileType m_eType;
    unsigned int m_uTextId;
    wchar_t const* m_pszExtension;
};
// The combo lists the types in this order. The extensions carry their dot, which makes each four
// characters long, the length ValidateFile cuts from a typed name.
constexpr STypeEntry s_types[] = {
    {CReportDest::eFileRep, 1805, L".REP"}, {CReportDest::eFileXls, 1806, L".XLS"},
    {CReportDest::eFileXml, 3336, L".XML"}, {CReportDest::eFilePdf, 1808, L".PDF"},
    {CReportDest::eFileTxt, 1807, L".TXT"},
};

wchar_t const* ExtensionOf(int iType)
{
    for (STypeEntry const& e : s_types)
        if (e.m_eType == iType)
            return e.m_pszExtension;
    // A type outside the table gives null, and OnTypeChange then leaves the extension as it is.
    return nullptr;
}

bool SameNoCase(std::wstring const& a, std::wstring const& b)
{
    // Equal lengths are also what makes the indexing of b below valid.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}
} // namespace

int SEnableTwoCond::Evaluate()
{
    // The check box must be enabled as well as checked, so a box that is ticked but disabled does
    // not enable the target.
    bool const fHolds =
        m_pCheck->IsEnabled() && m_pCheck->IsChecked() && m_pRadio->GetValue() == m_iChoice;
    return fHolds ? eEnableHolds : eEnableFails;
}

// The values follow the member order of SIds: here 1360 starts the radio group, 1443 is the
// folder, 1452 the spin button and 2154 the copies field it drives.
CReportDestSubEditor::SIds const CReportDestSubEditor::s_ReportIds{1360, 1443, 1452, 2154,
                                                                   1446, 1453, 1429, 1460};
CReportDestSubEditor::SIds const CReportDestSubEditor::s_ExportIds{1470, 1463, 1465, 1466,
                                                                   1448, 1467, 1468, 1461};

CReportDestSubEditor::TPdfProbe CReportDestSubEditor::SetPdfProbe(TPdfProbe pfnProbe)
{
    TPdfProbe const pfnOld = s_pfnPdfProbe;
    s_pfnPdfProbe = pfnProbe;
    return pfnOld;
}

CReportDestSubEditor::CReportDestSubEditor(CVXBaseView* pView, CReportDest& dest,
                                           bool fReportVariant)
    : CSubEditor(pView), m_dest(dest), m_ids(fReportVariant ? s_ReportIds : s_ExportIds),
      m_fReportVariant(fReportVariant)
{
    // An empty folder is filled from the file selector's entry 1, if there is one. This changes
    // the caller's record, not just the text shown.
    if (m_dest.m_FileSpec.GetFolder().IsEmpty() && g_pFileSubsystem &&
        g_pFileSubsystem->HasSelectorInfo(1))
        m_dest.m_FileSpec.SetFolder(g_pFileSubsystem->GetSelectorInfo(1).GetDirectoryText());
    m_sFolder = m_dest.m_FileSpec.GetFolder();
    m_sName = m_dest.m_FileSpec.GetName();
    // The export variant lists no REP entry, so a record of that type is moved to XLS before the
    // combo is filled and can preselect a listed item.
    if (!fReportVariant && m_dest.m_eFileType == CReportDest::eFileRep)
        m_dest.m_eFileType = CReportDest::eFileXls;

    // The group spans three consecutive ids, 1360 to 1362 in the report variant and 1470 to 1472
    // in the export variant.
    m_pKind = new CVXRadioField(m_ids.m_iScreen, m_ids.m_iScreen + 2, &m_dest.m_eDestKind);
    m_pFolder = new CVXDirSelectEditField(m_ids.m_iFolder, &m_sFolder);
    m_pCopies =
        new CVXSpinButtonField<unsigned short>(m_ids.m_iSpin, m_ids.m_iCopies, &m_dest.m_usCopies);
    m_pCopies->SetRange(1, 10);
    m_pType =
        new CVXComboBoxTypedField<CReportDest::EReportFileType>(m_ids.m_iType, &m_dest.m_eFileType);
    bool const fPdf = s_pfnPdfProbe && s_pfnPdfProbe();
    for (STypeEntry const& e : s_types)
    {
        if ((e.m_eType == CReportDest::eFileRep && !fReportVariant) ||
            (e.m_eType == CReportDest::eFilePdf && !fPdf))
            continue;
        m_pType->AddItemData(CStr(e.m_uTextId), e.m_eType, e.m_eType == m_dest.m_eFileType);
    }
    m_pPrinterLabel = new CVXStaticField(m_ids.m_iPrinterLabel);
    m_pFileLabel = new CVXStaticField(m_ids.m_iFileLabel);
    // Each field is registered twice: with the view, which owns it, and with this sub-editor.
    for (CVXField* p : std::initializer_list<CVXField*>{m_pKind, m_pFolder, m_pCopies, m_pType,
                                                        m_pPrinterLabel, m_pFileLabel})
    {
        if (pView)
            pView->AddField(p);
        AddField(p);
    }
    // A kind is turned into the id of its radio button by adding it to the group's first id.
    int const iPrinter = m_ids.m_iScreen + CReportDest::eDestPrinter;
    int const iFile = m_ids.m_iScreen + CReportDest::eDestFile;
    m_pKind->EnableWhenSelected(m_pCopies, iPrinter);
    m_pKind->EnableWhenSelected(m_pPrinterLabel, iPrinter);
    m_pKind->EnableWhenSelected(m_pFolder, iFile);
    m_pKind->EnableWhenSelected(m_pFileLabel, iFile);
    m_pKind->EnableWhenSelected(m_pType, iFile);
    m_pFolder->AddHandler(this, &CReportDestSubEditor::OnFolderText, eEventTextChange, 0);
    m_pFolder->AddHandler(this, &CReportDestSubEditor::OnFolderCommit, eEventCommit, 0);
    m_pType->AddHandler(this, &CReportDestSubEditor::OnTypeChange, eEventSelChange, 0);
    if (pView)
        pView->AddSubEditor(this);
}

CReportDestSubEditor::~CReportDestSubEditor()
{
    // The view deletes its sub-editors before its fields.
    m_pFolder->RemoveOwnerHandlers(this, eEventTextChange);
    m_pFolder->RemoveOwnerHandlers(this, eEventCommit);
    m_pType->RemoveOwnerHandlers(this, eEventSelChange);
    // The name field exists only after BuildFileField, so its handlers are removed only then.
    if (m_pName)
    {
        m_pName->RemoveOwnerHandlers(this, eEventTextChange);
        m_pName->RemoveOwnerHandlers(this, eEventCommit);
    }
}

void CReportDestSubEditor::BuildFileField(bool fNameFixed)
{
    // A second call does nothing, so the first choice of a fixed or free name stands.
    if (m_pName)
        return;
    m_fNameFixed = fNameFixed;
    // A pattern such as "*.XLS" is not shown as a name; the field starts blank. Only the text
    // shown is cleared here, and with a fixed name ValidateFile leaves the name in the record
    // alone.
    if (fNameFixed || m_sName.Text().find(L'*') != std::wstring::npos)
        m_sName = CStr();
    m_pName = new CVXTextEditField(eNameId, &m_sName, 260);
    if (m_pOwner)
        m_pOwner->AddField(m_pName);
    AddField(m_pName);
    // A fixed name gets no rule from the radio group, since choosing the file kind would enable
    // the field again.
    if (fNameFixed)
        m_pName->Disable();
    else
        m_pKind->EnableWhenSelected(m_pName, m_ids.m_iScreen + CReportDest::eDestFile);
    m_pName->AddHandler(this, &CReportDestSubEditor::OnNameText, eEventTextChange, 0);
    m_pName->AddHandler(this, &CReportDestSubEditor::OnNameCommit, eEventCommit, 0);
}

void CReportDestSubEditor::AddCheck(int iCheckId, std::uint16_t* pBound)
{
    m_pCheck = new CVXCheckField(iCheckId, pBound);
    if (m_pOwner)
        m_pOwner->AddField(m_pCheck);
    AddField(m_pCheck);
    m_pCheck->EnableWhenChecked(m_pKind, false);
    // These targets depend on two controls, the check box and the radio group, so a rule on one of
    // them alone is not enough.
    struct SRule
    {
        CVXField* m_pTarget;
        int m_iChoice;
    } const rules[] = {
        {m_pCopies, CReportDest::eDestPrinter}, {m_pPrinterLabel, CReportDest::eDestPrinter},
        {m_pFolder, CReportDest::eDestFile},    {m_pFileLabel, CReportDest::eDestFile},
        {m_pType, CReportDest::eDestFile},
    };
    for (SRule const& r : rules)
    {
        // Both controls share one rule object, so a change of either weighs the same two
        // conditions again.
        auto pRule = std::make_shared<SEnableTwoCond>(m_pCheck, m_pKind, r.m_iChoice);
        m_pKind->AddRule(r.m_pTarget, pRule);
        m_pCheck->AddRule(r.m_pTarget, pRule);
    }
}

void CReportDestSubEditor::BuildActiveCheck()
{
    if (!m_pCheck)
        AddCheck(m_ids.m_iCheck, &m_dest.m_fReportActive);
}

void CReportDestSubEditor::Refresh()
{
    if (m_pCheck)
    {
        m_pCheck->Refresh();
        m_pCheck->ApplyRules();
    }
    // The folder text is taken from the record again, so a folder put there since the editor was
    // built is shown.
    m_sFolder = m_dest.m_FileSpec.GetFolder();
    m_pFolder->Refresh();
    m_pKind->ApplyRules();
}

void CReportDestSubEditor::ValidateFile(bool fShow)
{
    if (m_dest.m_eDestKind != CReportDest::eDestFile)
        return;
    // Work is done on a copy, and the record gets it in one step at the end.
    CFileSpec spec = m_dest.m_FileSpec;
    // Without a window the field has no text of its own to read, and the bound string stands in
    // for it.
    CStr const sFolderText = m_pFolder->GetWnd() ? m_pFolder->GetText() : m_sFolder;
    spec.SetFolder(sFolderText);
    if (fShow)
    {
        m_sFolder = spec.GetFolder();
        m_pFolder->Refresh();
    }
    if (m_pName && !m_fNameFixed)
    {
        std::wstring sText = (m_pName->GetWnd() ? m_pName->GetText() : m_sName).Text();
        std::wstring const sExtension = spec.GetExtension().Text();
        // A typed extension is dropped when it matches the current one in any case: with ".PDF" in
        // the specification, "run7.pdf" becomes "run7", while "run7.txt" keeps its ending.
        if (!sExtension.empty() && sText.size() >= 4 &&
            SameNoCase(sText.substr(sText.size() - 4), sExtension))
            sText.resize(sText.size() - 4);
        // Both separators: a name typed as a path keeps its last part only.
        std::size_t const uiSlash = sText.find_last_of(L"/\\");
        // For example, "data\run7" becomes "run7"; the folder comes from the folder field alone.
        if (uiSlash != std::wstring::npos)
            sText.erase(0, uiSlash + 1);
        spec.SetNameText(CStr(sText));
        if (fShow)
        {
            m_sName = spec.GetName();
            m_pName->Refresh();
        }
    }
    std::wstring const& sFolder = sFolderText.Text();
    // The search starts at the second character, so a "*" in first place is not counted here.
    bool const fStarInFolder = sFolder.size() > 1 && sFolder.find(L'*', 1) != std::wstring::npos;
    // With a fixed name only the folder is tested, as the user could not correct the name.
    bool const fBad =
        !spec.FolderExists() || fStarInFolder ||
        (!m_fNameFixed && (spec.GetFileName().Text().find(L'*') != std::wstring::npos ||
                           spec.GetPath().Text().find(L'?') != std::wstring::npos));
    if (m_pName)
    {
        if (fBad)
            m_pName->SetValid(false, eNameError, true);
        else
            m_pName->SetValid(true, CVXField::eErrNone, true);
        if (CWnd* pWnd = m_pName->GetWnd())
            pWnd->Invalidate();
    }
    // The specification is stored even when it was found bad. The mark on the name field is what
    // holds OK back, and Cancel restores the old record.
    m_dest.m_FileSpec = spec;
}

int CReportDestSubEditor::OnFolderText(zEvent*)
{
    ValidateFile(false);
    return 0;
}

int CReportDestSubEditor::OnFolderCommit(zEvent*)
{
    ValidateFile(true);
    return 0;
}

int CReportDestSubEditor::OnNameText(zEvent*)
{
    ValidateFile(false);
    return 0;
}

int CReportDestSubEditor::OnNameCommit(zEvent*)
{
    ValidateFile(true);
    return 0;
}

int CReportDestSubEditor::OnTypeChange(zEvent*)
{
    // The commit must come first: it brings the chosen type into the record, from which the
    // extension is then looked up.
    m_pType->Commit();
    if (wchar_t const* psz = ExtensionOf(m_dest.m_eFileType))
        m_dest.m_FileSpec.SetExtension(CStr(psz));
    ValidateFile(false);
    return 0;
}

// ---------------------------------------------------------------------------------------

CExportDestSubEditor::CExportDestSubEditor(CVXBaseView* pView, CReportDest& dest, bool fContent)
    : CReportDestSubEditor(pView, dest, false)
{
    if (!fContent)
        return;
    // The combo works on a signed 16-bit value of its own, which OnContentChange commits and then
    // casts back into the record.
    m_nContent = static_cast<std::int16_t>(m_dest.m_eContent);
    m_pContent = new CVXComboBoxTypedField<std::int16_t>(eContentId, &m_nContent);
    if (pView)
        pView->AddField(m_pContent);
    AddField(m_pContent);
    m_pContent->AddHandler(this, &CExportDestSubEditor::OnContentChange, eEventSelChange, 0);
}

CExportDestSubEditor::~CExportDestSubEditor()
{
    if (m_pContent)
        m_pContent->RemoveOwnerHandlers(this, eEventSelChange);
}

int CExportDestSubEditor::OnContentChange(zEvent*)
{
    m_pContent->Commit();
    m_dest.m_eContent = static_cast<std::uint16_t>(m_nContent);
    return 0;
}

void CExportDestSubEditor::BuildActiveCheck()
{
    if (m_pCheck)
        return;
    // The same check id scheme as the base, but bound to the export flag of the record instead of
    // the report flag.
    AddCheck(m_ids.m_iCheck, &m_dest.m_fExportActive);
    if (m_pContent)
        m_pCheck->EnableWhenChecked(m_pContent, false);
}

// ---------------------------------------------------------------------------------------

CSubEditor* CreateReportDestSubEditor(CReportDest& dest, CVXBaseView* pView)
{
    if (!pView)
        return nullptr; // the fields need a view to own them
    return new CReportDestSubEditor(pView, dest, true);
}

CSubEditor* CreateExportDestSubEditor(CReportDest& dest, CVXBaseView* pView)
{
    if (!pView)
        return nullptr;
    return new CExportDestSubEditor(pView, dest, true);
}
