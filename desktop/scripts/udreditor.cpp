/*
 * Lets the user manage a report's scripts and assign them to its slots. AddScripts has files
 * chosen and read and puts their texts into the shared CUDRScripts; the sub-editor lists these and
 * handles add, replace, edit and remove. After a change it notifies CUDREditor, which refreshes
 * the combo and controls of each slot. All of them work on the same config objects, where script
 * id 0 stands for no script. A config must be brought up to date before the notification, because
 * a combo's Refresh resets an enabled config whose script is gone.
 */
#include "udreditor.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "checkfield.h"
#include "editfield.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "redrawlock.h"
#include "scriptfiles.h"
#include "scripttrust.h"
#include "winmodel.h"

namespace
{
std::optional<std::vector<CStr>> ChooseWithSelector(CStr const& sTitle, bool fSeveral)
{
    if (!g_pFileSubsystem)
        return std::nullopt;
    CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(NUDREdit::eScriptsKind);
    CFileSpec pattern;
    pattern.SetFolder(info.GetDirectoryText());
    pattern.SetFileName(CStr(L"*.PY"));
    SFileSelectParams params = GetFileSelectParams(NUDREdit::eSelectParams);
    params.SetTitle(sTitle);
    params.LoadOkText(NUDREdit::eInsertText);
    params.SetPattern(CStr(L"*.PY"));
    params.SetMultiSelect(fSeveral);
    CFileSelector selector(params, pattern.GetPath(), &info, 0, CStr(), GetAppMainWnd());
    if (!selector.Run())
        return std::nullopt;
    std::vector<CStr> vPaths = selector.GetSelectedPaths();
    // The list can be empty although a single path was chosen, which is then used. If both are
    // empty the result is an empty list, which ChooseScriptFiles does not treat as cancelled.
    if (vPaths.empty() && !selector.GetChosenPath().IsEmpty())
        vPaths.push_back(selector.GetChosenPath());
    return vPaths;
}

NUDREdit::TPathChooser s_pfnChooser = &ChooseWithSelector;

wchar_t const kScriptFace[] = L"Courier New";
wchar_t const kFixedPitchFace[] = L"Monospace"; // the font system's alias of its fixed face

void EnableDlgControl(CVXBaseView* pView, int iId, bool fEnable)
{
    if (CWnd* pWnd = pView ? pView->GetWnd() : nullptr)
        if (CWnd* pControl = pWnd->GetDlgItem(iId))
            pControl->EnableWindow(fEnable);
}
} // namespace

void NUDREdit::SetPathChooser(TPathChooser pfn)
{
    // Null brings back the built-in selector, so the pointer can be called without a test.
    s_pfnChooser = pfn ? pfn : &ChooseWithSelector;
}

int ChooseScriptFiles(std::vector<CStr>& vNames, std::vector<CStr>& vTexts, CStr const& sTitle,
                      int nMost)
{
    // A limit of one file also turns off multiple selection in the chooser.
    std::optional<std::vector<CStr>> const paths = s_pfnChooser(sTitle, nMost > 1);
    if (!paths)
        return NScriptFiles::eCancelled;
    return ReadScriptFiles(*paths, vNames, vTexts, nMost);
}

