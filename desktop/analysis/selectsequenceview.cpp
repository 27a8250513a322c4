/*
 * Edits the wizard's list of samples in place and keeps the list box, the buttons and the saved
 * wizard record in step with it. Chosen files pass through AddFiles, which opens and checks each
 * one before it joins the sequence. Line numbers in the list box serve as positions in the
 * sequence, so a change to one must be followed by the same change to the other. An entry opened
 * for editing makes the view a listener of its window, and OnFrameGoing takes the sample back when
 * that window closes. Button states are worked out afresh in UpdateSequenceButtons, which
 * RefreshFields and the field callbacks call.
 */
#include "selectsequenceview.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "coordsubset.h"
#include "fileselector.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "formdialog.h"
#include "listboxfield.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "redrawlock.h"
#include "samplebase.h"
#include "sampleidcontrol.h"
#include "samplesdata4170.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr int s_iSampleKind = 1;
constexpr int s_iSelectMode = 3;
constexpr std::uint32_t s_ulSelectorFlags = 8;

CStr SamplePattern()
{
    return CStr(L"*.SMP");
}

CStr LineBreak()
{
    return CStr(L"\r\n");
}

// Gives an empty file spec when there is no frame or no subset in it; OnFrameGoing tests for that
// before it compares.
CFileSpec FileOf(CContainer* pFrame)
{
    CCoordSubset* pPart = pFrame ? pFrame->GetSubset() : nullptr;
    return pPart ? pPart->GetFileSpec() : CFileSpec();
}

// A file that is not there yet becomes a new document of the kind its name asks for.
void CreateDocumentAtPath(CFileSpec const& file)
{
    CMainFrameBase* pMain = GetMainFrame();
    if (!pMain)
        return;
    bool fOk = false;
    // Both the success flag and a nonzero type are needed; otherwise nothing is created, and
    // AddFiles goes on to try the path as it is.
    std::uint16_t const uwType = pMain->ResolveDocumentType(file, false, &fOk);
    if (!fOk || uwType == 0)
        return;
    // The document is needed only long enough to be saved, and the unique_ptr deletes it on
    // return. AddFiles then opens the file through a samples object of its own.
    std::unique_ptr<CCoordSubset> pDocument(pMain->CreateCheckedDocument(uwType, file));
    if (pDocument)
        pDocument->Save(CFileSpec());
}
} // namespace

// A null sequence is replaced by an empty one, so m_pSequence is never null and the other methods
// use it unchecked.
CSelectSequenceView::CSelectSequenceView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                                         std::shared_ptr<TSequence> pSequence)
    : CSelectSamplesStateView(pState, pFrame, eTemplateId), m_pParent(pFrame),
      m_pSequence(pSequence ? std::move(pSequence) : std::make_shared<TSequence>())
{
    m_pList = new CVXListBoxField(eListId);
    AddField(m_pList);
    // Makes a button, adds it to the view and routes its click to the given method; the control ID
    // also serves as the ID of the handler.
    auto button = [this](int iId, int (CSelectSequenceView::*pfn)(zEvent*))
    {
        auto* p = new CVXButtonField(iId);
        AddField(p);
        p->AddHandler(this, pfn, eEventClick, static_cast<std::uint32_t>(iId));
        return p;
    };
    m_pAddButton = button(eAddId, &CSelectSequenceView::OnAddAtEnd);
    m_pInsertButton = button(eInsertId, &CSelectSequenceView::OnInsert);
    m_pClearButton = button(eClearId, &CSelectSequenceView::OnClearAll);
    m_pRemoveButton = button(eRemoveId, &CSelectSequenceView::OnRemove);
    m_pOpenButton = button(eOpenId, &CSelectSequenceView::OnOpen);
    if (m_pState && m_pState->GetWizard())
        m_pState->GetWizard()->AddSequencePauseCheck(*this);
    BindFields();
    RefreshList();
    UpdateSequenceButtons();
}

CSelectSequenceView::~CSelectSequenceView()
{
    // Windows opened from here may outlive the view, so it takes itself off every frame's
    // listeners. The loop runs over a copy of the frame list, which stays valid if the original
    // changes.
    if (CMainFrameBase* pMain = GetMainFrame())
        for (CContainer* pFrame : std::vector<CContainer*>(pMain->GetDocumentFrames()))
            pFrame->RemoveListener(this);
    // The samples are released but the entries stay, because the list is shared with the wizard.
    // RefreshList reopens an entry that has no sample.
    for (auto const& pEntry : *m_pSequence)
        if (pEntry)
            pEntry->ReleaseAll();
}

