/*
 * Holds the program's defaults: settings files, grid look, data folder and the timed service mode.
 * The full constructor finds the INI file named after the program and reads it through
 * LoadGraphDefaults; the record-only constructor reads nothing. Instance hands out the object in
 * g_pDefaults or, without one, a record-only object whose getters fall back to the program's own
 * path. Grid flags travel from the file into two arrays of four, from there to an axis through
 * ApplyGrid, and back to the file in SaveGraphDefaults. Service mode is switched by
 * ToggleServiceMode and ended by it or by CheckServiceModeTimeout.
 */
#include "defaults.h"

#include "gridaxis.h"
#include "hookregistry.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "programpath.h"
#include "winmodel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <initializer_list>

CDefaults* g_pDefaults = nullptr;

namespace
{
CDefaults::TUnitSelectionIo s_pfnLoadUnits = nullptr;
CDefaults::TUnitSelectionIo s_pfnSaveUnits = nullptr;
// The hook counts as set only when both functions are there, since loading without saving would be
// half a connection.
NHooks::CRegistration const
    s_hookUnitSelectionIo("CDefaults::SetUnitSelectionIo",
                          [] { return s_pfnLoadUnits != nullptr && s_pfnSaveUnits != nullptr; });

struct SFilePattern
{
    wchar_t const* m_pszPattern;
    std::initializer_list<short> m_types;
};

// The first entry that lists a type wins: 300 gives "*.SMP" and 725 gives "*.DEG". "*.SMP" must
// stay first, because GetDefaultSampleSpec takes its extension from entry 0.
SFilePattern const s_aPatterns[] = {
    {L"*.SMP", {300, 501, 551, 625, 700, 706, 901, 907, 1300, 1401, 1451}},
    {L"*.ANC", {302, 502, 552, 627, 701, 903, 1303, 1403, 1453}},
    {L"*.RPO", {304, 503, 554, 629, 702, 908, 1304, 1404, 1454}},
    {L"*.ADP", {320}},
    {L"*.MTH", {338, 341, 635, 900, 1420}},
    {L"*.MTP", {553, 634, 1302}},
    {L"*.SPC", {580, 581, 596, 597}},
    {L"*.PEN", {628}},
    {L"*.DEG", {725}},
    {L"*.STB", {1021}},
    {L"*.ZEZ", {1050}},
    {L"*.SAC", {1052}},
    {L"*.SRO", {1053}},
    {L"*.CUP", {1419}},
    {L"*.ZEZ-067", {1620}},
    {L"*.SAC-067", {1621}},
    {L"*.SRO-067", {1622}},
};

// "1 0 1 0" gives on, off, on, off. Only the number 1 means on, so a 2 is off. With fewer than
// four numbers, as in "1 0 1", the result is false and abFlags keeps its old contents.
bool ParseFlags(CStr const& sValue, bool (&abFlags)[4])
{
    int ai[4] = {};
    if (std::swscanf(sValue.GetStringPtr(), L"%i %i %i %i", &ai[0], &ai[1], &ai[2], &ai[3]) != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        abFlags[i] = ai[i] == 1;
    return true;
}

CStr FormatFlags(bool const (&abFlags)[4])
{
    return CStr(MakeFormat(L"%i %i %i %i") % int(abFlags[0]) % int(abFlags[1]) % int(abFlags[2]) %
                int(abFlags[3]));
}
} // namespace

CDefaults::CDefaults(SRecordOnly) {}

CDefaults::CDefaults()
{
    m_ProgramFile = GetProgramFileSpec();
    m_strProgramFolder = m_ProgramFile.GetFolder();
    m_AppSettingsFile = m_ProgramFile;
    m_AppSettingsFile.SetExtension(CStr(L"INI"));
    // Made whether or not the file exists, unlike m_pIni, which stays null without a file and so
    // tells the other methods that there is nothing to read or write.
    m_pAppIni = std::make_unique<CIniFile>(m_AppSettingsFile);
    if (m_AppSettingsFile.FileExists())
    {
        m_SettingsFile = m_AppSettingsFile;
        m_pIni = std::make_unique<CIniFile>(m_SettingsFile);
        // It may have gone meanwhile (a copy being put in place, a share that dropped).
        if (m_SettingsFile.FileExists())
        {
            LoadGraphDefaults();
            m_bValid = 1;
        }
    }
    if (!m_bValid)
        CMsgBox().Show(eMissingSettingsText);
}

CDefaults::~CDefaults()
{
    // Only the object that g_pDefaults points to clears it; destroying the record-only object must
    // not unhook the program's own.
    if (g_pDefaults == this)
        g_pDefaults = nullptr;
}

CDefaults& CDefaults::Instance()
{
    if (g_pDefaults)
        return *g_pDefaults;
    // Made on the first call that finds no g_pDefaults and kept until the program ends. Values set
    // on it do not pass to an object that g_pDefaults points to later.
    static CDefaults s_Defaults{SRecordOnly()};
    return s_Defaults;
}

CStr CDefaults::GetFilePattern(short nType)
{
    for (SFilePattern const& entry : s_aPatterns)
        if (std::find(entry.m_types.begin(), entry.m_types.end(), nType) != entry.m_types.end())
            return CStr(entry.m_pszPattern);
    // A type in no entry gets this pattern, so callers receive a usable string for every number.
    return CStr(L"*.$$$");
}

CFileSpec CDefaults::GetDefaultSampleSpec() const
{
    // A record-only object has no m_ProgramFile from its constructor, so the program's path is
    // asked for again.
    CFileSpec const program = m_ProgramFile.IsEmpty() ? GetProgramFileSpec() : m_ProgramFile;
    CFileSpec sample(program.GetFolder() + program.GetName());
    // "*.SMP" without its "*."
    sample.SetExtension(CStr(s_aPatterns[0].m_pszPattern + 2));
    return sample;
}

void CDefaults::SetUnitSelectionIo(TUnitSelectionIo pfnLoad, TUnitSelectionIo pfnSave)
{
    s_pfnLoadUnits = pfnLoad;
    s_pfnSaveUnits = pfnSave;
}

void CDefaults::LoadGraphDefaults()
{
    // The units are loaded before the test for m_pIni, so they are handled even when there is no
    // settings file to read the grid from.
    if (s_pfnLoadUnits)
        s_pfnLoadUnits(m_SettingsFile.GetPath());
    if (!m_pIni)
        return;
    CIniFile const& ini = *m_pIni;
    CStr sValue;
    ini.ReadString(CIniFile::ePrivate, CStr(L"GridHorz"), sValue, 128, CStr());
    bool fNewForm = ParseFlags(sValue, m_abGridHorz);
    ini.ReadString(CIniFile::ePrivate, CStr(L"GridVert"), sValue, 128, CStr());
    if (!ParseFlags(sValue, m_abGridVert))
        fNewForm = false;
    ini.ReadString(CIniFile::ePrivate, CStr(L"GridLineStyle"), sValue, 128, CStr());
    int iMajor = 0;
    int iMinor = 0;
    bool const fStyles = std::swscanf(sValue.GetStringPtr(), L"%i %i", &iMajor, &iMinor) == 2;
    if (fStyles)
    {
        m_eMajorGridStyle = static_cast<EGridStyle>(iMajor);
        m_eMinorGridStyle = static_cast<EGridStyle>(iMinor);
    }
    // The older keys apply when any of the three newer ones does not parse. Both flag arrays are
    // cleared first because one may have been filled already: with GridHorz "1 1 1 1" and no
    // GridVert, the ones are dropped and GridMode decides for both directions.
    if (!fStyles || !fNewForm)
    {
        std::fill(std::begin(m_abGridHorz), std::end(m_abGridHorz), false);
        std::fill(std::begin(m_abGridVert), std::end(m_abGridVert), false);
        int iMode = 0;
        ini.ReadInt(CIniFile::ePrivate, CStr(L"GridMode"), iMode, 3);
        // GridMode 1 means vertical, 2 horizontal and 3 both. Elements 0 and 2 are the major lines
        // for the two axis modes, so the older form turns on no minor lines.
        if (iMode == 1 || iMode == 3)
            m_abGridVert[0] = m_abGridVert[2] = true;
        if (iMode == 2 || iMode == 3)
            m_abGridHorz[0] = m_abGridHorz[2] = true;
        // A style pair that parses is kept: only the flags lack their newer form.
        if (!fStyles)
        {
            int iStyle = 0;
            ini.ReadInt(CIniFile::ePrivate, CStr(L"GridStyle"), iStyle, 1);
            m_eMajorGridStyle = m_eMinorGridStyle = iStyle ? eGridStyleDotted : eGridStyleSolid;
        }
    }
    int i = 0;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"FillHist"), i, 0);
    m_bFillHist = i != 0;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"VeltosCompatable"), i, 0);
    m_bVeltosCompatible = i != 0;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"StartServiceMode"), i, 0);
    m_bServiceMode = i != 0 ? 1 : 0;
}

