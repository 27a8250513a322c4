/*
 * Fills the slots of an analysis with sample documents. A chosen path passes a duplicate check and
 * a check of its cached status, then its document is either created from the file or borrowed from
 * the editor window that shows it. ChooseSampleFiles leads through AssignChosenFiles,
 * SetSampleFile and OpenSample to SetSample, which stores the document and its path. ReadBody
 * restores paths only; RefreshAll or OpenSlot opens their documents afterwards. ReleaseSample
 * finds a document's window by the slot's path, so documents are let go before paths are cleared
 * or replaced.
 */
#include "analysissamplesdata.h"

#include "container.h"
#include "coordsubset.h"
#include "filemanager.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "samplebase.h"
#include "sampleidcontrol.h"
#include "subsetoptions.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint8_t kubInnerVersion = 1;
// Document types that OpenSample picks when the application name cached for a file belongs to one
// of them; files with another name get the type of this selection.
constexpr std::uint16_t kuwOlderFamilyA = 501;
constexpr std::uint16_t kuwOlderFamilyB = 300;

CStr SamplePattern()
{
    return CStr(L"*.SMP");
}

CStr MethodPattern()
{
    return CStr(L"*.MTH");
}

// Null when there is no main frame, when the path is empty or when no window has the file open, so
// callers test the result only once.
CContainer* FindFrame(CFileSpec const& path)
{
    CMainFrameBase* pMain = GetMainFrame();
    return pMain && !path.IsEmpty() ? pMain->FindOpenDocument(path) : nullptr;
}

// Null when the file subsystem is absent or when the data registered for the type is not a sample
// document.
CSampleBase* DefaultDocumentOf(std::uint16_t uwType)
{
    return g_pFileSubsystem ? dynamic_cast<CSampleBase*>(g_pFileSubsystem->GetTypeData(uwType))
                            : nullptr;
}

void Warn(unsigned int uiText, CStr const& sInserted)
{
    CMsgBox().Show(CStr(FormatFromStringId(uiText) % sInserted.Text()));
}

// A slot may hold the very document an editor window shows. When the slot lets go, the
// window that still shows it takes it back instead of losing it under its feet.
std::shared_ptr<CSampleBase> Share(CSampleBase* pSample)
{
    // The deleter runs when the last holder lets go. It compares addresses only, then either gives
    // the document to the window found or deletes it, never both. A document wrapped here must
    // therefore have no other owner.
    return std::shared_ptr<CSampleBase>(pSample,
                                        [](CSampleBase* p)
                                        {
                                            if (CMainFrameBase* pMain = GetMainFrame())
                                                for (CContainer* pFrame :
                                                     pMain->GetDocumentFrames())
                                                    if (pFrame->GetSubset() == p)
                                                    {
                                                        pFrame->SetOwnsSubset(true);
                                                        return;
                                                    }
                                            delete p;
                                        });
}

bool IsShownIn(CContainer* pFrame, CSampleBase const* pSample)
{
    return pFrame && pSample && pFrame->GetSubset() == pSample;
}
} // namespace

// The slot count is fixed here: each per-slot vector gets ulSlots entries and none is resized
// later, which keeps the pointers given out by GetUnitValueRef valid for the life of the object.
CAnalysisSamplesData::CAnalysisSamplesData(std::uint16_t uwDocType, std::uint32_t ulSlots,
                                           std::uint32_t ulRunMask, std::uint32_t ulSelectMask)
    : m_ulRunMask(ulRunMask), m_ulSelectMask(ulSelectMask), m_ulSlots(ulSlots), m_Paths(ulSlots),
      m_Samples(ulSlots), m_PromptValues(ulSlots), m_RunStates(ulSlots), m_Assigned(ulSlots),
      m_Values1(ulSlots), m_Values2(ulSlots), m_uwDocType(uwDocType), m_fSingle(ulSlots == 1)
{
    ResetSlots();
    MakeMethodFile();
}

