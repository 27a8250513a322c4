/*
 * Ties the sample slots of an analysis view to their sample files and to the editor windows open
 * on them. Each slot pairs the view's controls with text and mass buffers; RefreshSlot fills these
 * from the sample and CommitSlot writes them back. A document made for a slot is tracked by
 * m_EditorPath while it is being edited, then by m_SavedPath until its window closes and the slot
 * takes the file; a step that sets one clears the other. Frame and save notifications drive those
 * changes. In method mode the slots share one method file, so a window open on one slot also
 * restricts the others.
 */
#include "analysissamplessubeditor.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "coordsubset.h"
#include "defaults.h"
#include "editfield.h"
#include "filecombos.h"
#include "filemanager.h"
#include "mainframebase.h"
#include "massfieldssubeditor.h"
#include "msgbox.h"
#include "redrawlock.h"
#include "samplebase.h"
#include "sampleinformation.h"
#include "subsetfile.h"
#include "subsetoptions.h"

#include <algorithm>

namespace
{
// The pattern serves twice: as the seed from which a new sample's path is built, and as the
// extension a file must have for OnWindowReplaced to accept it.
CStr SamplePattern()
{
    return CStr(L"*.SMP");
}

// Saves under these leave the slots alone: the window's own document kinds.
bool IsSampleKindPath(CFileSpec const& path)
{
    for (wchar_t const* psz : {L"*.SMP", L"*.MTH", L"*.ZEZ", L"*.SAC", L"*.SRO", L"*.ZEZ-067",
                               L"*.SAC-067", L"*.SRO-067"})
        if (path.HasExtensionOf(CStr(psz)))
            return true;
    return false;
}

// An empty path gives null, so callers can pass a cleared slot path without testing it first.
CContainer* FindFrame(CFileSpec const& path)
{
    CMainFrameBase* pMain = GetMainFrame();
    return pMain && !path.IsEmpty() ? pMain->FindOpenDocument(path) : nullptr;
}

// The result is empty when there is no frame or the frame holds no document.
CFileSpec FileOf(CContainer* pFrame)
{
    CCoordSubset* pPart = pFrame ? pFrame->GetSubset() : nullptr;
    return pPart ? pPart->GetFileSpec() : CFileSpec();
}

SSubsetKey FileKey(CFileSpec const& path)
{
    return SSubsetKey{0, path.GetPath()};
}
} // namespace

// m_Slots gets its final size in the initializer list. The text fields created below keep the
// addresses of strings inside the slots, so the container must not be resized or reordered while
// those fields exist.
CAnalysisSamplesSubEditor::CAnalysisSamplesSubEditor(CVXBaseView* pOwner,
                                                     CAnalysisSamplesData* pData,
                                                     std::shared_ptr<void> pOwnerObject,
                                                     bool fWithMass, bool fComboBrowse)
    : CSubEditor(pOwner), CBaseVXI(GetDocumentFileManager()), m_pData(pData),
      m_pOwnerObject(std::move(pOwnerObject)), m_Slots(pData ? pData->GetSlotCount() : 0),
      m_sNoneText(eTextNoMethod)
{
    if (m_pOwner)
        m_pOwner->AddSubEditor(this);
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        SSlot& slot = m_Slots[i];
        int const n = static_cast<int>(i);
        auto button = [&](int iId) -> CVXButtonField*
        {
            // Control ids run on from a base id, one per slot: the New button of slot 2 has the id
            // eNewSampleId + 2. A view may leave a control out; its pointer then stays null, which
            // is why later code tests each one before use.
            if (!HasControl(iId + n))
                return nullptr;
            auto* p = new CVXButtonField(iId + n);
            AddField(p);
            return p;
        };
        slot.m_pNew = button(eNewSampleId);
        slot.m_pBrowse = button(eBrowseId);
        slot.m_pEdit = button(eEditSampleId);
        slot.m_pRemove = button(eRemoveId);
        if (HasControl(eFileNameId + n))
        {
            slot.m_pFileName = new CVXTextEditField(eFileNameId + n, &slot.m_sFileName, 255);
            AddField(slot.m_pFileName);
        }
        if (HasControl(eTitleId + n))
        {
            slot.m_pTitle = new CVXTextEditField(eTitleId + n, &slot.m_sTitle, eTitleLength);
            AddField(slot.m_pTitle);
        }
        if (fWithMass && m_pOwner)
            slot.m_pMass =
                new CMassFieldsSubEditor(m_pOwner, slot.m_Mass, eMassId + n, eDensityId + n,
                                         eTareId + n, eGrossId + n, 0, 0);
        m_pData->OpenSlot(i, CAnalysisSamplesData::eModeEdit, false, 0);
        // A sample may already be open in a window when this view appears; without this its saves
        // and its closing would go unnoticed.
        if (CContainer* pFrame = m_pData->FindOpenWindow(i))
            Listen(pFrame);
    }
    if (m_pOwner)
    {
        std::uint32_t const nLast = static_cast<std::uint32_t>(m_Slots.size());
        // With no slots the last id of each range would lie below its first. With three slots the
        // New range runs from eNewSampleId to eNewSampleId + 2.
        if (nLast > 0)
        {
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::OnNewSample, eEventClick,
                                 eNewSampleId, eNewSampleId + nLast - 1);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::OnBrowse, eEventClick, eBrowseId,
                                 eBrowseId + nLast - 1);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::OnEditSample, eEventClick,
                                 eEditSampleId, eEditSampleId + nLast - 1);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::OnRemove, eEventClick, eRemoveId,
                                 eRemoveId + nLast - 1);
        }
        if (HasControl(eMethodComboId))
        {
            m_sMethodName = m_pData->GetHandlerName();
            m_pCombo =
                new CMethodCombo(eMethodComboId, &m_sMethodName, m_pData->GetDocType(), CStr());
            m_pCombo->ShowBrowseEntry(fComboBrowse);
            AddField(m_pCombo);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::MethodChosen, eEventSelChange,
                                 eMethodComboId);
        }
        if (HasControl(eEditMethodId))
        {
            m_pEditMethod = new CVXButtonField(eEditMethodId);
            AddField(m_pEditMethod);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::EditMethod, eEventClick,
                                 eEditMethodId);
            // The Edit Method button alone decides the mode: a view that has it works in method
            // mode, with one method shared by the slots.
            m_fMethodMode = true;
        }
        if (HasControl(eRemoveAllId))
        {
            m_pRemoveAll = new CVXButtonField(eRemoveAllId);
            AddField(m_pRemoveAll);
            m_pOwner->AddHandler(this, &CAnalysisSamplesSubEditor::RemoveAll, eEventClick,
                                 eRemoveAllId);
        }
        m_pOwner->BindFields();
    }
    ListenToFields();
    // The first slot that holds a sample decides which method the combo shows; the search ends
    // there even if that sample has no information record.
    if (m_fMethodMode && m_pCombo)
        for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
            if (auto pSample = m_pData->GetSample(i))
            {
                if (CSampleInformationBase* pInfo = pSample->GetSampleInformation())
                    m_pCombo->SetCurrentFile(pInfo->m_sMethod);
                break;
            }
    EnableMethodButtons(m_pData->HasMethodFile());
    Refresh();
}

