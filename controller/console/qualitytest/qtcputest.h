// SQTCPUTest: the quality-test group of the controller board: its serial terminal port
// with a terminal looped back by the operator, its Ethernet link by ping, and its USB port
// with a stick that carries the three marker files.
//
// The serial test borrows the terminal port from the console process, signalling it once
// before and once after. Ping, mount and umount go through the command runner; the stick's
// mount point lies under the root folder. A member of the quality-test menu; the settings
// are borrowed and outlive it.
#pragma once

#include "editor.h"
#include "pcsettings.h"
#include "sysroot.h"

#include <cstdint>
#include <string>
#include <vector>

class CAnalyzer;

struct SQTCPUTest : public CQualityTestEditor
{
    static constexpr char const* cszDefaultAddress = "192.168.77.100      ";
    static constexpr char const* cszUSBMountPoint = "/mnt/usb";

    SQTCPUTest(CAnalyzer* pAnalyzer, int iConsolePid);
    SQTCPUTest(CAnalyzer* pAnalyzer, int iConsolePid, CPcSettings const& settings, CSysRoot root);
    virtual ~SQTCPUTest() = default;
    SQTCPUTest(SQTCPUTest const&) = default;
    SQTCPUTest& operator=(SQTCPUTest const&) = default;

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    std::string Title() const override;

    // The names of all entries of the folder as it lists them ("." and ".." too); 0, or -1
    // when it cannot be opened.
    static int GetUSBDir(std::string const& sFolder, std::vector<std::string>& vsNames);
    // The loss of a ping summary: the number ahead of "% packet loss"; -1 without that line.
    static int PacketLoss(std::string const& sOutput);

    TOption m_tOption;
    CAnalyzer* m_pAnalyzer;
    std::int32_t m_iConsolePid;

private:
    int DoCPUTest(NNamedValues::EValue eOption, CControllerConsole& console);
    int DoTestSerial(CControllerConsole& console);
    int DoTestEthernet(CControllerConsole& console);
    int DoCycleEthernet(CControllerConsole& console);
    int EditRemoteAddress(CControllerConsole& console);
    int DoTestUSB(CControllerConsole& console);
    // Hands the terminal port over to or back from the console process.
    void SignalConsole() const;
    // The ping command's result; false when it could not be started.
    bool Ping(std::string* psOutput) const;

    CPcSettings const* m_pSettings;
    CSysRoot m_Root;
    // The remote address, 20 characters; reset whenever an Ethernet page starts.
    std::string m_sAddress = cszDefaultAddress;
};