CAnalysisSamplesData::~CAnalysisSamplesData()
{
    // Done while the paths still exist, so that ReleaseSample can find the windows and have them
    // read their documents again; destroying the vectors alone would skip that step.
    ReleaseAll();
    if (m_MethodFile.IsComplete())
        m_MethodFile.RemoveFile();
}

void CAnalysisSamplesData::ResetSlots()
{
    // Must come before the loop, because ReleaseSample looks up the window by the path that the
    // loop clears.
    ReleaseAll();
    for (std::uint32_t i = 0; i < m_ulSlots; ++i)
    {
        m_Paths[i].Clear();
        m_Samples[i].reset();
        m_PromptValues[i] = 0;
        m_RunStates[i] = 0;
        m_Assigned[i] = false;
        m_Values1[i] = 0;
        m_Values2[i] = 0;
    }
    m_uwReady = 0;
}

void CAnalysisSamplesData::MakeMethodFile()
{
    // A name no file occupies: the method mode saves its method there later.
    CFileSpec temp;
    if (temp.CreateTempFile(CStr(), CStr()))
    {
        // CreateTempFile leaves a real file behind and only its unique name is wanted. The file is
        // removed before the extension changes, since afterwards the path names a different file.
        temp.RemoveFile();
        temp.SetExtension(CFileSpec(MethodPattern()).GetExtension());
    }
    m_MethodFile = temp;
}

void CAnalysisSamplesData::Clear()
{
    ResetSlots();
    // A method file made for the earlier selection goes with it.
    if (m_MethodFile.IsComplete())
        m_MethodFile.RemoveFile();
    MakeMethodFile();
}

std::uint32_t CAnalysisSamplesData::GetSize()
{
    // The fixed part of the stored image: the outer version byte, the inner version byte and the
    // two bytes of the ready flag.
    std::uint32_t ulSize = 4;
    for (CFileSpec& path : m_Paths)
        ulSize += path.GetSize();
    return ulSize;
}

std::int16_t CAnalysisSamplesData::ReadBody(std::istream& is)
{
    std::uint8_t ub = 0;
    std::uint16_t uwReady = 0;
    if (!is.read(reinterpret_cast<char*>(&ub), 1) || ub != kubInnerVersion)
        return 0;
    unsigned char aReady[2] = {};
    if (!is.read(reinterpret_cast<char*>(aReady), 2))
        return 0;
    // The flag is stored low byte first whatever the host's byte order: bytes 1 and 0 give 1,
    // bytes 0 and 1 give 256.
    uwReady = static_cast<std::uint16_t>(aReady[0] | (aReady[1] << 8));
    // The paths are read into a local vector first, so a stream that ends early returns 0 with the
    // slots and the ready flag unchanged.
    std::vector<CFileSpec> paths(m_ulSlots);
    for (CFileSpec& path : paths)
        if (!path.Read(is))
            return 0;
    ReleaseAll();
    m_uwReady = uwReady;
    for (std::uint32_t i = 0; i < m_ulSlots; ++i)
    {
        m_Samples[i].reset();
        // One unusable path does not fail the load: the user is told, that slot becomes empty and
        // the others keep their paths.
        if (!paths[i].IsEmpty() && !paths[i].IsComplete())
        {
            CMsgBox().Post(CStr(FormatFromStringId(eTextIncompletePath) %
                                paths[i].GetCompactText(eCompactPathChars).Text()));
            paths[i].Clear();
        }
        m_Paths[i] = paths[i];
    }
    return 1;
}

std::int16_t CAnalysisSamplesData::WriteBody(std::ostream& os)
{
    // The same three bytes that ReadBody expects, followed by one path per slot; empty slots are
    // written too, because the reader takes exactly m_ulSlots paths.
    unsigned char const aHead[3] = {kubInnerVersion, static_cast<unsigned char>(m_uwReady & 0xFF),
                                    static_cast<unsigned char>(m_uwReady >> 8)};
    if (!os.write(reinterpret_cast<char const*>(aHead), 3))
        return 0;
    for (CFileSpec& path : m_Paths)
        if (!path.Write(os))
            return 0;
    return 1;
}