// Handlers and listeners have to go first, as the view and the frames would otherwise keep calling
// an object that no longer exists.
CAnalysisSamplesSubEditor::~CAnalysisSamplesSubEditor()
{
    if (m_pOwner)
        m_pOwner->RemoveOwnerHandlers(this, eEventClick);
    if (m_pOwner)
        m_pOwner->RemoveOwnerHandlers(this, eEventSelChange);
    // The loop runs over a copy because StopListening erases from m_Listened.
    for (CContainer* pFrame : std::vector<CContainer*>(m_Listened))
        StopListening(pFrame);
    // A window still editing a sample of this selection keeps what it shows.
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (CContainer* pFrame = FindFrame(m_Slots[i].m_EditorPath))
            pFrame->SetOwnsSubset(true);
}

// Without a view or a window the answer is false, so the constructor then creates no fields from
// its control checks.
bool CAnalysisSamplesSubEditor::HasControl(int iControlId) const
{
    CWnd* pWnd = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    return pWnd && pWnd->GetDlgItem(iControlId);
}

// The slot is the distance of the control id from the first id of its range: eBrowseId + 2 gives
// 2. The subtraction is unsigned, so an id below the range wraps to a very large number, which the
// callers' check against the slot count rejects. A null event means slot 0.
std::uint32_t CAnalysisSamplesSubEditor::SlotOf(zEvent const* pEvent, int iFirstId) const
{
    return pEvent ? pEvent->m_nId - static_cast<std::uint32_t>(iFirstId) : 0;
}

// A frame is entered at most once, so a single RemoveListener is enough to undo it and no event
// arrives twice.
void CAnalysisSamplesSubEditor::Listen(CContainer* pFrame)
{
    if (!pFrame || std::find(m_Listened.begin(), m_Listened.end(), pFrame) != m_Listened.end())
        return;
    pFrame->AddListener(this);
    m_Listened.push_back(pFrame);
}

void CAnalysisSamplesSubEditor::StopListening(CContainer* pFrame)
{
    auto const it = std::find(m_Listened.begin(), m_Listened.end(), pFrame);
    if (it == m_Listened.end())
        return;
    m_Listened.erase(it);
    // A frame that is going has let its listeners go already.
    if (CMainFrameBase* pMain = GetMainFrame())
    {
        // pFrame may point to a frame that is already gone, so it is only compared with the list
        // of live frames and is not followed until it has been found there.
        auto const& frames = pMain->GetDocumentFrames();
        if (std::find(frames.begin(), frames.end(), pFrame) != frames.end())
            pFrame->RemoveListener(this);
    }
}

bool CAnalysisSamplesSubEditor::IsShownInWindow(CFileSpec const& path) const
{
    return FindFrame(path) != nullptr;
}

bool CAnalysisSamplesSubEditor::AnySlotShown() const
{
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (IsShownInWindow(m_pData->GetFileSpec(i)))
            return true;
    return false;
}

// The message is posted, not sent: the main window handles it after the current handler has
// returned, when the slots have settled.
void CAnalysisSamplesSubEditor::SelectionChanged()
{
    if (m_pOwner)
        m_pOwner->RefreshFields();
    if (CWnd* pMain = GetAppMainWnd())
        pMain->PostMessage(eSelectionChangedMessage);
}

CFileSpec CAnalysisSamplesSubEditor::CurrentMethodFile() const
{
    CFileSpec file;
    // When the combo reports no selected file, whatever it left in the variable is discarded, so
    // an empty result reliably means that there is nothing to apply.
    if (m_pCombo && !m_pCombo->GetSelectedFile(file))
        file.Clear();
    return file;
}

