/*
 * Holds what is known of one unit: settings from its section of the instrument ini file, file
 * paths built from its serial, and its busy, operating and state flags. The constructor loads the
 * settings once, and SetSerialAndReload loads them again for a given serial, because the file
 * names depend on it. Changes go out over two lists of raw pointers, one for listeners and one for
 * observers of the unit state. CInstConfigData and CInstConfigNotify objects share ownership of
 * the configuration and take themselves off their list when destroyed.
 */
#include "instconfigbase.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "formdialog.h"
#include "instlog.h"
#include "msgbox.h"
#include "safefilename.h"
#include "zmenu.h"

#include <algorithm>
#include <ctime>
#include <cwchar>

namespace
{
// "%d %d %d": red, green, blue, each cut to 8 bits; the numbers after the first one that
// cannot be read keep the default's.
std::uint32_t ParseColor(CStr const& sText, std::uint32_t uDefault)
{
    // Red lands in the lowest byte: "255 128 0" gives 0x0080FF. With the default 0xFFFFFF the text
    // "10 x" gives 0xFFFF0A, as only red could be read.
    std::uint32_t uColor = uDefault;
    wchar_t const* p = sText.GetStringPtr();
    for (int iShift = 0; iShift < 24; iShift += 8)
    {
        wchar_t* pEnd = nullptr;
        long long const ll = std::wcstoll(p, &pEnd, 10);
        // wcstoll leaves the end pointer at the start when it finds no number, which also covers
        // the end of the text.
        if (pEnd == p)
            break;
        p = pEnd;
        // The byte is cleared before the new one is put in, or the default's bits would show
        // through. A value of 300 is cut to 44.
        uColor =
            (uColor & ~(0xFFu << iShift)) | ((static_cast<std::uint32_t>(ll) & 0xFFu) << iShift);
    }
    return uColor;
}

zMenu* FindMainMenu()
{
    CWnd* pMain = GetAppMainWnd();
    // The menu is looked up afresh on each call, and the result is null without a main window or
    // when its menu is of another class.
    return pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle())) : nullptr;
}

template <class T> void AddOnce(std::vector<T*>& list, T* p)
{
    // Since no pointer is listed twice, a listener gets one call per event however often it was
    // added.
    if (p && std::find(list.begin(), list.end(), p) == list.end())
        list.push_back(p);
}

template <class T> void RemoveFrom(std::vector<T*>& list, T* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

// On a copy, skipping those that left meanwhile: a listener may go in its own call.
template <class T, class F> void ForEachIn(std::vector<T*> const& list, F fn)
{
    // Adding or removing in fn would invalidate iterators into the list itself. An entry added
    // during the round gets its first call in the next one.
    std::vector<T*> const snapshot = list;
    for (T* p : snapshot)
        if (std::find(list.begin(), list.end(), p) != list.end())
            fn(p);
}
} // namespace

CInstConfigBase::CInstConfigBase(std::uint16_t nUnit, int iIdBase)
    : m_nUnit(nUnit), m_iIdBase(iIdBase), m_sApplicationName(::GetApplicationName())
{
    LoadSettings(CStr(), CStr(L"Unit %d"));
    // A base of 0 means that the configuration has no menu command; m_pMenu then stays as it is
    // and nothing is bound.
    if (m_iIdBase != 0)
    {
        m_pMenu = FindMainMenu();
        if (m_pMenu)
        {
            auto const uId = static_cast<std::uint32_t>(GetIdBase() + eConfigCommandOffset);
            m_pMenu->AddCommandHandler(this, &CInstConfigBase::OnConfigurationCommand, uId);
        }
    }
}

CInstConfigBase::~CInstConfigBase()
{
    // Only from the menu it was bound on, and only while that menu is still the main one.
    if (m_pMenu && FindMainMenu() == m_pMenu)
        m_pMenu->RemoveOwnerHandlers(this, eEventCommand);
}

int CInstConfigBase::OnConfigurationCommand(zEvent*)
{
    ShowConfiguration();
    return 1;
}