void CSelectSequenceView::OnDestroyHook()
{
    SetStatusText(CStr());
}

// No selection gives the size of the sequence, one past the last entry, so callers need only the
// one test against size().
std::size_t CSelectSequenceView::SelectedLine()
{
    int const iLine = m_pList ? m_pList->GetCurSel() : -1;
    return iLine < 0 ? m_pSequence->size() : static_cast<std::size_t>(iLine);
}

void CSelectSequenceView::RefreshList()
{
    if (!m_pList)
        return;
    CRedrawLock lock(m_pList->GetWnd(), true);
    // Read before ResetContent, which drops the selection along with the lines.
    int iLine = m_pList->GetCurSel();
    m_pList->ResetContent();
    bool fRemoved = false;
    for (auto it = m_pSequence->begin(); it != m_pSequence->end();)
    {
        std::shared_ptr<CAnalysisSamplesData> const& pEntry = *it;
        // An entry without a sample gets one attempt to load it again; if that fails, it is
        // dropped from the sequence below.
        if (pEntry && !pEntry->GetSample(0))
            pEntry->RefreshAll(CAnalysisSamplesData::eModeEdit);
        if (!pEntry || !pEntry->GetSample(0))
        {
            // Erasing here keeps list-box lines and sequence positions equal. pEntry refers into
            // the erased element and must not be used after this.
            it = m_pSequence->erase(it);
            fRemoved = true;
            continue;
        }
        m_pList->AddString(pEntry->GetFileSpec(0).GetCompactText(eCompactPathChars));
        ++it;
    }
    // Dropped entries change the wizard's list too, so its record is written again, but only then.
    if (fRemoved && m_pState)
        m_pState->SaveWizard();
    int const iCount = static_cast<int>(m_pSequence->size());
    if (iLine < 0 || iLine >= iCount)
        iLine = 0;
    if (iCount > 0)
        m_pList->SetSelection(iLine, true);
}

bool CSelectSequenceView::ChooseFiles(std::vector<CFileSpec>& files)
{
    CWnd* pWnd = GetSafeWnd();
    std::unique_ptr<CWaitCursor> pWait;
    if (pWnd)
        pWait = std::make_unique<CWaitCursor>(pWnd->GetModel());
    CFileSpec proposed(SamplePattern());
    proposed.SetFolder(CurrentSampleFolder());
    CSampleBase::SetDefaultFileName(proposed, CSamplesData4170::eDocType);
    SFileSelectParams params = GetFileSelectParams(s_iSelectMode);
    params.LoadTitle(eTextChooseTitle);
    params.SetPattern(SamplePattern());
    params.SetMultiSelect(true);
    CFileSelectorInfo* pInfo =
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(s_iSampleKind) : nullptr;
    CFileSelector selector(params, proposed.GetPath(), pInfo, s_ulSelectorFlags, CStr(), nullptr);
    if (!selector.Run() || selector.IsCancelledChoice())
        return false;
    for (CStr const& s : selector.GetSelectedPaths())
        files.emplace_back(s);
    // When the selector reports no list of paths, its single path is taken instead.
    if (files.empty() && !selector.GetSelectedPath().IsEmpty())
        files.emplace_back(selector.GetSelectedPath());
    return true;
}

void CSelectSequenceView::AddSamples(std::size_t uPosition)
{
    std::vector<CFileSpec> files;
    if (ChooseFiles(files))
        AddFiles(uPosition, files);
}