void CAnalysisSamplesSubEditor::EnableMethodButtons(bool fEnable)
{
    if (m_pEditMethod)
        m_pEditMethod->Enable(fEnable);
    if (m_pRemoveAll)
        m_pRemoveAll->Enable(fEnable);
}

// The combo follows the sample in slot 0 only; if that slot is empty the combo keeps its present
// entry.
void CAnalysisSamplesSubEditor::Refresh()
{
    if (m_pCombo && !m_Slots.empty())
        if (auto pSample = m_pData->GetSample(0))
            if (CSampleInformationBase* pInfo = pSample->GetSampleInformation())
                m_pCombo->SetCurrentFile(pInfo->m_sMethod);
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        RefreshSlot(i);
}

// Works in three steps: copy the sample, or blanks, into the slot's buffers, redraw the fields
// from those buffers, then decide which fields may be used. Edits not yet committed are
// overwritten, so call CommitSlot first if they matter.
void CAnalysisSamplesSubEditor::RefreshSlot(std::uint32_t i)
{
    if (i >= m_Slots.size())
        return;
    SSlot& slot = m_Slots[i];
    std::shared_ptr<CSampleBase> const pSample = m_pData->GetSample(i);
    if (pSample)
    {
        // A view without a title field leaves the title to the sample; the mass record is
        // always loaded, so that a commit never writes back one that was not.
        slot.m_sFileName = pSample->GetFileSpec().GetCompactText(eCompactPathChars);
        if (slot.m_pTitle)
            slot.m_sTitle = pSample->GetTitle();
        if (CSampleInformationBase* pInfo = pSample->GetSampleInformation())
            slot.m_Mass = pInfo->m_Mass;
    }
    else
    {
        slot.m_sFileName.Clear();
        slot.m_sTitle.Clear();
        slot.m_Mass.Clear();
    }
    if (slot.m_pMass)
        slot.m_pMass->Refresh();
    if (slot.m_pFileName)
        slot.m_pFileName->Refresh();
    if (slot.m_pTitle)
        slot.m_pTitle->Refresh();
    // A slot is busy while a new document is being edited for it or its file is open in a window.
    bool const fShown = IsShownInWindow(m_pData->GetFileSpec(i));
    bool fBusy = !slot.m_EditorPath.IsEmpty() || fShown;
    bool fMethodBusy = false;
    if (m_fMethodMode)
    {
        // Suppose the file of slot 1 is open. In method mode slot 0 then counts as busy too, and
        // even its Edit button is disabled. Outside method mode only slot 1 is busy, and its Edit
        // button stays enabled so that it can bring the window forward.
        fMethodBusy = !slot.m_EditorPath.IsEmpty() || !slot.m_SavedPath.IsEmpty() || AnySlotShown();
        fBusy = fBusy || fMethodBusy;
    }
    UpdateSlotFields(i, pSample && !fMethodBusy, fBusy);
    // This uses up the mark that BrowseFrom looks at, so a caller that needs IsAssigned must ask
    // before it refreshes the slot.
    m_pData->ClearAssigned(i);
}

// The Edit button depends on fEditable alone, the New and Browse buttons on fBusy alone, and the
// rest need an editable slot that is not busy. So (true, true) leaves only Edit, for a sample open
// in a window, and (false, true) disables everything, as for a new document not yet in its slot.
void CAnalysisSamplesSubEditor::UpdateSlotFields(std::uint32_t i, bool fEditable, bool fBusy)
{
    if (i >= m_Slots.size())
        return;
    SSlot& slot = m_Slots[i];
    if (slot.m_pNew)
        slot.m_pNew->Enable(!fBusy);
    if (slot.m_pBrowse)
        slot.m_pBrowse->Enable(!fBusy);
    if (slot.m_pEdit)
        slot.m_pEdit->Enable(fEditable);
    if (slot.m_pTitle)
        slot.m_pTitle->Enable(fEditable && !fBusy);
    if (slot.m_pRemove)
        slot.m_pRemove->Enable(fEditable && !fBusy);
    if (slot.m_pMass)
        slot.m_pMass->EnableFields(fEditable && !fBusy);
}

void CAnalysisSamplesSubEditor::CommitSlot(std::uint32_t i)
{
    std::shared_ptr<CSampleBase> const pSample = m_pData->GetSample(i);
    if (!pSample || i >= m_Slots.size())
        return;
    SSlot& slot = m_Slots[i];
    if (slot.m_pTitle)
    {
        // Commit moves the text from the control into slot.m_sTitle, so it has to come before the
        // title is read. The mass fields below work in the same way.
        slot.m_pTitle->Commit();
        pSample->SetTitle(slot.m_sTitle);
    }
    // If the sample has come to use another file than the one recorded for the slot, the sample's
    // own path wins.
    if (!(pSample->GetFileSpec() == m_pData->GetFileSpec(i)))
        m_pData->SetSampleFile(i, pSample->GetFileSpec());
    if (slot.m_pMass)
    {
        slot.m_pMass->Commit();
        if (CSampleInformationBase* pInfo = pSample->GetSampleInformation())
            pInfo->m_Mass = slot.m_Mass;
    }
    if (m_fMethodMode && m_pData->HasMethodFile())
        m_pData->OnMethodApplied(i);
}