void AddScripts(CUDRScripts& scripts, std::vector<std::uint32_t>& vIds, CStr const& sTitle,
                std::uint32_t nReplace, bool fSingle)
{
    // A replacement takes one file. Otherwise the limit is the number of free places, held at 0
    // should the list already be over its maximum.
    int const nMost = fSingle ? 1 : std::max(scripts.GetMaxScripts() - scripts.GetCount(), 0);
    std::vector<CStr> vNames;
    std::vector<CStr> vTexts;
    switch (ChooseScriptFiles(vNames, vTexts, sTitle, nMost))
    {
    case NScriptFiles::eReadAll:
        break;
    case NScriptFiles::eEmptyUtf8:
        CMsgBox().Show(NUDREdit::eEmptyUtf8Text, GetAppMainWnd());
        return;
    case NScriptFiles::eNotAscii:
        CMsgBox().Show(NUDREdit::eNotAsciiText, GetAppMainWnd());
        // Unlike the other messages, this one does not end the call: the texts that were read are
        // still added.
        break;
    case NScriptFiles::eBigEndian:
        CMsgBox().Show(NUDREdit::eBigEndianText, GetAppMainWnd());
        return;
    case NScriptFiles::eTooLarge:
        CMsgBox().Show(NUDREdit::eTooLargeText, GetAppMainWnd());
        return;
    default:
        return;
    }
    // A replaced script goes only once a text has come in for it.
    if (nReplace != 0 && !vTexts.empty())
        scripts.Remove(nReplace);
    // A replaced script is already out at this point, so the new one does not push the count past
    // the maximum even when the list was full.
    for (std::size_t i = 0; i < vTexts.size(); ++i)
    {
        std::uint32_t const nId = scripts.Add(vNames[i], vTexts[i]);
        if (nId != 0)
            NScriptTrust::AddToList(vTexts[i]);
        // An id of 0 from a failed Add is stored too, so vIds has one entry for each text and
        // callers must look out for zeros.
        vIds.push_back(nId);
    }
}

CUDRScriptsCombo::CUDRScriptsCombo(int iControlId, std::shared_ptr<SUDRConfig> pConfig,
                                   std::shared_ptr<CUDRScripts> pScripts)
    : CVXComboBoxField(iControlId), m_pConfig(std::move(pConfig)), m_pScripts(std::move(pScripts))
{
}

bool CUDRScriptsCombo::Attach(CVXBaseView* pView)
{
    bool const fAttached = CVXComboBoxField::Attach(pView);
    Refresh();
    return fAttached;
}

void CUDRScriptsCombo::Refresh()
{
    SUDRConfig& config = *m_pConfig;
    // Being enabled and naming a held script must go together; one without the other resets both.
    // A config enabled with id 7 falls back to no script once 7 has been removed. This comes
    // before the window test, so the config is put right even when there is no list to fill.
    if ((config.m_bEnabled != 0) != m_pScripts->Holds(config.m_nScriptId))
    {
        config.m_bEnabled = 0;
        config.m_nScriptId = 0;
    }
    if (!GetWnd())
        return;
    CRedrawLock const lock(GetWnd(), true);
    ResetContent();
    AddItemData(CStr(NUDREdit::eNoScriptText), 0, config.m_nScriptId == 0);
    for (SUDRScriptEntry const& e : m_pScripts->m_lstScripts)
        AddItemData(e.m_sName, e.m_nId, e.m_nId == config.m_nScriptId);
    // No row was marked as selected, so the no-script row at the top is shown.
    if (GetCurSel() < 0)
        SelectIndex(0, true);
}

bool CUDRScriptsCombo::OnSelChange()
{
    int const nItems = GetCount();
    int iIndex = GetCurSel();
    // Row 0 stands for no script, so a full list has one row more than the maximum. Any count or
    // index outside that range is read as row 0.
    if (nItems < 1 || nItems > m_pScripts->GetMaxScripts() + 1 || iIndex < 0)
        iIndex = 0;
    std::uint32_t const nOld = m_pConfig->m_nScriptId;
    m_pConfig->m_bEnabled = iIndex != 0 ? 1 : 0;
    m_pConfig->m_nScriptId = iIndex != 0 ? GetItemData(iIndex) : 0;
    return m_pConfig->m_nScriptId != nOld;
}