// The gate of the per-slot methods. Besides the upper bound, a single-slot selection accepts only
// the selected index.
bool CAnalysisSamplesData::IsValidSlot(std::uint32_t i) const
{
    return i < m_ulSlots && (!m_fSingle || i == m_ulSelected);
}

CFileSpec CAnalysisSamplesData::GetFileSpec(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_Paths[i] : CFileSpec();
}

std::shared_ptr<CSampleBase> CAnalysisSamplesData::GetSample(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_Samples[i] : nullptr;
}

CContainer* CAnalysisSamplesData::FindOpenWindow(std::uint32_t i) const
{
    return IsValidSlot(i) ? FindFrame(m_Paths[i]) : nullptr;
}

std::uint16_t CAnalysisSamplesData::GetUnitState(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_RunStates[i] : 0;
}

void CAnalysisSamplesData::SetUnitState(std::uint32_t i, std::uint16_t uw)
{
    if (IsValidSlot(i))
        m_RunStates[i] = uw;
}

bool CAnalysisSamplesData::HasUnitValue(std::uint32_t i) const
{
    return IsValidSlot(i) && m_PromptValues[i] != 0;
}

void CAnalysisSamplesData::SetUnitValue(std::uint32_t i, std::uint16_t uw)
{
    if (IsValidSlot(i))
        m_PromptValues[i] = uw;
}

std::uint16_t* CAnalysisSamplesData::GetUnitValueRef(std::uint32_t i)
{
    static std::uint16_t s_uwZero = 0;
    // An invalid slot gets a shared dummy. It is zeroed on each call, so a value written through
    // an earlier pointer does not show up for the next caller.
    s_uwZero = 0;
    return IsValidSlot(i) ? &m_PromptValues[i] : &s_uwZero;
}

bool CAnalysisSamplesData::IsAssigned(std::uint32_t i) const
{
    return IsValidSlot(i) && m_Assigned[i];
}

void CAnalysisSamplesData::ClearAssigned(std::uint32_t i)
{
    if (IsValidSlot(i))
        m_Assigned[i] = false;
}

std::uint32_t CAnalysisSamplesData::ReadCachedStatus(CFileSpec const& path)
{
    CFileManager* pManager = GetDocumentFileManager();
    CStr const sStatus = pManager ? pManager->GetCachedAttribute(path, 3) : CStr();
    if (sStatus.IsEmpty())
        return CSampleBase::eStatusNotAnalysed;
    // Base 0 lets the text choose its notation: "8" and "0x8" both give 8. Text that is not a
    // number gives 0, which matches no mask, so SetSampleFile refuses the file.
    return static_cast<std::uint32_t>(std::wcstoul(sStatus.Text().c_str(), nullptr, 0));
}

bool CAnalysisSamplesData::CanAssignFile(std::uint32_t i, CFileSpec const& path)
{
    // Slot i itself is skipped, so choosing the file it already holds is allowed.
    for (std::uint32_t j = 0; j < m_ulSlots; ++j)
        if (j != i && !m_Paths[j].IsEmpty() && m_Paths[j] == path)
        {
            Warn(eTextAlreadyAssigned, path.GetFileName());
            return false;
        }
    return true;
}