void CAnalysisSamplesSubEditor::CommitAll()
{
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        CommitSlot(i);
}

// A mass error returns false before anything is written to the sample. On success the slot is left
// with only its Edit button enabled, as the caller is about to open the sample in a window.
bool CAnalysisSamplesSubEditor::ValidateSlot(std::uint32_t i)
{
    if (i < m_Slots.size() && m_Slots[i].m_pMass && m_Slots[i].m_pMass->HasError())
        return false;
    CommitSlot(i);
    UpdateSlotFields(i, true, true);
    return true;
}

void CAnalysisSamplesSubEditor::EnableSlot(std::uint32_t i, bool fEnable)
{
    if (i >= m_Slots.size())
        return;
    SSlot& slot = m_Slots[i];
    for (CVXField* p :
         {static_cast<CVXField*>(slot.m_pNew), static_cast<CVXField*>(slot.m_pBrowse),
          static_cast<CVXField*>(slot.m_pEdit), static_cast<CVXField*>(slot.m_pRemove),
          static_cast<CVXField*>(slot.m_pTitle)})
        if (p)
            p->Enable(fEnable);
    if (slot.m_pMass)
        slot.m_pMass->EnableFields(fEnable);
    UpdateSlotFields(i, fEnable && m_pData->GetSample(i) != nullptr, false);
}

// Windows are closed first because any of them may refuse. The first refusal ends the attempt
// before a field is committed or a sample saved, though windows closed up to then stay closed.
bool CAnalysisSamplesSubEditor::CanClose()
{
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (CContainer* pFrame = FindFrame(m_pData->GetFileSpec(i)))
        {
            if (!pFrame->Close(true))
                return false;
            UpdateSlotFields(i, true, false);
        }
    CommitAll();
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (auto pSample = m_pData->GetSample(i))
            pSample->Save(CFileSpec());
    return true;
}

void CAnalysisSamplesSubEditor::ListenToFields()
{
    // A field fires its events on itself, not on the view it sits on: a person's click
    // reaches only these.
    using TThis = CAnalysisSamplesSubEditor;
    for (SSlot& slot : m_Slots)
    {
        // The buttons are registered under their own control ids, the same ones the view's ranges
        // cover, so SlotOf finds the slot whichever way the event arrives.
        std::pair<CVXButtonField*, int (TThis::*)(zEvent*)> const buttons[] = {
            {slot.m_pNew, &TThis::OnNewSample},
            {slot.m_pBrowse, &TThis::OnBrowse},
            {slot.m_pEdit, &TThis::OnEditSample},
            {slot.m_pRemove, &TThis::OnRemove}};
        for (auto const& [pButton, pfn] : buttons)
            if (pButton)
                pButton->AddHandler(this, pfn, eEventClick,
                                    static_cast<std::uint32_t>(pButton->GetControlId()));
    }
    if (m_pCombo)
        m_pCombo->AddHandler(this, &TThis::MethodChosen, eEventSelChange, eMethodComboId);
}

int CAnalysisSamplesSubEditor::OnBrowse(zEvent* pEvent)
{
    BrowseFrom(SlotOf(pEvent, eBrowseId));
    return 1;
}

void CAnalysisSamplesSubEditor::BrowseFrom(std::uint32_t f)
{
    if (f >= m_Slots.size())
        return;
    // A choice of several files can fill slots other than f. It is allowed only while no slot is
    // waiting for a new document that is still in its editor.
    bool fSeveral = true;
    for (SSlot const& slot : m_Slots)
        if (!slot.m_EditorPath.IsEmpty())
            fSeveral = false;
    if (!m_pData->ChooseSampleFiles(f, fSeveral))
        return;
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        std::shared_ptr<CSampleBase> pSample = m_pData->GetSample(i);
        // Each filled slot writes to the same controls, so the details of the last one with an
        // information record are those that remain visible.
        if (pSample)
            ShowSampleDetails(*pSample);
        if (!m_pData->IsAssigned(i))
            continue;
        RefreshSlot(i);
        if (!pSample)
            continue;
        if (CSubsetFile* pRoot = pSample->GetRootFile())
            pRoot->Reopen();
        if (!m_fMethodMode)
            continue;
        // Without a method file, the first sample assigned supplies the method, and the ones after
        // it are compared with it. If slots 0 and 1 receive samples with methods A and B, slot 0
        // brings in A and the user is then asked about slot 1.
        if (!m_pData->HasMethodFile())
        {
            AdoptMethod(*pSample);
            continue;
        }
        CSampleInformationBase* pInfo = pSample->GetSampleInformation();
        // A sample without an information record counts as having an empty method name.
        CStr const sSampleMethod = pInfo ? pInfo->m_sMethod : CStr();
        if (sSampleMethod == m_sMethodName)
            continue;
        CMsgBox box;
        box.AskYesNo(CStr(FormatFromStringId(eTextMethodDiffers) % m_sMethodName.Text() %
                          sSampleMethod.Text()));
        // Yes puts the shared method's name into the sample; any other answer takes the sample out
        // of its slot again, so no slot keeps a method that differs from the shared one.
        if (box.IsYes())
        {
            if (pInfo)
                pInfo->m_sMethod = m_sMethodName;
            m_pData->OnMethodApplied(i);
        }
        else
            RemoveSample(i);
    }
    SelectionChanged();
}