// Puts the accepted files before uPosition in the order given, and collects a message for each one
// turned away. One bad file does not stop the others.
CStr CSelectSequenceView::AddFiles(std::size_t uPosition, std::vector<CFileSpec> const& files)
{
    // A copy of the list as it stood at the start; the duplicate test looks only at this.
    TSequence const before = *m_pSequence;
    std::vector<std::shared_ptr<CAnalysisSamplesData>> added;
    CStr sMessages;
    CAnalysisWizard* pWizard = m_pState ? m_pState->GetWizard() : nullptr;
    for (CFileSpec const& file : files)
    {
        bool const fListed = std::any_of(before.begin(), before.end(),
                                         [&](std::shared_ptr<CAnalysisSamplesData> const& p)
                                         { return p && p->GetFileSpec(0) == file; });
        if (fListed)
        {
            sMessages.Append(
                CStr(FormatFromStringId(eTextAlreadyListed) % file.GetFileName().Text()));
            sMessages.Append(LineBreak());
            continue;
        }
        // A name typed for a file that does not exist yet is allowed: the document is made first,
        // then opened like the others.
        if (!file.FileExists())
            CreateDocumentAtPath(file);
        auto pEntry = std::make_shared<CSamplesData4170>();
        pEntry->OpenSample(0, file, CAnalysisSamplesData::eModeEdit, false, 0);
        std::shared_ptr<CSampleBase> const pSample = pEntry->GetSample(0);
        // The sample must have at least one status bit in common with the select mask; one that
        // shares none is refused.
        if (pSample && (pSample->GetStatus() & pEntry->GetSelectMask()) != 0)
        {
            pSample->ApplySequenceId(CStr());
            // The cleared sequence ID has to reach the file before the entry is accepted. Save
            // returning 0 falls through to the refusal message at the end of the loop.
            if (pSample->Save(CFileSpec()) != 0)
            {
                // A sample that saves may still have problems the wizard objects to; their text
                // replaces the general refusal. Without a wizard this check is passed over.
                CStr const sProblems = pWizard ? pWizard->GetSampleProblems(pEntry.get()) : CStr();
                if (sProblems.IsEmpty())
                    added.push_back(pEntry);
                else
                    sMessages.Append(sProblems);
                continue;
            }
        }
        else
        {
            // Lets go of the refused sample at once rather than when the entry is destroyed.
            pEntry->ReleaseSample(0);
            pEntry->SetSample(0, nullptr);
        }
        sMessages.Append(CStr(FormatFromStringId(eTextStatusRefused) % file.GetPath().Text()));
        sMessages.Append(LineBreak());
    }
    auto itAt = m_pSequence->begin();
    // The position is capped at the size, so 5 in a list of 3 means the end. Advancing past the
    // end would be undefined behavior.
    std::advance(itAt, static_cast<std::ptrdiff_t>(std::min(uPosition, m_pSequence->size())));
    m_pSequence->insert(itAt, added.begin(), added.end());
    // The list comes first, since it may drop entries and the buttons depend on whether any are
    // left.
    RefreshList();
    RefreshFields();
    if (m_pState)
        m_pState->SaveWizard();
    if (!sMessages.IsEmpty())
        if (CWnd* pMain = GetAppMainWnd())
        {
            auto* pDialog = new CVXPostErrorDlg(pMain, sMessages, true, false);
            // A modeless dialog outlives this call, so it is deleted here only when it could not
            // be created.
            if (!pDialog->CreateModeless(pMain))
                delete pDialog;
        }
    return sMessages;
}

int CSelectSequenceView::OnAddAtEnd(zEvent* /*pEvent*/)
{
    AddSamples(m_pSequence->size());
    return 1;
}

int CSelectSequenceView::OnInsert(zEvent* /*pEvent*/)
{
    int const iLine = m_pList ? m_pList->GetCurSel() : -1;
    // Without a selected line there is nothing to insert before, and the click has no effect.
    if (iLine >= 0 && static_cast<std::size_t>(iLine) <= m_pSequence->size())
        AddSamples(static_cast<std::size_t>(iLine));
    return 1;
}

int CSelectSequenceView::OnClearAll(zEvent* /*pEvent*/)
{
    CMsgBox box;
    box.AskYesNo(eTextClearQuestion, GetAppMainWnd());
    if (!box.IsYes())
        return 1;
    // The entries are shared pointers that others may hold too, so clearing the list alone need
    // not release their samples.
    for (auto const& pEntry : *m_pSequence)
        if (pEntry)
            pEntry->ReleaseAll();
    m_pSequence->clear();
    if (m_pList)
        m_pList->ResetContent();
    RefreshFields();
    if (m_pState)
        m_pState->SaveWizard();
    return 1;
}