// Writes the newer keys, so the next load parses them and no longer consults GridMode or
// GridStyle. VeltosCompatable and StartServiceMode are read but not written here.
void CDefaults::SaveGraphDefaults()
{
    if (s_pfnSaveUnits)
        s_pfnSaveUnits(m_SettingsFile.GetPath());
    if (!m_pIni)
        return;
    CIniFile const& ini = *m_pIni;
    ini.WriteInt(CIniFile::ePrivate, CStr(L"FillHist"), m_bFillHist ? 1 : 0);
    ini.WriteString(CIniFile::ePrivate, CStr(L"GridHorz"), FormatFlags(m_abGridHorz));
    ini.WriteString(CIniFile::ePrivate, CStr(L"GridVert"), FormatFlags(m_abGridVert));
    ini.WriteString(CIniFile::ePrivate, CStr(L"GridLineStyle"),
                    CStr(MakeFormat(L"%i %i") % int(m_eMajorGridStyle) % int(m_eMinorGridStyle)));
}

void CDefaults::ApplyGrid(IGridAxis& axis, bool const (&abFlags)[4]) const
{
    // The style is tested only for zero, so any other number read from the file draws dotted.
    std::uint8_t const nMajor =
        m_eMajorGridStyle ? IGridAxis::s_nGridDotted : IGridAxis::s_nGridSolid;
    std::uint8_t const nMinor =
        m_eMinorGridStyle ? IGridAxis::s_nGridDotted : IGridAxis::s_nGridSolid;
    // Each array holds two pairs of major and minor: the first for a set mode flag, the second for
    // a clear one. With "1 0 0 1" a set flag shows major lines only, a clear one minor lines only.
    std::size_t const i = axis.GetModeFlag() ? 0 : 2;
    axis.SetMajorGrid(abFlags[i] ? nMajor : IGridAxis::s_nGridNone);
    axis.SetMinorGrid(abFlags[i + 1] ? nMinor : IGridAxis::s_nGridNone);
}