// Makes the sample's method the shared one by saving a copy of the sample under the method file's
// path. If that save returns 0, the method name, the combo and the buttons stay as they were.
void CAnalysisSamplesSubEditor::AdoptMethod(CSampleBase& sample)
{
    if (!m_fMethodMode)
        return;
    // A save under another name writes a copy: the sample stays on its own file.
    CFileSpec const& method = m_pData->GetMethodFile();
    if (sample.Save(method) == 0)
        return;
    if (GetMethodDocType() != 0)
    {
        // The copy was written by a sample. Loading it as a method document and saving it onto
        // itself makes the file one written by the method's own document type.
        std::unique_ptr<CCoordSubset> pMethod(
            CreateDocumentForType(GetMethodDocType(), method, CAnalysisSamplesData::eModeEdit, 0));
        if (pMethod)
            pMethod->Save(CFileSpec());
    }
    if (CSampleInformationBase* pInfo = sample.GetSampleInformation())
    {
        m_sMethodName = pInfo->m_sMethod;
        if (m_pCombo)
            m_pCombo->SetCurrentFile(m_sMethodName);
    }
    EnableMethodButtons(true);
}

int CAnalysisSamplesSubEditor::OnRemove(zEvent* pEvent)
{
    RemoveSample(SlotOf(pEvent, eRemoveId));
    return 1;
}

// Deletes a file only if this sub-editor created it and it has not been analysed. An analysed file
// stays on disk, but its entry is dropped as well, so it will not be considered for deletion
// again.
void CAnalysisSamplesSubEditor::DeleteIfMadeHere(CFileSpec const& path, std::uint16_t uwStatus)
{
    if (!path.IsComplete() || !IsMadeHere(path))
        return;
    m_MadeFiles.erase(path.GetPath());
    if (uwStatus == CSampleBase::eStatusNotAnalysed)
        path.RemoveFile();
}

// The order matters: path and status are read while the slot still has them, the sample is let go,
// and only then may its file be deleted and the slot blanked.
void CAnalysisSamplesSubEditor::RemoveSample(std::uint32_t i)
{
    if (i >= m_Slots.size())
        return;
    CFileSpec const path = m_pData->GetFileSpec(i);
    std::shared_ptr<CSampleBase> pSample = m_pData->GetSample(i);
    // A slot can have a file without a loaded sample; the status then comes from the cached value
    // for that path.
    std::uint16_t const uwStatus =
        pSample ? pSample->GetStatus()
                : static_cast<std::uint16_t>(CAnalysisSamplesData::ReadCachedStatus(path));
    // The local reference has to go too, or it would keep the sample alive past ReleaseSample and
    // the deletion of its file.
    pSample.reset();
    m_pData->ReleaseSample(i);
    if (m_pCombo && !m_fMethodMode)
        DeleteIfMadeHere(path, uwStatus);
    m_pData->SetSample(i, nullptr);
    RefreshSlot(i);
    if (m_fMethodMode)
        UpdateMethodButtons();
    SelectionChanged();
}

int CAnalysisSamplesSubEditor::RemoveAll(zEvent* /*pEvent*/)
{
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        RemoveSample(i);
    return 1;
}

// Does nothing unless the combo and both method buttons exist. When the last open sample has gone,
// the shared method file is deleted and the combo returns to its "no method" text; as long as one
// sample remains, the method stays.
void CAnalysisSamplesSubEditor::UpdateMethodButtons()
{
    if (!m_pCombo || !m_pEditMethod || !m_pRemoveAll)
        return;
    if (m_pData->CountOpenSamples() == 0)
    {
        CFileSpec const& method = m_pData->GetMethodFile();
        if (method.IsComplete())
            method.RemoveFile();
        m_sMethodName = m_sNoneText;
        m_pCombo->SetCurrentFile(m_sNoneText);
        EnableMethodButtons(false);
    }
    else
        EnableMethodButtons(true);
}

int CAnalysisSamplesSubEditor::OnNewSample(zEvent* pEvent)
{
    std::uint32_t const i = SlotOf(pEvent, eNewSampleId);
    if (i >= m_Slots.size())
        return 1;
    // The slot is emptied before the new document exists, so it stays empty if no frame can be
    // created.
    RemoveSample(i);
    SelectSubsetOptions(m_pData->GetHandlerName());
    CMainFrameBase* pMain = GetMainFrame();
    CContainer* pFrame = pMain ? pMain->NewDocumentOfType(m_pData->GetDocType()) : nullptr;
    if (!pFrame)
        return 1;
    Listen(pFrame);
    SSlot& slot = m_Slots[i];
    // The slot does not hold the new document yet; this path is how later events recognise it.
    // OnNewWindowShown puts the file into the slot, or a save moves it to m_SavedPath for
    // OnWindowClosed to pick up.
    slot.m_EditorPath = FileOf(pFrame);
    slot.m_SavedPath.Clear();
    if (m_fMethodMode)
    {
        if (auto* pNew = dynamic_cast<CSampleBase*>(pFrame->GetSubset()))
        {
            if (m_pData->HasMethodFile())
            {
                // A new sample takes over the shared method at once, so that it matches the
                // samples in the other slots.
                pNew->ApplyMethodFile(m_pData->GetMethodFile(), false);
                pFrame->RefreshAll();
                Announce(pNew->GetRootKey());
            }
            EnableMethodButtons(false);
        }
    }
    UpdateSlotFields(i, false, true);
    // The frame must not delete the document when it closes, since a slot may hold it by then.
    // OnWindowClosed gives ownership back if none does.
    pFrame->SetOwnsSubset(false);
    return 1;
}