bool CAnalysisSamplesData::SetSampleFile(std::uint32_t i, CFileSpec const& path)
{
    if (!IsValidSlot(i) || !CanAssignFile(i, path))
        return false;
    // One common bit is enough. With a mask of 9, a file without cached status counts as 8 and
    // passes, while status 2 is refused. The check precedes the release, so a refusal keeps the
    // slot's former sample.
    if ((ReadCachedStatus(path) & m_ulSelectMask) == 0)
    {
        Warn(eTextStatusRefused, path.GetPath());
        return false;
    }
    // OpenSample does nothing for a slot that still holds a document, and the release needs the
    // old path, so this comes before both following steps.
    ReleaseSample(i);
    m_Paths[i] = path;
    OpenSample(i, path, eModeEdit, false, 0);
    CSampleBase* pSample = m_Samples[i].get();
    if (!pSample)
    {
        // A refused file leaves the slot empty rather than naming a file it does not hold.
        m_Paths[i].Clear();
        return false;
    }
    pSample->ApplySequenceId(CStr());
    pSample->Save(CFileSpec());
    m_Assigned[i] = true;
    return true;
}

void CAnalysisSamplesData::SetSample(std::uint32_t i, std::shared_ptr<CSampleBase> pSample)
{
    if (!IsValidSlot(i))
        return;
    // The first document to arrive sets the flag to 1. A document whose status has a bit of
    // m_ulRunMask then drops it to 0, and further documents do not raise it again while any slot
    // is filled.
    if (CountOpenSamples() == 0)
        m_uwReady = 1;
    m_Samples[i] = std::move(pSample);
    if (CSampleBase* p = m_Samples[i].get())
    {
        if ((p->GetStatus() & m_ulRunMask) != 0)
            m_uwReady = 0;
        // The path follows the document, not the caller: a null document empties the path as well.
        m_Paths[i] = p->GetFileSpec();
    }
    else
        m_Paths[i].Clear();
    if (CountOpenSamples() == 0)
        m_uwReady = 0;
}

void CAnalysisSamplesData::OpenSample(std::uint32_t i, CFileSpec const& path, int iMode,
                                      bool fOnlyExisting, std::uint16_t uwDocType)
{
    if (!m_sHandler.IsEmpty())
        SelectSubsetOptions(m_sHandler);
    // A filled slot is left alone, which lets RefreshAll run repeatedly and open only what is
    // absent. The refusals below also return without touching the slot's path.
    if (!IsValidSlot(i) || m_Samples[i] || path.IsEmpty())
        return;
    if (!path.FolderExists())
    {
        Warn(eTextFolderMissing, path.GetPath());
        return;
    }
    CFileManager* pManager = GetDocumentFileManager();
    if (pManager && pManager->IsFileOpen(path))
    {
        Warn(eTextOpenElsewhere, path.GetFileName());
        return;
    }
    // Only the read-only mode accepts a file that cannot be written.
    if (iMode != eModeReadOnly && !path.IsWritable())
    {
        Warn(eTextNotWritable, path.GetPath());
        return;
    }
    // A document not yet analysed is shared with its window, so both work on the same object. With
    // any other status the slot gets its own document, created from the file below.
    if (CContainer* pFrame = FindFrame(path))
        if (auto* pShown = dynamic_cast<CSampleBase*>(pFrame->GetSubset());
            pShown && pShown->GetStatus() == CSampleBase::eStatusNotAnalysed)
        {
            // The window gives up ownership before the pointer is wrapped; otherwise the window
            // and the slot would both own the document.
            pFrame->SetOwnsSubset(false);
            SetSample(i, Share(pShown));
            return;
        }
    CSampleBase* pSample = nullptr;
    if (!fOnlyExisting || path.IsComplete())
    {
        // The caller's type wins, then a match on the cached application name, then the type of
        // this selection. With uwDocType 0 and a name of the first older family the result is 501.
        std::uint16_t uwType = uwDocType;
        if (uwType == 0 && pManager)
        {
            CStr const sApplication = pManager->GetCachedAttribute(path, 0);
            if (pManager->HasApplicationName(static_cast<std::int16_t>(kuwOlderFamilyA),
                                             sApplication))
                uwType = kuwOlderFamilyA;
            else if (pManager->HasApplicationName(static_cast<std::int16_t>(kuwOlderFamilyB),
                                                  sApplication))
                uwType = kuwOlderFamilyB;
        }
        if (uwType == 0)
            uwType = m_uwDocType;
        CCoordSubset* pPart = CreateDocumentForType(uwType, path, iMode, 0);
        pSample = dynamic_cast<CSampleBase*>(pPart);
        // The factory may deliver a document that is not a sample; it has no owner yet, so it is
        // deleted here.
        if (!pSample)
            delete pPart;
        else if (!path.IsComplete())
            pSample->ResetMethodToDefault();
    }
    if (!pSample || !pSample->IsLoaded())
    {
        CMsgBox().Post(CStr(FormatFromStringId(eTextNotOpened) % path.GetFileName().Text()));
        delete pSample;
        pSample = nullptr;
    }
    // Also called after a failure: the null document makes SetSample clear the path, so the slot
    // stops naming a file that could not be opened.
    SetSample(i, pSample ? Share(pSample) : nullptr);
}