CUDRScriptsSubEditor::CUDRScriptsSubEditor(CVXBaseView* pOwner,
                                           std::shared_ptr<CUDRScripts> pScripts,
                                           SUDRState::TConfigs configs,
                                           CUDRScriptsChangeNotify* pNotify)
    : CSubEditor(pOwner), m_pScripts(std::move(pScripts)), m_aConfigs(std::move(configs)),
      m_pNotify(pNotify)
{
    pOwner->AddSubEditor(this);
    m_pList = new CVXListBoxField(eList);
    m_pList->SetNotifications(true);
    AddField(m_pList);
    // A double-click in the list and the Edit button lead to the same handler.
    m_pList->AddHandler(this, &CUDRScriptsSubEditor::OnEdit, eEventDblClick, eList);
    for (auto const& [iId, pfn] : {std::pair{int(eAdd), &CUDRScriptsSubEditor::OnAdd},
                                   std::pair{int(eReplace), &CUDRScriptsSubEditor::OnReplace},
                                   std::pair{int(eEdit), &CUDRScriptsSubEditor::OnEdit},
                                   std::pair{int(eRemove), &CUDRScriptsSubEditor::OnRemove}})
    {
        auto* pButton = new CVXButtonField(iId);
        AddField(pButton);
        pButton->AddHandler(this, pfn, eEventClick, static_cast<std::uint32_t>(iId));
    }
}

void CUDRScriptsSubEditor::Refresh()
{
    if (!m_pList->GetWnd())
        return;
    // Read before ResetContent, which drops the selection.
    int const iCurrent = CurrentIndex();
    {
        CRedrawLock const lock(m_pList->GetWnd(), true);
        m_pList->ResetContent();
        for (SUDRScriptEntry const& e : m_pScripts->m_lstScripts)
            m_pList->AddItemData(e.m_sName, e.m_nId, false);
    }
    int const nItems = m_pList->GetCount();
    // The selection stays on its row where possible: when the last of three rows goes, index 2
    // becomes 1, and -1 for no selection becomes 0.
    if (nItems > 0)
        m_pList->SelectIndex(std::clamp(iCurrent, 0, nItems - 1), true);
    for (int iId : {int(eReplace), int(eEdit), int(eRemove)})
        EnableDlgControl(m_pOwner, iId, nItems > 0);
    EnableDlgControl(m_pOwner, eAdd, m_pScripts->GetCount() < m_pScripts->GetMaxScripts());
}

int CUDRScriptsSubEditor::CurrentIndex()
{
    CWnd* pWnd = m_pList->GetWnd();
    return pWnd ? static_cast<int>(pWnd->SendMessage(eLbGetCurSel)) : -1;
}

std::uint32_t CUDRScriptsSubEditor::SelectedId()
{
    int const k = CurrentIndex();
    return k >= 0 && k < m_pList->GetCount() ? m_pList->GetItemData(k) : 0;
}

// The configs must be up to date before this is called, since the notification makes the combos
// check them against the scripts.
void CUDRScriptsSubEditor::Changed(std::uint32_t nId)
{
    Refresh();
    m_pOwner->SetModified(true);
    if (m_pNotify)
        m_pNotify->ScriptsChanged(nId);
}

int CUDRScriptsSubEditor::OnAdd(zEvent*)
{
    if (m_pScripts->GetCount() >= m_pScripts->GetMaxScripts())
        return 1;
    std::vector<std::uint32_t> vIds;
    AddScripts(*m_pScripts, vIds, CStr(NUDREdit::eAddTitleText), 0, false);
    // One call is enough for all the added scripts because Refresh rebuilds the whole list. It
    // passes on the first id that was really added.
    for (std::uint32_t nId : vIds)
        if (nId != 0)
        {
            Changed(nId);
            break;
        }
    return 1;
}

int CUDRScriptsSubEditor::OnReplace(zEvent*)
{
    std::uint32_t const nOld = SelectedId();
    SUDRScriptEntry const* pOld = m_pScripts->Find(nOld);
    if (!pOld)
        return 1;
    // Copied now, because AddScripts removes the entry pOld points to.
    CStr const sName = pOld->m_sName;
    std::vector<std::uint32_t> vIds;
    AddScripts(*m_pScripts, vIds, CStr(NUDREdit::eReplaceTitleText), nOld, true);
    if (vIds.size() != 1 || vIds[0] == 0)
        return 1;
    // The new text goes on under the old script's name; the file's own name is dropped.
    if (SUDRScriptEntry* pNew = m_pScripts->Find(vIds[0]))
        pNew->m_sName = sName;
    // The slots move to the new id before Changed. Otherwise the combos would find the old id gone
    // and reset the slots to no script.
    for (auto const& pConfig : m_aConfigs)
        if (pConfig->m_nScriptId == nOld)
            pConfig->m_nScriptId = vIds[0];
    Changed(vIds[0]);
    return 1;
}