void CDefaults::ApplyHorzGrid(IGridAxis& axis) const
{
    ApplyGrid(axis, m_abGridHorz);
}

void CDefaults::ApplyVertGrid(IGridAxis& axis) const
{
    // This kind of axis gets both grids switched off explicitly, so lines set earlier do not
    // remain.
    if (axis.GetAxisKind() == IGridAxis::eKindNoVertGrid)
    {
        axis.SetMajorGrid(IGridAxis::s_nGridNone);
        axis.SetMinorGrid(IGridAxis::s_nGridNone);
        return;
    }
    ApplyGrid(axis, m_abGridVert);
}

TTime64 CDefaults::Now() const
{
    return m_pfnClock ? m_pfnClock() : static_cast<TTime64>(std::time(nullptr));
}

int CDefaults::ToggleServiceMode()
{
    if (m_bServiceMode)
    {
        EndServiceMode();
        return 1;
    }
    int iStartOn = 0;
    if (m_pIni)
        m_pIni->ReadInt(CIniFile::ePrivate, CStr(L"StartServiceMode"), iStartOn, 0);
    // A nonzero StartServiceMode grants access without asking, because AskServiceAccess is then
    // not evaluated.
    bool const fOn = iStartOn != 0 || AskServiceAccess();
    if (!fOn)
    {
        ClearOptionKey(eOptionServiceMode);
        return 1;
    }
    m_bServiceMode = 1;
    // A timer that could not be started is recorded as 0, which tells EndServiceMode that there is
    // none to stop.
    if (CWnd* pMain = GetMainWindow())
        m_uServiceTimer =
            pMain->GetModel().SetTimer(pMain->GetHandle(), eServiceTimerId, eServiceTimerMs)
                ? std::uint32_t{eServiceTimerId}
                : 0;
    SetOptionKey(eOptionServiceMode);
    m_tServiceStart = Now();
    return 1;
}