int CAnalysisSamplesSubEditor::OnEditSample(zEvent* pEvent)
{
    std::uint32_t const i = SlotOf(pEvent, eEditSampleId);
    if (i >= m_Slots.size())
        return 1;
    if (m_fMethodMode)
        EnableMethodButtons(false);
    CFileSpec const path = m_pData->GetFileSpec(i);
    // A file that is already open has its window brought forward; no second editor is opened on
    // it.
    if (CContainer* pFrame = FindFrame(path))
    {
        pFrame->Activate();
        return 1;
    }
    // ValidateSlot also commits the fields, so the editor opens on what the user has typed here; a
    // mass error keeps it from opening.
    if (!m_pData->GetSample(i) || !ValidateSlot(i))
        return 1;
    m_pData->OpenInEditor(i);
    if (CContainer* pFrame = FindFrame(path))
        Listen(pFrame);
    UpdateSlotFields(i, true, true);
    if (m_fMethodMode)
        Announce(FileKey(path));
    return 1;
}

int CAnalysisSamplesSubEditor::MethodChosen(zEvent* /*pEvent*/)
{
    if (!m_pCombo)
        return 0;
    CFileSpec const method = CurrentMethodFile();
    if (method.IsEmpty())
        return 1;
    CWnd* pWnd = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    {
        // The braces end the redraw lock before the view is refreshed and invalidated; until then
        // the slots change without being drawn one by one.
        CRedrawLock lock(pWnd, false);
        CreateSamplesFromMethod(method);
    }
    SelectionChanged();
    if (pWnd)
        pWnd->Invalidate();
    return 1;
}

// Replaces the content of the slots, in order, with new samples made from the method. The first
// failure ends the loop and returns false: slots already done keep their new samples, and later
// ones are not touched.
bool CAnalysisSamplesSubEditor::CreateSamplesFromMethod(CFileSpec const& method)
{
    bool fAll = true;
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        CFileSpec const old = m_pData->GetFileSpec(i);
        if (old.IsComplete())
        {
            std::shared_ptr<CSampleBase> pOld = m_pData->GetSample(i);
            std::uint16_t const uwStatus =
                pOld ? pOld->GetStatus()
                     : static_cast<std::uint16_t>(CAnalysisSamplesData::ReadCachedStatus(old));
            // As in RemoveSample, the old sample is let go before its file may be deleted.
            pOld.reset();
            m_pData->ReleaseSample(i);
            m_pData->SetSample(i, nullptr);
            DeleteIfMadeHere(old, uwStatus);
            RefreshSlot(i);
        }
        // The path starts as the bare pattern, then gets the data folder, then a default name for
        // the document type, and is last passed to MakeNewSamplePath together with the method.
        CFileSpec path(SamplePattern());
        path.SetFolder(CDefaults::Instance().GetDataFolder());
        CSampleBase::SetDefaultFileName(path, m_pData->GetDocType());
        MakeNewSamplePath(path, method);
        if (!m_pData->SetSampleFile(i, path))
        {
            fAll = false;
            break;
        }
        std::shared_ptr<CSampleBase> pSample = m_pData->GetSample(i);
        // The file is recorded before the method is applied, so that a sample whose method fails
        // to apply still counts as made here and can be deleted later.
        m_MadeFiles.insert(pSample->GetFileSpec().GetPath());
        if (!pSample->ApplyMethodFile(method, false))
        {
            CSubsetFile* pRoot = pSample->GetRootFile();
            CMsgBox::ShowFileError(pRoot ? pRoot->GetLastError() : 0, path);
            fAll = false;
            break;
        }
        pSample->Save(CFileSpec());
        RefreshSlot(i);
    }
    if (m_fMethodMode)
    {
        if (GetMethodDocType() != 0)
        {
            // The chosen method is opened read-only and saved under the shared method file's path,
            // so later edits go to that copy and not to the user's original.
            std::unique_ptr<CCoordSubset> pMethod(CreateDocumentForType(
                GetMethodDocType(), method, CAnalysisSamplesData::eModeReadOnly, 0));
            if (pMethod && pMethod->IsLoaded())
                pMethod->Save(m_pData->GetMethodFile());
        }
        EnableMethodButtons(true);
    }
    return fAll;
}

int CAnalysisSamplesSubEditor::EditMethod(zEvent* /*pEvent*/)
{
    CFileSpec const& method = m_pData->GetMethodFile();
    if (!m_pData->HasMethodFile())
        return 1;
    if (CContainer* pFrame = FindFrame(method))
    {
        pFrame->Activate();
        return 1;
    }
    if (GetMethodDocType() == 0)
        return 1;
    // This function owns the document until a frame has opened on it: without a frame it is
    // deleted below, and with one the frame takes it over through SetOwnsSubset(true).
    CCoordSubset* pMethod =
        CreateDocumentForType(GetMethodDocType(), method, CAnalysisSamplesData::eModeEdit, 0);
    if (!pMethod)
        return 1;
    CContainer* pFrame = pMethod->OpenEditor();
    if (m_pCombo)
        m_pCombo->Disable();
    if (!pFrame)
    {
        delete pMethod;
        return 1;
    }
    // No slot can be used while the method is being edited; OnWindowClosed sets their fields
    // again.
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        UpdateSlotFields(i, false, true);
    Listen(pFrame);
    pFrame->SetOwnsSubset(true);
    return 1;
}