void CAnalysisSamplesData::OpenSlot(std::uint32_t i, int iMode, bool fOnlyExisting,
                                    std::uint16_t uwDocType)
{
    if (IsValidSlot(i))
        OpenSample(i, CFileSpec(m_Paths[i]), iMode, fOnlyExisting, uwDocType);
}

void CAnalysisSamplesData::ReleaseSample(std::uint32_t i)
{
    if (!IsValidSlot(i) || !m_Samples[i])
        return;
    // Kept as a plain address for the comparisons after the reset, when the document may already
    // be deleted.
    CSampleBase* pSample = m_Samples[i].get();
    CContainer* pFrame = FindFrame(m_Paths[i]);
    bool const fShown = IsShownIn(pFrame, pSample);
    // The window gets the document back through the shared pointer's deleter once nobody
    // else holds it; only unchanged edits are read again, so that nothing typed is lost.
    m_Samples[i].reset();
    // The lookup is repeated because pSample may be used only if the window still shows it, which
    // proves that the deleter did not destroy it.
    if (fShown && FindFrame(m_Paths[i]) == pFrame && pFrame->GetSubset() == pSample &&
        !pFrame->IsModified())
    {
        pSample->Reload(nullptr);
        pFrame->RefreshAll();
    }
}

void CAnalysisSamplesData::ReleaseAll()
{
    // The paths stay in place, so RefreshAll can open the same selection again.
    for (std::uint32_t i = 0; i < m_ulSlots; ++i)
        if (m_Samples[i])
            ReleaseSample(i);
}

void CAnalysisSamplesData::OpenInEditor(std::uint32_t i)
{
    CSampleBase* pSample = IsValidSlot(i) ? m_Samples[i].get() : nullptr;
    if (!pSample)
        return;
    if (CContainer* pFrame = pSample->OpenEditor())
        pFrame->SetOwnsSubset(false); // the slot keeps it; the window gets it when the slot lets go
}

std::uint16_t CAnalysisSamplesData::RefreshAll(int iMode)
{
    // Existing files only: a slot whose path is incomplete gets no new document but the message
    // that it was not opened, and loses its path.
    for (std::uint32_t i = 0; i < m_ulSlots; ++i)
        OpenSample(i, CFileSpec(m_Paths[i]), iMode, true, 0);
    // Here the flag depends only on whether any slot holds a document, replacing what SetSample
    // worked out from the statuses.
    m_uwReady = CountOpenSamples() != 0 ? 1 : 0;
    return m_uwReady;
}

bool CAnalysisSamplesData::CanCloseWindowOf(CFileSpec const& path)
{
    // A file without a window counts as closed. Otherwise the window itself decides and may
    // refuse.
    CContainer* pFrame = FindFrame(path);
    return !pFrame || pFrame->Close(true);
}