void CDefaults::CheckServiceModeTimeout()
{
    TTime64 const tElapsed = Now() - m_tServiceStart;
    // A clock set back gives no time limit at all rather than ending service mode early.
    if (m_bServiceMode && (tElapsed < 0 || tElapsed < s_tServiceLimit))
        return;
    // Also reached when service mode is already off, which stops a timer that is still running.
    EndServiceMode();
}

void CDefaults::EndServiceMode()
{
    m_bServiceMode = 0;
    ClearOptionKey(eOptionServiceMode);
    // The identifier is set to 0 afterwards, so a second call does not stop the timer again.
    if (m_uServiceTimer != 0)
        if (CWnd* pMain = GetMainWindow())
            pMain->GetModel().KillTimer(pMain->GetHandle(), m_uServiceTimer);
    m_uServiceTimer = 0;
}

CStr CDefaults::GetDataFolder() const
{
    if (!m_sDataFolder.IsEmpty())
        return m_sDataFolder;
    return GetProgramFileSpec().GetFolder();
}

// A file set by SetApplicationIniFile comes first, then the one the full constructor derived, and
// last the program's path with INI, which serves a record-only object.
CFileSpec CDefaults::GetApplicationIniFile() const
{
    if (!m_ApplicationIni.IsEmpty())
        return m_ApplicationIni;
    if (!m_AppSettingsFile.IsEmpty())
        return m_AppSettingsFile;
    CFileSpec ini = GetProgramFileSpec();
    ini.SetExtension(CStr(L"INI"));
    return ini;
}

CFileSpec CDefaults::GetInstrumentIniFile() const
{
    return m_InstrumentIni.IsEmpty() ? GetApplicationIniFile() : m_InstrumentIni;
}

void CDefaults::SetDataFolder(CStr const& sFolder)
{
    m_sDataFolder = sFolder;
    // An empty folder must be left alone: it has no last character, and GetDataFolder takes it as
    // a request for the program's folder. Otherwise "data" becomes "data/", while a folder that
    // ends in either slash is unchanged.
    if (!m_sDataFolder.IsEmpty())
    {
        wchar_t const cLast = m_sDataFolder.GetAt(m_sDataFolder.GetLength() - 1);
        if (cLast != L'/' && cLast != L'\\')
            m_sDataFolder.Append(L'/');
    }
}

void CDefaults::SetApplicationIniFile(CFileSpec const& file)
{
    m_ApplicationIni = file;
}

void CDefaults::SetInstrumentIniFile(CFileSpec const& file)
{
    m_InstrumentIni = file;
}

CStr CDefaults::GetDefaultImageName() const
{
    return m_sDefaultImageName.IsEmpty() ? GetProgramFileSpec().GetName() : m_sDefaultImageName;
}

void CDefaults::SetDefaultImageName(CStr const& sName)
{
    m_sDefaultImageName = sName;
}