int CSelectSequenceView::OnRemove(zEvent* /*pEvent*/)
{
    std::size_t const uLine = SelectedLine();
    if (uLine >= m_pSequence->size())
        return 1;
    auto it = std::next(m_pSequence->begin(), static_cast<std::ptrdiff_t>(uLine));
    if (*it)
        (*it)->ReleaseAll();
    m_pSequence->erase(it);
    if (m_pList)
    {
        // The same line again, or the new last one.
        std::size_t const uCount = m_pSequence->size();
        if (uCount > 0)
            m_pList->SetSelection(static_cast<int>(uLine < uCount ? uLine : uCount - 1), true);
        RefreshList();
    }
    RefreshFields();
    if (m_pState)
        m_pState->SaveWizard();
    return 1;
}

int CSelectSequenceView::OnOpen(zEvent* /*pEvent*/)
{
    std::size_t const uLine = SelectedLine();
    if (uLine >= m_pSequence->size())
        return 1;
    // A copy of the shared pointer keeps the entry alive even if the sequence changes while the
    // editor opens.
    std::shared_ptr<CAnalysisSamplesData> const pEntry =
        *std::next(m_pSequence->begin(), static_cast<std::ptrdiff_t>(uLine));
    if (!pEntry)
        return 1;
    CMainFrameBase* pMain = GetMainFrame();
    // A document that is already open is brought to the front instead of being opened a second
    // time.
    if (CContainer* pFrame = pMain ? pMain->FindOpenDocument(pEntry->GetFileSpec(0)) : nullptr)
    {
        pFrame->Activate();
        return 1;
    }
    pEntry->OpenInEditor(0);
    // The listener is what brings OnFrameGoing when the window closes; without it the sample would
    // not be reloaded.
    if (CContainer* pFrame = pEntry->FindOpenWindow(0))
        pFrame->AddListener(this);
    RefreshFields();
    return 1;
}

void CSelectSequenceView::OnFrameGoing(CContainer* pFrame)
{
    CFileSpec const file = FileOf(pFrame);
    // The window can still be found while it is closing. AnyEntryInWindow leaves it out through
    // m_pClosing, so RefreshFields can enable the buttons again; the pointer is cleared afterwards
    // because the frame is about to go.
    m_pClosing = pFrame;
    for (auto const& pEntry : *m_pSequence)
        if (pEntry && !file.IsEmpty() && pEntry->GetFileSpec(0) == file)
        {
            // Released before the refresh, so that the sample is read from its file with the
            // changes saved in the editor.
            pEntry->ReleaseAll();
            pEntry->RefreshAll(CAnalysisSamplesData::eModeEdit);
            break;
        }
    RefreshFields();
    m_pClosing = nullptr;
}

bool CSelectSequenceView::AnyEntryInWindow() const
{
    for (auto const& pEntry : *m_pSequence)
        if (CContainer* pFrame = pEntry ? pEntry->FindOpenWindow(0) : nullptr;
            pFrame && pFrame != m_pClosing)
            return true;
    return false;
}

void CSelectSequenceView::UpdateSequenceButtons()
{
    bool const fEmpty = m_pSequence->empty();
    bool const fFree = !AnyEntryInWindow();
    if (m_pAddButton)
        m_pAddButton->Enable(fEmpty || fFree);
    for (CVXButtonField* p : {m_pInsertButton, m_pClearButton, m_pRemoveButton, m_pOpenButton})
        if (p)
            p->Enable(!fEmpty && fFree);
    // Open windows do not block the forward button, because CanLeave closes them when the user
    // goes on.
    EnableForward(!HasFieldErrors() && !fEmpty);
}

// Stops at the first window that will not close and keeps the wizard here; windows closed before
// it stay closed, so the buttons are refreshed.
bool CSelectSequenceView::CanLeave()
{
    for (auto const& pEntry : *m_pSequence)
        if (pEntry && !pEntry->CloseOpenWindows())
        {
            RefreshFields();
            return false;
        }
    return true;
}

void CSelectSequenceView::OnFieldInvalid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldInvalid(pField);
    UpdateSequenceButtons();
}

void CSelectSequenceView::OnFieldValid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldValid(pField);
    UpdateSequenceButtons();
}

void CSelectSequenceView::RefreshFields()
{
    CSelectSamplesStateView::RefreshFields();
    UpdateSequenceButtons();
}
