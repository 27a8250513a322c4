#include "restrictedmodes.h"

#include "bootcontrol.h"
#include "controller.h"
#include "directory.h"
#include "filereplace.h"
#include "messagequeue.h"
#include "setupoptions.h"
#include "timer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double cdPollSeconds = 0.2;

bool Accepted(int iKey)
{
    return iKey == eKeyEnter || iKey == eKeyDone;
}

std::string Trimmed(std::string const& s)
{
    std::size_t const nFirst = s.find_first_not_of(' ');
    if (nFirst == std::string::npos)
        return std::string();
    return s.substr(nFirst, s.find_last_not_of(' ') - nFirst + 1);
}

// A file name of one folder: never a path or a folder's own names.
bool IsPlainName(std::string const& s)
{
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
           s.find('\0') == std::string::npos;
}

// What a serial number may not hold: it names files.
constexpr std::string_view csvSerialRefused = "/. \"\\";

// A 4-character text field starting at the given text; the text typed, trimmed, on Enter or
// Done, nothing otherwise.
int EditSerial(CControllerConsole& console, std::string const& sPrompt, std::string const& sOld,
               std::string& sNew)
{
    TFormattedValue<std::string> value(sOld, SValueFormat{4, 0, '-'});
    int const iKey = console.Edit(sPrompt, &value, false, csvSerialRefused);
    if (Accepted(iKey))
        sNew = Trimmed(value.GetValue());
    return iKey;
}

void UpdateUnitLabel(CController& controller)
{
    CAMControlBase& module = *controller.GetAnalyzer().GetModule();
    std::string const sSerial = module.GetSerialNumber(false);
    controller.GetConsole().Console().SetUnitString(sSerial.c_str(), module.GetChamberVolume());
}

// Reads all of a regular file that is no link, at most n + 1 bytes.
bool ReadPlainFile(std::string const& sPath, std::size_t n, std::string& sBytes)
{
    int const iFile = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (iFile < 0)
        return false;
    struct stat st
    {
    };
    bool fGood = ::fstat(iFile, &st) == 0 && S_ISREG(st.st_mode);
    sBytes.clear();
    char ach[256];
    while (fGood && sBytes.size() <= n)
    {
        ssize_t const k = ::read(iFile, ach, sizeof(ach));
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            fGood = false;
        if (k <= 0)
            break;
        sBytes.append(ach, static_cast<std::size_t>(k));
    }
    ::close(iFile);
    return fGood;
}
} // namespace

CRestrictedModes::CRestrictedModes(CPcSettings const& settings)
    : CRestrictedModes(settings, CSysRoot(settings.Root()))
{
}

CRestrictedModes::CRestrictedModes(CPcSettings const& settings, CSysRoot root)
    : m_pSettings(&settings), m_Root(std::move(root)), m_Runner(settings)
{
}

// ---- Reset marker

void CRestrictedModes::CheckForReset(CController& controller)
{
    CheckForReset(controller, true);
}

bool CRestrictedModes::CheckForReset(CController&, bool fQueue)
{
    std::string sPath;
    if (!m_Root.Map(std::string(cszResetFileDirectory) + cszResetFile, sPath))
        return false;
    if (::unlink(sPath.c_str()) != 0)
        return false;
    if (fQueue)
        CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].push_back(
            CMessage(NNamedValues::EValue(4700)));
    return true;
}

// ---- Access codes

void CRestrictedModes::EnterRestrictedMode(CController& controller)
{
    CControllerConsole& console = controller.GetConsole();
    for (int i = 0; i < 5; ++i)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
        {
            if (CheckPassword(console, m_pSettings->ServiceModeCode(), "Service Mode"))
                EditServiceParameters(controller);
            return;
        }
        if (eKey == eKeyDone)
        {
            if (CheckPassword(console, m_pSettings->QualityTestModeCode(), "Quality Test"))
                EnterQltyTestMenu(controller);
            return;
        }
        CTimer::SleepFor(cdPollSeconds);
    }
    console.Beep(1);
}

bool CRestrictedModes::CheckPassword(CControllerConsole& console, SAccessCode const& code,
                                     std::string const& sTitle)
{
    for (;;)
    {
        console.SetLine(CControllerConsole::eContextLine, sTitle);
        std::string sEntry;
        EKeyCode const eKey =
            console.EditSecret("Password:", static_cast<int>(SAccessCode::cnFieldWidth), &sEntry);
        bool const fRight = eKey == eKeyEnter && code.Matches(sEntry);
        std::fill(sEntry.begin(), sEntry.end(), '\0');
        if (fRight)
            return true;
        if (eKey == eKeyEscape)
            return false;
        if (eKey == eKeyEnter)
            console.Beep(1);
    }
}