void CAnalysisSamplesSubEditor::Announce(SSubsetKey const& key)
{
    if (!m_pHub)
        return;
    CodeRequest announce(eAnnounceCapacity, eKindAnnounce);
    announce.SetCode(eAnnounceCode, 0, nullptr);
    m_pHub->Broadcast(this, key, announce);
}

// Answers status queries, and only in method mode; other requests are left to other listeners. The
// type is checked as well as the kind, because the answer is written into a CodeRequest. The asker
// gets the code in its request, and the others on the hub hear it through Announce.
int CAnalysisSamplesSubEditor::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    if (!m_fMethodMode || request.m_lKind != eKindStatusQuery)
        return CBaseRequest::eNotConcerned;
    auto* pCode = dynamic_cast<CodeRequest*>(&request);
    if (!pCode)
        return CBaseRequest::eNotConcerned;
    Announce(key);
    pCode->SetCode(eAnnounceCode, 0, nullptr);
    return CBaseRequest::eAccept;
}

// Without a window or an information record nothing is written, and the controls keep the text of
// the sample shown before.
void CAnalysisSamplesSubEditor::ShowSampleDetails(CSampleBase const& sample)
{
    CWnd* pWnd = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    CSampleInformationBase const* pInfo = sample.GetSampleInformation();
    if (!pWnd || !pInfo)
        return;
    if (CWnd* pComments = pWnd->GetDlgItem(eCommentsId))
        pComments->SetWindowText(pInfo->m_sComments.Text());
    if (CWnd* pValue = pWnd->GetDlgItem(eInfoValue2Id))
        pValue->SetWindowText(pInfo->GetInfoFieldValue(2).Text());
}

void CAnalysisSamplesSubEditor::OnSampleSaved(CFileSpec const& path, CSubsetFile* pFile)
{
    // Without a file object the save counts as one in place, with the same old and new path.
    OnSampleSavedAs(path, pFile ? pFile->GetPath() : path);
}

void CAnalysisSamplesSubEditor::OnSampleSavedAs(CFileSpec const& oldPath, CFileSpec const& newPath)
{
    // The frame-replaced event brings only the frame, so the last change of name is kept for
    // OnFrameEvent to match against it.
    if (!(oldPath == newPath))
    {
        m_LastSavedFrom = oldPath;
        m_LastSavedTo = newPath;
    }
    if (m_fMethodMode && newPath == m_pData->GetMethodFile())
        for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
            if (!m_Slots[i].m_sFileName.IsEmpty())
                m_pData->OnMethodApplied(i);
    if (IsSampleKindPath(newPath))
        return;
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        SSlot& slot = m_Slots[i];
        if (IsShownInWindow(m_pData->GetFileSpec(i)) && m_pData->GetFileSpec(i) == oldPath)
        {
            slot.m_EditorPath.Clear();
            // When the slot's file A is saved as B, B waits here until the window closes and the
            // slot then changes to B. A save onto A itself leaves nothing to take over.
            slot.m_SavedPath = oldPath == newPath ? CFileSpec() : newPath;
            RefreshSlot(i);
            if (CWnd* pMain = GetAppMainWnd())
                pMain->PostMessage(eSelectionChangedMessage);
        }
        else if (!slot.m_EditorPath.IsEmpty() && slot.m_EditorPath == oldPath)
        {
            slot.m_EditorPath.Clear();
            // Unlike the case above, the path is kept even if it has not changed: the slot does
            // not hold this document yet, so it must still be taken over when the window closes.
            slot.m_SavedPath = newPath;
        }
    }
}

// A replaced frame matters only if it shows the file last saved under another name. For other
// events the file decides: if a slot already has it, this is a save of that slot's document; if
// not, it may be a new document on its way into a slot.
void CAnalysisSamplesSubEditor::OnFrameEvent(CContainer* pFrame, int iEvent)
{
    if (iEvent == CMainFrameBase::eFrameReplacedEvent)
    {
        CFileSpec const file = FileOf(pFrame);
        if (!file.IsEmpty() && file == m_LastSavedFrom)
            OnWindowReplaced(pFrame, m_LastSavedTo);
        return;
    }
    CFileSpec const file = FileOf(pFrame);
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (!file.IsEmpty() && m_pData->GetFileSpec(i) == file)
        {
            OnDocumentSaved(pFrame);
            return;
        }
    OnNewWindowShown(pFrame);
}

void CAnalysisSamplesSubEditor::OnWindowCreated(CContainer* /*pFrame*/)
{
    // A new window can make any slot busy, so all of them are worked out again.
    Refresh();
}