bool CAnalysisSamplesData::CloseOpenWindows()
{
    // Windows closed before a refusal stay closed.
    for (std::uint32_t i = 0; i < m_ulSlots; ++i)
        if (!m_Paths[i].IsEmpty() && !CanCloseWindowOf(m_Paths[i]))
            return false;
    return true;
}

std::uint32_t CAnalysisSamplesData::CountOpenSamples() const
{
    std::uint32_t n = 0;
    for (auto const& p : m_Samples)
        if (p)
            ++n;
    return n;
}

void CAnalysisSamplesData::SetSecondTextOfAll(CStr const& sText)
{
    // Opens the documents of slots that so far have only a path, so that the loop reaches them
    // too.
    RefreshAll(eModeEdit);
    for (auto const& p : m_Samples)
    {
        if (!p)
            continue;
        if (p->GetStatus() == CSampleBase::eStatusAnalysed)
            break;
        p->SetSecondText(sText);
        p->Save(CFileSpec());
    }
}

bool CAnalysisSamplesData::ChooseSampleFiles(std::uint32_t f, bool fSeveral)
{
    SFileSelectParams params = GetFileSelectParams(1);
    params.LoadTitle(eTextChooseTitle);
    params.SetPattern(SamplePattern());
    params.SetMultiSelect(AllowsSeveral(f, fSeveral));
    params.SetMustExist(true);
    // Builds the name offered for a new sample: pattern, then folder, then the default name for
    // the document type. AssignChosenFiles later compares the choice with it.
    CFileSpec proposed(SamplePattern());
    proposed.SetFolder(CurrentSampleFolder());
    CSampleBase::SetDefaultFileName(proposed, m_uwDocType);
    CFileSelector selector(params, proposed.GetPath(), nullptr, m_ulSelectMask, CStr(), nullptr);
    // A filter names a file type, not a document type.
    selector.AddTypeFilter(CFileTypeData().FindByExtension(SamplePattern()).m_lType);
    for (CStr const& sType : m_TypeNames)
        selector.AddAllowedApplication(sType);
    if (!selector.Run() || selector.IsCancelledChoice())
        return false;
    std::vector<CFileSpec> chosen;
    // The list is used only for a multiple choice that returned entries; otherwise the single
    // selected path is taken.
    if (params.m_fMultiSelect && !selector.GetSelectedPaths().empty())
        for (CStr const& s : selector.GetSelectedPaths())
            chosen.emplace_back(s);
    else
        chosen.emplace_back(selector.GetSelectedPath());
    return AssignChosenFiles(f, chosen, proposed);
}

bool CAnalysisSamplesData::AssignChosenFiles(std::uint32_t f, std::vector<CFileSpec> const& files,
                                             CFileSpec const& proposed)
{
    // Checked before anything is assigned, so too long a choice changes no slot: with 4 slots, 3
    // files from slot 2 on need 5 and are refused.
    if (f + files.size() > m_ulSlots)
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextTooManyFiles) % m_ulSlots));
        return false;
    }
    std::uint32_t i = f;
    for (CFileSpec const& file : files)
    {
        // The slot advances even when its file is refused, so files keep their positions: if the
        // second of three is refused, the others still land in slots f and f + 2.
        std::uint32_t const uSlot = i++;
        if (!CanCloseWindowOf(file) || !SetSampleFile(uSlot, file))
            continue;
        // The user accepted the proposed name, so the default document moves on to its next file
        // name and the new sample receives the selection's method, if one has been saved.
        if (!proposed.IsEmpty() && file == proposed)
        {
            if (CSampleBase* pDefault = DefaultDocumentOf(m_uwDocType))
                pDefault->NextFileName(true, pDefault->GetSampleIdControl().m_sFileNameTemplate);
            if (HasMethodFile() && m_Samples[uSlot])
                m_Samples[uSlot]->ApplyMethod(m_MethodFile, false);
        }
    }
    return true;
}
