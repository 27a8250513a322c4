/*
 * Keeps five user texts in a file part and packs them, with chosen samples and the unit's own
 * files, into one ZIP archive. The dialog's edit fields point straight at the record's strings, so
 * committing the fields carries the screen into the record. The create button commits, collects
 * the unit's paths with PackageUnitOf and calls CreateProblemPackage, which asks for the target,
 * lists entry names with their source files and hands the list to WriteArchive. The sources must
 * exist until WriteArchive returns. The path chooser is one function pointer shared by the whole
 * program.
 */
#include "probdiag.h"

#include "buttonfield.h"
#include "defaults.h"
#include "editfield.h"
#include "fileselector.h"
#include "fileselectorinfo.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "formatter.h"
#include "instconfigbase.h"
#include "instlog.h"
#include "instlogfile.h"
#include "instrumentsystembase.h"
#include "listboxfield.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "safefilename.h"
#include "subsetfile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <zip.h>

namespace fs = std::filesystem;

namespace
{
constexpr int s_iPackageKind = 17;
constexpr int s_iSampleKind = 1;
constexpr int s_iMultipleSelectMode = 3;
constexpr int s_iSampleFileType = 1;
constexpr unsigned int eAllDocumentsText = 1330;
constexpr int s_iMaxTextLength = 4000;
// Where each user text is edited, in the order of the texts.
constexpr std::array<int, CProblemDiagnosticData::eUserTexts> s_aiTextIds = {2500, 2503, 2501, 2502,
                                                                             2506};

CFileSpec ChoosePackagePath(CStr const& sFolder, CStr const& sProposed)
{
    return ChooseFileInFolder(true, eProblemDiagnosticsText, CStr(L"*.zip"), sFolder, sProposed);
}

// Never null, since SetPackagePathChooser turns null into the default; CreateProblemPackage
// therefore calls it without a test.
TPackagePathChooser g_pfnChooser = &ChoosePackagePath;

// The samples the user marks in the sample folder.
std::vector<CFileSpec> ChooseSamples(CWnd* pParent)
{
    std::vector<CFileSpec> files;
    // Without the selector info for samples the result is empty, which OnAdd treats just like a
    // cancelled selection.
    if (!g_pFileSubsystem || !g_pFileSubsystem->HasSelectorInfo(s_iSampleKind))
        return files;
    CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(s_iSampleKind);
    SFileSelectParams params = GetFileSelectParams(s_iMultipleSelectMode);
    params.LoadTitle(eAddSamplesTitleText);
    params.SetPattern(CStr(L"*.SMP"));
    params.SetMultiSelect(true);
    params.SetMustExist(true);
    CFileSpec start;
    start.SetFolder(info.GetSpec().GetFolder());
    start.SetFileName(CStr(L"*.SMP"));
    CFileSelector selector(params, start.GetPath(), &info, 0, CStr(), pParent);
    selector.SetTypeFilters({s_iSampleFileType}, CStr(eAllDocumentsText));
    if (!selector.Run())
        return files;
    std::vector<CStr> paths = selector.GetSelectedPaths();
    // When the selector lists no marked paths but has a chosen one, that path becomes a list of
    // one.
    if (paths.empty() && !selector.GetChosenPath().IsEmpty())
        paths.push_back(selector.GetChosenPath());
    for (CStr const& sPath : paths)
        files.emplace_back(sPath);
    return files;
}

CStr SingleLineEnds(CStr s)
{
    s.ReplaceRepeatedly(CStr(L"\r\n"), CStr(L"\n"));
    return s;
}

// Appends low byte first whatever the byte order of the machine. A wchar_t above 0xFFFF becomes a
// surrogate pair: for U+1F600 the rest is 0xF600, which gives 0xD83D and 0xDE00, so the bytes 3D
// D8 00 DE.
void AppendUtf16(std::string& s, CStr const& sText)
{
    auto const put = [&s](std::uint32_t u)
    {
        s.push_back(static_cast<char>(u & 0xFF));
        s.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (wchar_t c : sText.Text())
    {
        auto const ul = static_cast<std::uint32_t>(c);
        if (ul > 0xFFFF)
        {
            put(0xD800 + ((ul - 0x10000) >> 10));
            put(0xDC00 + ((ul - 0x10000) & 0x3FF));
        }
        else
            put(ul);
    }
}

// A folder only this user reaches, made for one package and removed with everything in it
// whatever happened.
class CPrivateFolder
{
public:
    CPrivateFolder()
    {
        // The error_code form keeps a missing temporary folder from throwing; /tmp is used then.
        std::error_code ec;
        fs::path const base = fs::temp_directory_path(ec);
        std::string sTemplate = ((ec ? fs::path("/tmp") : base) / "probdiag-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the writable buffer of the string. On
        // failure the path stays empty, which is what callers test, and errno is kept before
        // another call can change it.
        if (::mkdtemp(sTemplate.data()))
            m_path = sTemplate;
        else
            m_iError = errno;
    }
    ~CPrivateFolder()
    {
        // The error_code form again: a removal that fails must not throw out of a destructor.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    CPrivateFolder(CPrivateFolder const&) = delete;
    CPrivateFolder& operator=(CPrivateFolder const&) = delete;

    fs::path const& GetPath() const { return m_path; }
    int GetError() const { return m_iError; }

private:
    fs::path m_path;
    int m_iError = 0;
};

// libzip refuses a second entry of a name: the next takes " (2)", " (3)" before its extension.
std::string FreeEntryName(std::set<std::string>& taken, std::string const& sName)
{
    // The number is put on the original name and not on the last try: a third "A.SMP" becomes "A
    // (3).SMP", not "A (2) (3).SMP". The name returned is already entered in the set, so a call
    // also reserves it.
    fs::path const name(sName);
    std::string s = sName;
    for (int n = 2; !taken.insert(s).second; ++n)
        s = name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string();
    return s;
}

struct SEntry
{
    std::string m_sName;
    std::string m_sSource;
};

bool AddEntries(zip_t* pArchive, std::vector<SEntry> const& entries)
{
    for (SEntry const& entry : entries)
    {
        // This notes the path and the range, here from offset 0 to the end of the file; the
        // content is read in zip_close.
        zip_source_t* pSource = zip_source_file(pArchive, entry.m_sSource.c_str(), 0, 0);
        if (!pSource)
            return false;
        zip_int64_t const iIndex =
            zip_file_add(pArchive, entry.m_sName.c_str(), pSource, ZIP_FL_ENC_UTF_8);
        // A successful zip_file_add takes over the source. After a failure it still belongs to
        // this function and has to be freed here.
        if (iIndex < 0)
        {
            zip_source_free(pSource);
            return false;
        }
        zip_set_file_compression(pArchive, static_cast<zip_uint64_t>(iIndex), ZIP_CM_DEFLATE, 0);
    }
    return true;
}

// The errno behind a libzip error, or 0 when the error is none of the system's. Callers take 0 as
// the sign to use their own fallback.
int SystemError(zip_error_t* pError)
{
    return pError && zip_error_system_type(pError) == ZIP_ET_SYS ? zip_error_code_system(pError)
                                                                 : 0;
}

// The archive at the path, or a file error and none.
bool WriteArchive(CFileSpec const& archive, std::vector<SEntry> const& entries)
{
    // zip_open reports through an integer because there is no archive object to ask when it fails.
    // ZIP_TRUNCATE ignores the entries of a file already at the path, so the new archive replaces
    // it instead of growing it.
    int iOpenError = 0;
    zip_t* pArchive =
        zip_open(archive.GetNativePath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &iOpenError);
    if (!pArchive)
    {
        // Saved first, as the calls below may change errno. zip_error_init_with_code itself also
        // picks up errno for system errors, so no other library call belongs between zip_open and
        // it.
        int const iErrno = errno;
        zip_error_t error;
        zip_error_init_with_code(&error, iOpenError);
        int const iError = SystemError(&error);
        zip_error_fini(&error);
        CMsgBox::ShowFileError(iError != 0 ? iError : iErrno, archive);
        return false;
    }
    // A successful zip_close frees the archive. When adding or closing fails it stays open, so the
    // error can still be read from it.
    if (!AddEntries(pArchive, entries) || zip_close(pArchive) != 0)
    {
        int const iError = SystemError(zip_get_error(pArchive));
        // Must come after the error is read, since it frees the archive and the error with it. It
        // drops all changes without writing.
        zip_discard(pArchive);
        CMsgBox::ShowFileError(iError != 0 ? iError : EIO, archive);
        return false;
    }
    return true;
}

// Drops the folders, so the archive is flat and two files from different folders can clash;
// FreeEntryName settles that.
std::string EntryNameOf(CFileSpec const& file)
{
    return fs::path(file.GetNativePath()).filename().string();
}

// False for an empty path, a folder, a missing file or one whose state can't be read; none of
// these throws.
bool IsFile(CFileSpec const& file)
{
    std::error_code ec;
    return !file.IsEmpty() && fs::is_regular_file(file.GetNativePath(), ec);
}
} // namespace

// ---- the stored texts ----

CProblemDiagnosticData::CProblemDiagnosticData(CFileManager* pHub, CFileSpec const& path)
    : CCoordSubset(pHub, path, eModeEdit, 1)
{
    Clear();
    CSubsetFile* pRoot = GetRootFile();
    bool fRead = false;
    // A file that already holds the part is read. One without it takes the branch that writes the
    // empty texts, and without a root file neither runs, so fRead stays false.
    if (pRoot && pRoot->GetSegmentIds().count(eType) != 0)
    {
        Connect();
        fRead = Reload(pRoot) != 0;
    }
    else if (pRoot)
    {
        // A unit's first start: the file gets the empty texts now.
        Connect();
        fRead = SaveToFile();
    }
    if (!fRead)
    {
        // A read that broke off may have filled some of the texts; the record starts empty rather
        // than half read.
        Clear();
        CMsgBox().PostUnique(CStr(FormatFromStringId(eUnreadableText) % path.GetPath().Text()));
    }
}

CProblemDiagnosticData::CProblemDiagnosticData(CFileManager* pHub) : CCoordSubset(pHub)
{
    Clear();
}

void CProblemDiagnosticData::Clear()
{
    for (CStr& s : m_asUserText)
        s.Clear();
}

std::uint32_t CProblemDiagnosticData::GetSize()
{
    // Must agree with what WriteBody puts out: a field added there has to be counted here too.
    std::uint32_t ul = 1;
    for (CStr const& s : m_asUserText)
        ul += static_cast<std::uint32_t>(s.GetStoredSize());
    return ul;
}

std::int16_t CProblemDiagnosticData::ReadBody(std::istream& is)
{
    // The order of the array is the stored order, so moving a text would mix up existing files.
    // The stream is tested once after the loop, because a failed state persists; on 0 the texts
    // may be partly filled.
    for (CStr& s : m_asUserText)
        s.Read(is);
    return is ? 1 : 0;
}

std::int16_t CProblemDiagnosticData::WriteBody(std::ostream& os)
{
    for (CStr const& s : m_asUserText)
        s.Write(os);
    return os ? 1 : 0;
}

bool CProblemDiagnosticData::ReloadFromFile()
{
    return Reload(GetRootFile()) != 0;
}

bool CProblemDiagnosticData::SaveToFile()
{
    // The commit runs just when Save succeeded, and true needs both.
    return Save(CFileSpec()) != 0 && CommitIfWritable() != 0;
}

bool CProblemDiagnosticData::Edit(CInstrumentSystemBase& system)
{
    // The dialog works on this record itself, not on a copy. Writing to the file is left to
    // SaveToFile.
    CProblemDiagnosticDlg dialog(*this, system);
    return dialog.RunModal();
}

std::unique_ptr<CUnitProblemDiagnostics>
MakeProblemDiagnostics(std::shared_ptr<CInstConfigBase> const& pConfig)
{
    if (!pConfig)
        return nullptr;
    return std::make_unique<CProblemDiagnosticData>(GetDocumentFileManager(),
                                                    pConfig->GetProbDiagFile());
}

// ---- the package ----

SPackageUnit PackageUnitOf(CInstrumentSystemBase& system)
{
    // Paths the unit can't supply stay empty, and IsFile later leaves them out of the package.
    SPackageUnit unit;
    unit.m_ini = CDefaults::Instance().GetApplicationIniFile();
    if (auto const& pConfig = system.GetConfig())
    {
        unit.m_sSerial = pConfig->GetSerial();
        unit.m_info = pConfig->GetInfoFile();
        unit.m_cal = pConfig->GetCalFile();
    }
    // The log's own file: its pattern names it as a case-blind system would.
    if (auto const& pLog = system.GetInstLog(); pLog && pLog->GetConfig())
        if (auto const pData = pLog->GetConfig()->GetData().lock())
            if (auto const* pFile = dynamic_cast<CInstLogFile const*>(pData.get()))
                unit.m_log = pFile->GetLogFile();
    // Holds the system by reference, so the returned structure must not outlive it.
    unit.m_fnWriteInfo = [&system] { system.WriteInfoFile(); };
    return unit;
}

CStr ProposedPackageName(CStr const& sSerial, std::tm const& date)
{
    // tm_year counts from 1900 and tm_mon from 0: the values 100 and 0 become year 2000 and month
    // 1.
    CStr const sName(FormatFromStringId(eArchiveNameText) % sSerial.Text() % (date.tm_year + 1900) %
                     (date.tm_mon + 1) % date.tm_mday);
    return MakeSafeFileName(sName + L".zip");
}

std::string BuildUserInformation(std::array<CStr, CProblemDiagnosticData::eUserTexts> const& asText,
                                 CStr const& sFreeText)
{
    std::string s;
    AppendUtf16(s, CStr(L"\xFEFF"));
    // Runs one step past the array on purpose: steps 0 to 4 take the stored texts and step 5 the
    // free text, whose heading is 2909 + 5 = 2914. A sixth stored text would need a further
    // heading id.
    for (std::size_t i = 0; i <= asText.size(); ++i)
    {
        CStr const& sText = i < asText.size() ? asText[i] : sFreeText;
        AppendUtf16(s, CStr(static_cast<unsigned int>(eUserInfoFirstText + i)));
        AppendUtf16(s, SingleLineEnds(sText));
        AppendUtf16(s, CStr(L"\n"));
    }
    return s;
}

TPackagePathChooser SetPackagePathChooser(TPackagePathChooser pfn)
{
    // The old chooser is returned so that a caller can put it back; null restores the program's
    // own.
    TPackagePathChooser const pfnOld = g_pfnChooser;
    g_pfnChooser = pfn ? pfn : &ChoosePackagePath;
    return pfnOld;
}

bool CreateProblemPackage(std::array<CStr, CProblemDiagnosticData::eUserTexts> const& asText,
                          CStr const& sFreeText, std::vector<CFileSpec> const& chosen,
                          SPackageUnit const& unit)
{
    std::time_t const t = std::time(nullptr);
    std::tm date{};
    localtime_r(&t, &date);
    // An empty folder goes to the chooser when the file subsystem or its entry for packages is
    // missing.
    CStr const sFolder =
        g_pFileSubsystem && g_pFileSubsystem->HasSelectorInfo(s_iPackageKind)
            ? g_pFileSubsystem->GetSelectorInfo(s_iPackageKind).GetSpec().GetFolder()
            : CStr();
    CFileSpec const archive = g_pfnChooser(sFolder, ProposedPackageName(unit.m_sSerial, date));
    if (archive.IsEmpty())
        return false;

    // Made after the path is chosen, so a cancel creates nothing. It must live to the end of the
    // function: its destructor removes the sources that WriteArchive reads.
    CPrivateFolder folder;
    if (folder.GetPath().empty())
    {
        CMsgBox::ShowFileError(folder.GetError(), archive);
        return false;
    }
    std::set<std::string> taken;
    std::vector<SEntry> entries;
    // The inner block closes the stream before the archive reads the file. The explicit flush
    // brings a full disk to light here, where it can be reported, and not in the stream's
    // destructor, which would swallow it.
    std::string const sUserInfo = (folder.GetPath() / "UserInformation.TXT").string();
    {
        std::ofstream os(sUserInfo, std::ios::binary | std::ios::trunc);
        std::string const sText = BuildUserInformation(asText, sFreeText);
        if (!os.write(sText.data(), static_cast<std::streamsize>(sText.size())) || !os.flush())
        {
            CMsgBox::ShowFileError(EIO, archive);
            return false;
        }
    }
    // Entered first, so it keeps its plain name; a chosen file called the same becomes
    // "UserInformation (2).TXT".
    entries.push_back({FreeEntryName(taken, "UserInformation.TXT"), sUserInfo});
    // Files that don't exist are passed over without a message. Those added are read from their
    // own place when the archive closes.
    auto const add = [&](CFileSpec const& file)
    {
        if (IsFile(file))
            entries.push_back({FreeEntryName(taken, EntryNameOf(file)), file.GetNativePath()});
    };
    for (CFileSpec const& file : chosen)
        add(file);
    add(unit.m_ini);
    // Has to run before the next line: a unit that has no information file yet would otherwise
    // fail the IsFile test and the file would be left out.
    if (unit.m_fnWriteInfo)
        unit.m_fnWriteInfo();
    add(unit.m_info);
    add(unit.m_log);
    // The unit rewrites its calibration file while it runs: the archive takes a copy.
    if (IsFile(unit.m_cal))
    {
        // The entry is listed after a successful copy; if copying fails, the package is written
        // without the calibration file.
        fs::path const copy = folder.GetPath() / EntryNameOf(unit.m_cal);
        std::error_code ec;
        if (fs::copy_file(unit.m_cal.GetNativePath(), copy, ec))
            entries.push_back({FreeEntryName(taken, EntryNameOf(unit.m_cal)), copy.string()});
    }
    return WriteArchive(archive, entries);
}

// ---- the dialog ----

CProblemDiagnosticDlg::CProblemDiagnosticDlg(CProblemDiagnosticData& data,
                                             CInstrumentSystemBase& system)
    : CVXFormDialog(GetMainFrame() ? GetMainFrame()->GetSafeWnd() : nullptr, eTemplateId),
      m_data(data), m_system(system)
{
    // Index i ties the control in s_aiTextIds to the text in m_asUserText, so both orders must
    // match. Index 1, control 2503, is the multi-line one.
    for (std::size_t i = 0; i < s_aiTextIds.size(); ++i)
    {
        // The problem may take several lines.
        unsigned int const uClass = i == 1 ? unsigned(eCharMultiline) : unsigned(eCharPrintable);
        auto* pField =
            new CVXTextEditField(s_aiTextIds[i], &m_data.m_asUserText[i], s_iMaxTextLength,
                                 uClass | CVXEditField::eOptEmptyAllowed, 0, 0);
        AddField(pField);
        m_texts.push_back(pField);
    }
    // Bound to a member of the dialog and not to the record, so this text goes into the package
    // but is not stored for next time.
    auto* pFree =
        new CVXTextEditField(eFreeTextId, &m_sFreeText, s_iMaxTextLength,
                             unsigned(eCharMultiline) | CVXEditField::eOptEmptyAllowed, 0, 0);
    AddField(pFree);
    m_texts.push_back(pFree);
    m_pList = new CVXListBoxField(eFilesId);
    m_pList->AddHandler(this, &CProblemDiagnosticDlg::OnSelChange, eEventSelChange, eFilesId);
    AddField(m_pList);
    // Add and Create don't need their pointers kept, since UpdateButtons switches just the two
    // remove buttons.
    auto const button = [this](int iId, int (CProblemDiagnosticDlg::*pfn)(zEvent*))
    {
        auto* pButton = new CVXButtonField(iId);
        pButton->AddHandler(this, pfn, eEventClick, static_cast<std::uint32_t>(iId));
        AddField(pButton);
        return pButton;
    };
    button(eAddId, &CProblemDiagnosticDlg::OnAdd);
    m_pRemove = button(eRemoveId, &CProblemDiagnosticDlg::OnRemove);
    m_pRemoveAll = button(eRemoveAllId, &CProblemDiagnosticDlg::OnRemoveAll);
    button(eCreateId, &CProblemDiagnosticDlg::OnCreate);
}

bool CProblemDiagnosticDlg::OnInitDialog()
{
    CVXFormDialog::OnInitDialog();
    FillList(0);
    return true;
}

// Rows match m_files by index, followed by one blank row that stands for the end of the list. With
// three files the rows are 0 to 3, and a request for row 5 is clamped to 3, the blank one.
void CProblemDiagnosticDlg::FillList(int iSelect)
{
    m_pList->ResetContent();
    for (CFileSpec const& file : m_files)
        m_pList->AddString(file.GetPath());
    m_pList->AddString(CStr());
    m_pList->SetSelection(std::clamp(iSelect, 0, static_cast<int>(m_files.size())), true);
    UpdateButtons();
}

void CProblemDiagnosticDlg::UpdateButtons()
{
    // Negative means no selection; an index equal to the file count is the blank row. Both buttons
    // are off in either case.
    int const i = m_pList->GetCurSel();
    bool const fFile = i >= 0 && i < static_cast<int>(m_files.size());
    m_pRemove->Enable(fFile);
    m_pRemoveAll->Enable(fFile);
}

int CProblemDiagnosticDlg::OnSelChange(zEvent*)
{
    UpdateButtons();
    return 1;
}

int CProblemDiagnosticDlg::OnAdd(zEvent*)
{
    std::vector<CFileSpec> const added = ChooseSamples(GetSafeWnd());
    if (added.empty())
        return 1;
    // With no selection or the blank row chosen, the files go to the end.
    int const iSelected = m_pList->GetCurSel();
    auto const uiAt =
        static_cast<std::size_t>(iSelected >= 0 && iSelected < static_cast<int>(m_files.size())
                                     ? iSelected
                                     : static_cast<int>(m_files.size()));
    // Each goes before the selected entry: the last chosen stands first.
    for (CFileSpec const& file : added)
        m_files.insert(m_files.begin() + static_cast<std::ptrdiff_t>(uiAt), file);
    // Selects the entry that was selected before: with A and B listed and B marked, adding C then
    // D gives A, D, C, B and row 1 + 2 = 3, again B. After adding at the end it is the blank row.
    FillList(static_cast<int>(uiAt + added.size()));
    return 1;
}

int CProblemDiagnosticDlg::OnRemove(zEvent*)
{
    int const i = m_pList->GetCurSel();
    if (i < 0 || i >= static_cast<int>(m_files.size()))
        return 1;
    m_files.erase(m_files.begin() + i);
    // The same index now holds the file that followed, or the blank row if the last file was
    // removed.
    FillList(i);
    return 1;
}

int CProblemDiagnosticDlg::OnRemoveAll(zEvent*)
{
    if (m_files.empty())
        return 1;
    m_files.clear();
    FillList(0);
    return 1;
}

int CProblemDiagnosticDlg::OnCreate(zEvent*)
{
    // The package takes what the fields show now.
    for (CVXTextEditField* pField : m_texts)
        pField->Commit();
    // The result is not needed: a failure has shown its own message, and the dialog stays open
    // after a cancel too. The five texts have reached the record by now even if no package is
    // written.
    CreateProblemPackage(m_data.m_asUserText, m_sFreeText, m_files, PackageUnitOf(m_system));
    return 1;
}