int CUDRScriptsSubEditor::OnEdit(zEvent*)
{
    if (std::uint32_t const nId = SelectedId(); nId != 0)
        EditScript(nId);
    return 1;
}

int CUDRScriptsSubEditor::OnRemove(zEvent*)
{
    std::uint32_t const nId = SelectedId();
    if (nId == 0 || !m_pScripts->Remove(nId))
        return 1;
    // Clearing the slots here keeps them right even when m_pNotify is null and no combo is
    // refreshed.
    for (auto const& pConfig : m_aConfigs)
        if (pConfig->m_nScriptId == nId)
        {
            pConfig->m_bEnabled = 0;
            pConfig->m_nScriptId = 0;
        }
    Changed(0);
    return 1;
}

bool CUDRScriptsSubEditor::EditScript(std::uint32_t nId)
{
    SUDRScriptEntry* pEntry = m_pScripts->Find(nId);
    if (!pEntry)
        return false;
    // The dialog works on its own copies, and the entry is written only after RunModal succeeds,
    // so a cancelled edit leaves it as it was.
    CUDRScriptEditor dialog(m_pOwner->GetWnd(), pEntry->m_sName, pEntry->m_sText);
    if (!dialog.RunModal())
        return false;
    bool fChanged = false;
    if (dialog.m_sName.Compare(pEntry->m_sName) != 0)
    {
        pEntry->m_sName = dialog.m_sName;
        fChanged = true;
    }
    if (dialog.m_sText.Compare(pEntry->m_sText) != 0)
    {
        pEntry->m_sText = dialog.m_sText;
        // AddToList is given the text alone, so a changed text has to be entered again, while a
        // new name needs nothing.
        NScriptTrust::AddToList(pEntry->m_sText);
        fChanged = true;
    }
    if (fChanged)
        Changed(nId);
    return fChanged;
}

CUDRScriptEditor::CUDRScriptEditor(CWnd* pParent, CStr const& sName, CStr const& sText)
    : CMessageFormDlg(pParent, eTemplateId), m_sName(sName), m_sText(sText)
{
    // The field itself accepts an empty name, so the user can clear it while typing; UpdateOk
    // keeps OK disabled meanwhile.
    auto* pName =
        new CVXTextEditField(eName, &m_sName, eMaxName,
                             CVXEditField::eOptPrintable | CVXEditField::eOptEmptyAllowed, 0, 0);
    AddField(pName);
    pName->AddHandler(this, &CUDRScriptEditor::OnNameChange, eEventTextChange, eName);
    // A script takes every character, braces and tabs too.
    AddField(new CVXTextEditField(eText, &m_sText, static_cast<int>(NScriptFiles::eMaxTextBytes),
                                  0u, 0u, 0u));
}

bool CUDRScriptEditor::OnInitDialog()
{
    bool const f = CMessageFormDlg::OnInitDialog();
    // The dialog's font in fixed pitch: "Courier New", else the system's fixed-pitch face.
    if (CWnd* pText = GetWnd() ? GetWnd()->GetDlgItem(eText) : nullptr)
    {
        CWinModel& model = pText->GetModel();
        SFontDesc const* pDialog = model.GetFontDesc(GetWnd()->GetFont());
        // Starting from a copy of the dialog's font description keeps its other settings, since
        // only the face is replaced below.
        SFontDesc desc = pDialog ? *pDialog : MakeDialogFontDesc(std::wstring(), 8);
        // The driver may have no function for listing faces; the empty list then leads to the
        // fallback face.
        std::vector<std::wstring> const faces = model.GetDriver().m_fnListFontFaces
                                                    ? model.GetDriver().m_fnListFontFaces()
                                                    : std::vector<std::wstring>();
        desc.m_sFace = std::find(faces.begin(), faces.end(), kScriptFace) != faces.end()
                           ? kScriptFace
                           : kFixedPitchFace;
        pText->SendMessage(eWmSetFont, static_cast<TWParam>(model.FindOrCreateFont(desc)));
    }
    // The name may be blank from the start, before any change event has come in.
    UpdateOk();
    return f;
}

