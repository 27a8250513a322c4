#include "fuzz_desktop.h"
#include "fuzzcorpus.h"

#include "dynamictable.h"
#include "fileattr.h"
#include "inifile.h"
#include "instlogfile.h"
#include "logger.h"
#include "programpath.h"
#include "quietlogui.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
void PutFile(std::string const& sPath, std::string const& bytes)
{
    std::ofstream(sPath, std::ios::binary | std::ios::trunc) << bytes;
}

CFileSpec Spec(std::string const& sPath)
{
    return CFileSpec(CStr(std::wstring(sPath.begin(), sPath.end())));
}

void IniTrial(std::string const& bytes)
{
    std::string const sPath = FuzzTrialFolder() + "trial.INI";
    PutFile(sPath, bytes);
    CIniFile const ini(Spec(sPath));
    int i = 0;
    ini.ReadInt(CIniFile::ePublic, CStr(L"Units"), i, 7);
    CStr s;
    ini.ReadString(CIniFile::ePrivate, CStr(L"LastFile"), s, 260, CStr(L"none"));
    ini.ReadString(CStr(L"odd]section"), CStr(L"k=ey"), s, 3, CStr());
    // What a damaged file holds never keeps a value from being stored.
    if (ini.WriteString(CIniFile::ePublic, CStr(L"Fuzz"), CStr(L"stored value")))
    {
        ini.ReadString(CIniFile::ePublic, CStr(L"Fuzz"), s, 260, CStr());
        if (s != CStr(L"stored value"))
            std::abort();
    }
    std::filesystem::remove(sPath);
}

void AppLogTrial(std::string const& bytes)
{
    std::string const sPath = FuzzTrialFolder() + "4175.LOG";
    PutFile(sPath, bytes);
    auto pOld = CLogger::SetInstance(std::make_shared<CLogger>());
    SetProgramFileSpec(Spec(FuzzTrialFolder() + "4175"));
    CLogger::Instance().SetLogUIFactory([](CFileSpec const& log, CFileSpec const&)
                                        { return std::make_unique<CQuietLogUI>(log); });
    if (CLogger::Instance().Open())
    {
        CLogger::Instance().Write(CStr(L"first\nsecond line"));
        CLogger::Instance().Write(CStr(L"third"));
    }
    CLogger::SetInstance(pOld);
    SetProgramFileSpec(CFileSpec());
    std::filesystem::remove(sPath);
}

void InstLogTrial(std::string const& bytes)
{
    std::string again;
    std::size_t nEntries = 0;
    std::size_t const uiEnd =
        ReadStoredLogEntries(bytes,
                             [&](SStoredLogEntry&& e)
                             {
                                 AppendStoredLogEntry(again, e.m_sText, e.m_nCategory, e.m_Time);
                                 ++nEntries;
                             });
    if (uiEnd > bytes.size())
        std::abort();
    std::size_t nAgain = 0;
    if (ReadStoredLogEntries(again, [&](SStoredLogEntry&&) { ++nAgain; }) != again.size() ||
        nAgain != nEntries)
        std::abort();
}

void CStrTrial(std::string const& bytes)
{
    std::istringstream is(bytes);
    CStr s;
    s.Read(is);
    if (!is)
        return;
    std::ostringstream os;
    s.Write(os);
    std::istringstream again(os.str());
    CStr t;
    t.Read(again);
    if (t != s || static_cast<int>(os.str().size()) != s.GetStoredSize())
        std::abort();
}

void DateTimeTrial(std::string const& bytes)
{
    std::istringstream is(bytes);
    SDateTime t{0};
    t.Read(is);
    std::ostringstream os;
    t.Write(os);
    if (os.str().size() != SDateTime::eStoredSize)
        std::abort();
}

template <class T> void ReadAndWriteBack(T& value, std::string const& bytes)
{
    std::istringstream is(bytes);
    if (!value.Read(is))
        return;
    std::ostringstream os;
    value.Write(os);
    if (os.str().size() != value.GetSize())
        std::abort();
    T again;
    std::istringstream is2(os.str());
    if (!again.Read(is2))
        std::abort();
}

void TableTrial(std::string const& bytes)
{
    TDynamicTable<std::int32_t> table;
    ReadAndWriteBack(table, bytes);
}

void AttributesTrial(std::string const& bytes)
{
    CFAttrGroup group;
    ReadAndWriteBack(group, bytes);
    CFAttrGroup legacy;
    std::istringstream is(bytes);
    legacy.ReadLegacyWideBlock(is);
    legacy.GetSize();
}

[[maybe_unused]] bool const s_fRegistered =
    TDesktopFuzzTrials::Register(0, IniTrial) && TDesktopFuzzTrials::Register(1, AppLogTrial) &&
    TDesktopFuzzTrials::Register(2, InstLogTrial) && TDesktopFuzzTrials::Register(3, CStrTrial) &&
    TDesktopFuzzTrials::Register(4, DateTimeTrial) && TDesktopFuzzTrials::Register(5, TableTrial) &&
    TDesktopFuzzTrials::Register(6, AttributesTrial);
} // namespace