void CRestrictedModes::EditServiceParameters(CController& controller)
{
    CControllerConsole& console = controller.GetConsole();
    CAnalyzer& analyzer = controller.GetAnalyzer();
    CAMControlBase& module = *analyzer.GetModule();
    console.SetLine(CControllerConsole::eContextLine, "Service Mode");

    int iKey;
    int const iOldVolume = module.GetChamberVolume();
    TFormattedValue<int> volume(iOldVolume, 1, 9999, SValueFormat{4, 0, '.'},
                                SValueFormat{4, 0, '.'}, "", "", 1, 0, NNamedValues::EValue(0),
                                nullptr);
    do
    {
        console.m_fTextEntry = false;
        iKey = console.SubEdit("Nominal cell volume:", &volume, false);
    } while (iKey == eKeyNone);
    if (iKey == eKeyEscape)
        return;
    if (volume.GetValue() != iOldVolume)
        analyzer.SetNominalCellVolumes(volume.GetValue());
    UpdateUnitLabel(controller);
    if (iKey == eKeyDone)
        return;

    TChoice plumbing(SSetupOptions::Instance()->m_CalibrationData.DefaultReversedPlumbing()
                         ? NNamedValues::eYes
                         : NNamedValues::eNo,
                     NNamedValues::eNo, NNamedValues::eYes);
    do
        iKey = console.Edit("Reversed plumbing?", &plumbing, false, false);
    while (!Accepted(iKey) && iKey != eKeyEscape);
    if (iKey == eKeyEscape)
        return;
    analyzer.SetReversePlumbed(plumbing.GetValue() == NNamedValues::eYes);
    if (iKey == eKeyDone)
        return;

    std::string sSerial;
    do
        iKey = EditSerial(console, "Analyzer S/N:", module.GetSerialNumber(false), sSerial);
    while (!Accepted(iKey) && iKey != eKeyEscape);
    if (iKey == eKeyEscape)
        return;
    if (!sSerial.empty())
    {
        analyzer.SetSerialNumber(sSerial);
        UpdateUnitLabel(controller);
    }
    if (iKey == eKeyDone)
        return;

    std::string sController;
    CBootControl::GetBroadcastID(nullptr, &sController, *m_pSettings);
    std::string sNew;
    do
        iKey = EditSerial(console, "Controller S/N:", sController, sNew);
    while (!Accepted(iKey) && iKey != eKeyEscape);
    if (iKey != eKeyEscape && !sNew.empty() &&
        !CBootControl::SetBroadcastID(NConstants::szModel, sNew.c_str(), *m_pSettings))
        console.SetMessageAndWait(CMessage("Can't write", "identity file"));
}

// ---- Calibration by USB stick

bool CRestrictedModes::WaitForStick(CControllerConsole& console)
{
    console.SetLines("Insert USB stick", "and press [ENTER]");
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
            return false;
        if (eKey == eKeyEnter)
            return true;
        if (eKey != eKeyNone)
            console.Beep(1);
        CTimer::SleepFor(cdPollSeconds);
    }
}

bool CRestrictedModes::TransferCalibrationFile(CController& controller, std::string const& sName,
                                               bool fToStick)
{
    CControllerConsole& console = controller.GetConsole();
    int const iUnit = controller.GetAnalyzer().GetModule()->GetUnitNumber();
    CCalibrationDirectory const directory(NConstants::szModel, iUnit, m_Root);
    std::string sMountPoint;
    if (!IsPlainName(sName) || directory.GetPlace().empty() ||
        !m_Root.CreateFolders(cszMountPoint) || !m_Root.Map(cszMountPoint, sMountPoint))
    {
        console.SetMessageAndWait(CMessage(fToStick ? "Can't read" : "Can't write", sName));
        return false;
    }

    auto const fnMount = [&](EDevice eDevice)
    {
        return m_Runner
            .Run(ECommand::Mount, {"-t", "vfat", "-o", "sync,nosuid,nodev,noexec",
                                   m_pSettings->Device(eDevice), sMountPoint})
            .Succeeded();
    };
    if (!fnMount(EDevice::UsbDisk) && !fnMount(EDevice::UsbPartition))
    {
        console.SetMessageAndWait(CMessage("Check USB stick", ""));
        return false;
    }

    std::string const sOnStick = sMountPoint + "/" + sName;
    std::string const sInFolder = directory.GetPlace() + "/" + sName;
    std::string const& sSource = fToStick ? sInFolder : sOnStick;
    std::string const& sTarget = fToStick ? sOnStick : sInFolder;
    std::string sBytes;
    bool fGood = ReadPlainFile(sSource, cnCalibrationFileSize, sBytes) &&
                 sBytes.size() == cnCalibrationFileSize;
    if (!fGood)
        console.SetMessageAndWait(CMessage("Can't read", sSource));
    else if (!(fGood = NFileReplace::Replace(sTarget, sBytes)))
        console.SetMessageAndWait(CMessage("Can't write", sTarget));

    SCommandResult const unmount = m_Runner.Run(ECommand::Umount, {"-f", sMountPoint});
    if (!unmount.Succeeded())
        console.SetMessageAndWait(CMessage("umount: " + unmount.Describe(), ""));
    return fGood;
}

void CRestrictedModes::CopyCalibrationToStick(CController& controller)
{
    CControllerConsole& console = controller.GetConsole();
    if (!WaitForStick(console))
        return;
    std::string const sSerial =
        Trimmed(controller.GetAnalyzer().GetModule()->GetSerialNumber(false));
    if (!TransferCalibrationFile(controller, sSerial, true))
        return;
    console.SetMessageAndWait(CMessage("Calibration for", "SN " + sSerial + " copied"));
    console.SetMessageAndWait(CMessage("Remove USB stick", ""));
}

void CRestrictedModes::LoadCalibrationFromStick(CController& controller)
{
    CControllerConsole& console = controller.GetConsole();
    if (!WaitForStick(console))
        return;
    CAnalyzer& analyzer = controller.GetAnalyzer();
    std::string sSerial;
    int iKey;
    do
        iKey = EditSerial(
            console, "Load cal. for SN:", analyzer.GetModule()->GetSerialNumber(false), sSerial);
    while (iKey != eKeyEnter && iKey != eKeyEscape);
    if (iKey == eKeyEscape || !TransferCalibrationFile(controller, sSerial, false))
        return;
    analyzer.LoadCalibrationData(controller.GetAnalyzerConsole());
    analyzer.SetSerialNumber(sSerial);
    UpdateUnitLabel(controller);
    console.SetMessageAndWait(CMessage("Calibration for", "SN " + sSerial + " loaded"));
    console.SetMessageAndWait(CMessage("Remove USB stick", ""));
}