void CAnalysisSamplesSubEditor::OnWindowClosed(CContainer* pFrame)
{
    // The file is read while the frame can still be asked for its document.
    CFileSpec const file = FileOf(pFrame);
    StopListening(pFrame);
    // A frame that owned its document has deleted it by now; one that did not and whose
    // document no slot holds must take it along, or it is lost.
    CCoordSubset* const pShownPart = pFrame ? pFrame->GetSubset() : nullptr;
    // This must be settled before the loop below, which can release the very sample the frame
    // shows. Asked afterwards, no slot would seem to hold it, and the frame would be made owner of
    // an object the slots had already managed.
    bool fHeld = false;
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        fHeld = fHeld || (pShownPart && m_pData->GetSample(i).get() == pShownPart);
    // The slot count stands for "none yet". Once a slot has dealt with the closed window and holds
    // a sample, the remaining slots only have their fields updated.
    std::uint32_t uHandled = static_cast<std::uint32_t>(m_Slots.size());
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        SSlot& slot = m_Slots[i];
        bool fSavedTaken = false;
        if (uHandled == m_Slots.size())
        {
            bool fHandled = false;
            // A file waiting in m_SavedPath comes first and becomes the slot's sample. Next comes
            // a new document that was closed with nothing to take over, which the slot simply
            // forgets. Last comes the slot's own file.
            if (!slot.m_SavedPath.IsEmpty())
            {
                m_pData->SetSampleFile(i, slot.m_SavedPath);
                slot.m_SavedPath.Clear();
                slot.m_EditorPath.Clear();
                RefreshSlot(i);
                fHandled = fSavedTaken = true;
            }
            else if (!slot.m_EditorPath.IsEmpty() && slot.m_EditorPath == file)
            {
                slot.m_SavedPath.Clear();
                slot.m_EditorPath.Clear();
                fHandled = true;
            }
            else if (!file.IsEmpty() && m_pData->GetFileSpec(i) == file)
            {
                // The sample is released and opened again so that the slot shows the file as the
                // window left it.
                m_pData->ReleaseSample(i);
                m_pData->OpenSample(i, file, CAnalysisSamplesData::eModeEdit, true, 0);
                if (m_fMethodMode && !m_pData->HasMethodFile())
                    if (auto pSample = m_pData->GetSample(i))
                    {
                        AdoptMethod(*pSample);
                        // Editors of the file ask this sub-editor for the method's status.
                        if (m_pHub)
                        {
                            // The old connections are dropped first, leaving this sub-editor
                            // connected under this one file.
                            m_pHub->DisconnectAll(this);
                            m_pHub->Connect(this, 0, file.GetPath(),
                                            CAnalysisSamplesData::eModeReadOnly);
                        }
                    }
                fHandled = true;
            }
            if (fHandled && m_pData->GetSample(i))
                uHandled = i;
        }
        CFileSpec const path = m_pData->GetFileSpec(i);
        CContainer* pShown = FindFrame(path);
        // The closing frame may still be listed as open, so it is not counted; otherwise the slot
        // would stay busy with a window that is about to vanish.
        bool const fShown = pShown != nullptr && pShown != pFrame;
        UpdateSlotFields(i, m_pData->GetSample(i) != nullptr, fShown);
        if (fSavedTaken && fShown)
            Listen(pShown);
    }
    if (pShownPart && !fHeld)
        pFrame->SetOwnsSubset(true);
    if (uHandled < m_Slots.size())
        if (auto pSample = m_pData->GetSample(uHandled))
            ShowSampleDetails(*pSample);
    bool fAnyShown = false;
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (CContainer* pShown = FindFrame(m_pData->GetFileSpec(i)); pShown && pShown != pFrame)
            fAnyShown = true;
    // The method may be edited again once no other window shows a slot's file. Remove All also
    // needs at least one open sample to act on.
    if (!fAnyShown && m_pData->HasMethodFile())
    {
        if (m_pEditMethod)
            m_pEditMethod->Enable(true);
        if (m_pRemoveAll && m_pData->CountOpenSamples() != 0)
            m_pRemoveAll->Enable(true);
    }
}

void CAnalysisSamplesSubEditor::OnDocumentSaved(CContainer* pFrame)
{
    CFileSpec const file = FileOf(pFrame);
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
        if (m_pData->GetFileSpec(i) == file)
        {
            RefreshSlot(i);
            return;
        }
}

void CAnalysisSamplesSubEditor::OnNewWindowShown(CContainer* pFrame)
{
    CFileSpec const file = FileOf(pFrame);
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i)
    {
        SSlot& slot = m_Slots[i];
        // The test for an empty path comes first, so that a slot with no new document does not
        // match a frame that has no file.
        if (slot.m_EditorPath.IsEmpty() || !(slot.m_EditorPath == file))
            continue;
        m_pData->SetSampleFile(i, file);
        slot.m_EditorPath.Clear();
        slot.m_SavedPath.Clear();
        RefreshSlot(i);
        // RefreshSlot has just disabled the Edit button in method mode, because the window is
        // open. This gives it back, so that the user can return to that window from the slot.
        UpdateSlotFields(i, m_pData->GetSample(i) != nullptr, true);
        if (auto pSample = m_pData->GetSample(i))
            ShowSampleDetails(*pSample);
    }
}

// Covers the saves that OnSampleSavedAs leaves out: it returns early for sample files, so a new
// document saved as *.SMP reaches m_SavedPath here, and the slot takes it when the window closes.
void CAnalysisSamplesSubEditor::OnWindowReplaced(CContainer* pOld, CFileSpec const& newFile)
{
    if (!newFile.HasExtensionOf(SamplePattern()))
        return;
    CFileSpec const old = FileOf(pOld);
    for (SSlot& slot : m_Slots)
        if (!slot.m_EditorPath.IsEmpty() && slot.m_EditorPath == old)
        {
            slot.m_SavedPath = newFile;
            slot.m_EditorPath.Clear();
        }
}