// The order matters: the section name is needed to read the serial, and the serial to build the
// file names. A reload reads port, token and colours again, but keeps a serial and a model that
// are already set.
void CInstConfigBase::LoadSettings(CStr const& sHardwareSubfolder, CStr const& sSectionFormat)
{
    // The flag is set directly, so loading does not call OnBusyChanged as ClearBusy would.
    m_nBusy = 0;
    // The diagnostic unit does not read the ini file here; its port, token and colours stay as
    // they were.
    if (m_nUnit == eDiagnosticUnit)
    {
        m_sSerial = L"service";
        m_sSectionName = L"Diagnostic Unit";
    }
    else
    {
        m_sSectionName = MakeFormat(sSectionFormat) % m_nUnit;
        CIniFile const ini = GetUnitIni();
        auto read = [&](wchar_t const* pszKey, CStr& sOut, wchar_t const* pszDefault)
        { ini.ReadString(m_sSectionName, CStr(pszKey), sOut, eMaxSettingChars + 1, pszDefault); };
        // The instrument's own serial, when the start-up has one, wins over the file's.
        if (m_sSerial.IsEmpty())
            read(L"Serial", m_sSerial, L"");
        if (m_sModel.IsEmpty())
            read(L"Model", m_sModel, L"");
        read(L"Port", m_sPort, L"");
        read(L"XAPIToken", m_sApiToken, L"");
        CStr sColor;
        read(L"BackColor", sColor, L"255 255 255");
        // A missing key is covered by the default text above, an unreadable number by the default
        // colour passed here.
        m_uBackColor = ParseColor(sColor, 0xFFFFFF);
        read(L"ForeColor", sColor, L"0 0 0");
        m_uForeColor = ParseColor(sColor, 0);
    }

    // Trailing separators must go because the name serves twice, as folder and as image name:
    // "abc/" gives the folder "abc/" and the image "abc.BIN".
    CStr sSubfolder = sHardwareSubfolder;
    while (!sSubfolder.IsEmpty() && (sSubfolder.GetAt(sSubfolder.GetLength() - 1) == L'/' ||
                                     sSubfolder.GetAt(sSubfolder.GetLength() - 1) == L'\\'))
        sSubfolder.Delete(sSubfolder.GetLength() - 1);
    // Nothing is put between the two parts, so the data folder has to end with a separator.
    CStr sFolder = CDefaults::Instance().GetDataFolder();
    sFolder.Append(sSubfolder.IsEmpty() ? CStr(L"Hardware") : sSubfolder);
    sFolder.Append(L'/');
    CStr const sSerial = MakeSafeFileName(m_sSerial);
    auto inFolder = [&](CStr const& sFileName)
    {
        CFileSpec file;
        file.SetPath(sFolder + MakeSafeFileName(sFileName));
        return file;
    };
    CStr const sImage =
        sSubfolder.IsEmpty() ? CDefaults::Instance().GetDefaultImageName() : sSubfolder;
    m_ImageFile = inFolder(sImage + L".BIN");
    m_SstFile = inFolder(sSerial + L".sst");
    m_CfgFile = inFolder(sSerial + L".cfg");
    m_SchedDiagFile = inFolder(L"scheddiagtests" + sSerial + L".dat");
    m_ProbDiagFile = inFolder(L"probdiag" + sSerial + L".dat");
    m_CalFile = inFolder(L"cal" + sSerial + L".dat");
}

CIniFile CInstConfigBase::GetUnitIni() const
{
    return CIniFile(CDefaults::Instance().GetInstrumentIniFile());
}

CStr CInstConfigBase::GetTitle() const
{
    std::uint16_t const nShown = m_nUnit == eDiagnosticUnit ? 0 : m_nUnit;
    return FormatFromStringId(eTitleText) % nShown % m_sSerial;
}

CFileSpec CInstConfigBase::GetSstFile() const
{
    return m_SstFile;
}