int CUDRScriptEditor::OnNameChange(zEvent*)
{
    UpdateOk();
    return 1;
}

void CUDRScriptEditor::UpdateOk()
{
    CWnd* pWnd = GetWnd();
    CWnd* pName = pWnd ? pWnd->GetDlgItem(eName) : nullptr;
    if (!pName)
        return;
    // The trimming is done on a local copy, so the field keeps its spaces. A name of spaces alone
    // disables control 1, the OK button.
    CStr sName(pName->GetText());
    EnableDlgControl(this, 1, !sName.Trim().IsEmpty());
}

// The configs are read through m_pState because pState has been moved from, so m_pState has to be
// initialised before m_aConfigs.
CUDREditor::CUDREditor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pReport,
                       std::shared_ptr<SUDRState> pState)
    : CVXIEditor(iTemplateId, pHost, pReport, nullptr, CStr()), m_pState(std::move(pState)),
      m_aConfigs(m_pState->GetConfigs())
{
    SaveUndo();
    for (int i = 0; i < SUDRState::eSlots; ++i)
    {
        SUDRConfig& config = *m_aConfigs[static_cast<std::size_t>(i)];
        // Each control's id is its base plus the row: the combo of row 1 is eCombo + 1, and
        // OnComboSel subtracts eCombo to get the row back.
        auto* pCombo = new CUDRScriptsCombo(eCombo + i, m_aConfigs[static_cast<std::size_t>(i)],
                                            m_pState->GetScripts());
        AddField(pCombo);
        pCombo->AddHandler(this, &CUDREditor::OnComboSel, eEventSelChange,
                           static_cast<std::uint32_t>(eCombo + i));
        m_apCombos[static_cast<std::size_t>(i)] = pCombo;
        // The row buttons have no handler in this program: they do nothing.
        AddField(new CVXButtonField(eRowButton + i));
        AddField(new CVXCheckField(eOption + i, &config.m_nOption));
        AddField(new CVXTextEditField(eTitle + i, &config.m_sTitle, eMaxTitle));
    }
    m_pScripts = new CUDRScriptsSubEditor(this, m_pState->GetScripts(), m_aConfigs, this);
    BindFields();
    // Comes after BindFields because Refresh returns at once while the list has no window.
    m_pScripts->Refresh();
    for (int i = 0; i < SUDRState::eSlots; ++i)
        UpdateRow(i);
}

void CUDREditor::ScriptsChanged(std::uint32_t)
{
    for (int i = 0; i < SUDRState::eSlots; ++i)
    {
        // Refresh goes first, as it may reset the script id that UpdateRow reads.
        m_apCombos[static_cast<std::size_t>(i)]->Refresh();
        UpdateRow(i);
    }
}

int CUDREditor::OnComboSel(zEvent* pEvent)
{
    // A missing event or an id outside the rows gives a row out of range, which is ignored.
    int const iRow = pEvent ? static_cast<int>(pEvent->m_nId) - eCombo : -1;
    if (iRow < 0 || iRow >= SUDRState::eSlots)
        return 1;
    // The config must take the new choice before UpdateRow reads it.
    m_apCombos[static_cast<std::size_t>(iRow)]->OnSelChange();
    UpdateRow(iRow);
    SetModified(true);
    return 1;
}

void CUDREditor::UpdateRow(int iRow)
{
    // Without a script the row's button, option and title are only disabled; the option and title
    // stay in the config.
    bool const fScript = m_aConfigs[static_cast<std::size_t>(iRow)]->m_nScriptId != 0;
    for (int iBase : {int(eRowButton), int(eOption), int(eTitle)})
        EnableDlgControl(this, iBase + iRow, fScript);
}