CFileSpec CInstConfigBase::GetInfoFile() const
{
    // This path is put together on each call from the current serial, while the files above are
    // fixed when the settings are loaded.
    CFileSpec file;
    file.SetPath(GetHardwareFolder() +
                 MakeSafeFileName(L"info" + MakeSafeFileName(m_sSerial) + L".dat"));
    return file;
}

CStr CInstConfigBase::GetDataFolder() const
{
    return CDefaults::Instance().GetDataFolder();
}

int CInstConfigBase::GetIdBase() const
{
    // Unit 1 gets the base itself and unit 3 the base plus two steps, which keeps the command ids
    // of the units apart.
    return m_iIdBase + eUnitIdStep * (static_cast<int>(m_nUnit) - 1);
}

bool CInstConfigBase::IsDemoSerial() const
{
    if (m_sSerial.GetLength() < 3)
        return false;
    wchar_t const* const pszDemo = L"DEM";
    for (int i = 0; i < 3; ++i)
    {
        wchar_t const c = m_sSerial.GetAt(i);
        // Either case is accepted letter by letter: for E the second comparison is with 69 - 65 +
        // 97 = 101, which is e. So "dEm12" counts as a demo serial.
        if (c != pszDemo[i] && c != pszDemo[i] - L'A' + L'a')
            return false;
    }
    return true;
}

void CInstConfigBase::SetVersions(CStr const& sVersion1, CStr const& sVersion2)
{
    m_sVersion1 = sVersion1;
    m_sVersion2 = sVersion2;
}

void CInstConfigBase::SetSerialAndReload(CStr const& sSerial, CStr const& sHardwareSubfolder,
                                         CStr const& sSectionFormat)
{
    // The serial has to be set before loading, which builds the file names from it. An empty one
    // lets the ini file's serial be taken instead, except for the diagnostic unit.
    m_sSerial = sSerial;
    LoadSettings(sHardwareSubfolder, sSectionFormat);
}

void CInstConfigBase::ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault,
                                  CIniFile const* pIni, bool fKeepEmpty) const
{
    CIniFile const ini = pIni ? *pIni : GetUnitIni();
    ini.ReadString(m_sSectionName, sKey, sOut, eMaxSettingChars + 1, sDefault);
    // A key that is present but has no value also gets the default, unless the caller wants to
    // tell the two apart with fKeepEmpty.
    if (sOut.IsEmpty() && !fKeepEmpty)
        sOut = sDefault;
}

void CInstConfigBase::ReadSettingInt(CStr const& sKey, std::uint16_t& nOut, std::uint16_t nDefault,
                                     CIniFile const* pIni) const
{
    CIniFile const ini = pIni ? *pIni : GetUnitIni();
    int iValue = 0;
    ini.ReadInt(m_sSectionName, sKey, iValue, nDefault);
    // Only the low 16 bits are kept: a stored 65537 is returned as 1.
    nOut = static_cast<std::uint16_t>(iValue);
}

void CInstConfigBase::WriteSetting(CStr const& sKey, CStr const& sValue) const
{
    GetUnitIni().WriteString(m_sSectionName, sKey, sValue);
}

void CInstConfigBase::WriteSettingInt(CStr const& sKey, int iValue) const
{
    GetUnitIni().WriteInt(m_sSectionName, sKey, iValue);
}

void CInstConfigBase::SetSessionID(std::uint32_t uId)
{
    CStr sStored;
    ReadSetting(CStr(L"SessionID"), sStored, CStr(L"0"));
    // A text that is no number counts as 0; a stored -1 is the id 4294967295.
    long long const llStored = std::wcstoll(sStored.GetStringPtr(), nullptr, 10);
    // The comparison must come before the write below, which replaces the stored id. With no id
    // stored yet, 0 is compared, so any other id counts as changed.
    m_fSessionChanged = static_cast<std::uint32_t>(llStored) != uId;
    WriteSetting(CStr(L"SessionID"), CStr(MakeFormat(L"%u") % uId));
}

void CInstConfigBase::SetBusy()
{
    // The flag is set before the calls, so a listener that asks the configuration sees the new
    // state. Unlike ClearBusy, a repeated call notifies again.
    m_nBusy = 1;
    ForEachIn(m_listeners, [](CInstConfigData* p) { p->OnBusyChanged(true); });
}

void CInstConfigBase::ClearBusy()
{
    if (m_nBusy == 0)
        return;
    m_nBusy = 0;
    ForEachIn(m_listeners, [](CInstConfigData* p) { p->OnBusyChanged(false); });
}

void CInstConfigBase::SetOperating(bool fOperating)
{
    m_nOperating = fOperating ? 1 : 0;
    ForEachIn(m_listeners, [fOperating](CInstConfigData* p) { p->OnOperatingChanged(fOperating); });
}

void CInstConfigBase::SetUnitState(std::uint8_t nState)
{
    // Only the state observers hear of this; the listeners are on the other list.
    m_nUnitState = nState;
    ForEachIn(m_stateObservers, [nState](CInstConfigNotify* p) { p->OnUnitStateChanged(nState); });
}

void CInstConfigBase::AddListener(CInstConfigData* pListener)
{
    AddOnce(m_listeners, pListener);
}

void CInstConfigBase::RemoveListener(CInstConfigData* pListener)
{
    RemoveFrom(m_listeners, pListener);
}

void CInstConfigBase::AddStateObserver(CInstConfigNotify* pObserver)
{
    AddOnce(m_stateObservers, pObserver);
}

void CInstConfigBase::RemoveStateObserver(CInstConfigNotify* pObserver)
{
    RemoveFrom(m_stateObservers, pObserver);
}

void CInstConfigBase::NotifyConfigDialog(CVXFormDialog* pDialog)
{
    ForEachIn(m_listeners, [pDialog](CInstConfigData* p) { p->OnConfigDialog(pDialog); });
}

void CInstConfigBase::NotifyConfigDialogOK()
{
    ForEachIn(m_listeners, [](CInstConfigData* p) { p->OnConfigDialogOK(); });
}

void CInstConfigBase::NotifyConfigDialogCancel()
{
    ForEachIn(m_listeners, [](CInstConfigData* p) { p->OnConfigDialogCancel(); });
}

CInstConfigData::CInstConfigData(std::shared_ptr<CInstConfigBase> pConfig)
    : m_pConfig(std::move(pConfig))
{
}

CInstConfigData::~CInstConfigData()
{
    // The shared pointer is a member and is released after this body, so the configuration still
    // exists here even if this was its last user.
    if (m_nAttached != 0 && m_pConfig)
        m_pConfig->RemoveListener(this);
}

void CInstConfigData::Attach()
{
    if (!m_pConfig)
        return;
    // A second call is harmless, as AddListener does not list a pointer twice.
    m_nAttached = 1;
    m_pConfig->AddListener(this);
}

CInstConfigNotify::CInstConfigNotify(std::shared_ptr<CInstConfigBase> pConfig)
    : m_pConfig(std::move(pConfig))
{
    // An observer is listed from construction on, whereas a CInstConfigData hears nothing until
    // Attach is called.
    if (m_pConfig)
        m_pConfig->AddStateObserver(this);
}

CInstConfigNotify::~CInstConfigNotify()
{
    if (m_pConfig)
        m_pConfig->RemoveStateObserver(this);
}

void CInstConfigBase::WarnIfUncalibrated(CInstLog* pLog, bool fCalibrationValid) const
{
    // A demo unit is not warned about, whatever its calibration. Otherwise the message is posted
    // even without a log.
    if (IsDemoSerial() || fCalibrationValid)
        return;
    CMsgBox().Post(CStr(FormatFromStringId(eUncalibratedText) % GetTitle()));
    if (pLog)
        pLog->AddMessageEntry(SDateTime(), CStr(static_cast<unsigned int>(eUncalibratedLogText)),
                              false);
}
