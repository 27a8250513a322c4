// The controller's side of a link benchmark: a run folder with the settings of a loopback
// run (an identity for the datagram, free ports, commands that do nothing and an interface
// at 127.0.0.1, the address the datagram asks for), the link server, its data link and
// channel 1 answering every request.
#pragma once

#include "benchchannel.h"
#include "bootcontrol.h"
#include "commphysicaltcp.h"
#include "linkpeer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace NLinkBench
{
class CServerRig
{
public:
    CServerRig()
    {
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "vtr-bench-XXXXXX").string();
        if (char const* psz = mkdtemp(sTemplate.data()))
            m_folder = psz;
        else
            return;
        std::filesystem::create_directories(m_folder / "root");
        std::string sText = "root = root\nnet.address = 127.0.0.1\nnet.broadcast = off\n"
                            "clock.system = off\n";
        sText += "net.udp_port = " + std::to_string(NLinkPeer::FreePort(true)) + "\n";
        sText += "net.tcp_port = " + std::to_string(NLinkPeer::FreePort(false)) + "\n";
        // The interface has 127.0.0.1, which the datagram asks for: nothing is changed.
        std::filesystem::create_directories(m_folder / "root/etc/network");
        std::ofstream(m_folder / "root/etc/network/interfaces")
            << "auto eth0\niface eth0 inet static\n";
        std::filesystem::path const ifconfig = m_folder / "ifconfig";
        std::ofstream(ifconfig)
            << "#!/bin/sh\necho 'eth0: flags=4163<UP,RUNNING>  mtu 1500'\n"
               "echo '        inet 127.0.0.1  netmask 255.0.0.0  broadcast 127.255.255.255'\n";
        std::filesystem::permissions(ifconfig, std::filesystem::perms::owner_all);
        for (std::size_t i = 0; i < g_nCommands; ++i)
        {
            auto const eCommand = static_cast<ECommand>(i);
            sText += "command." + std::string(CPcSettings::CommandName(eCommand)) + " = " +
                     (eCommand == ECommand::Ifconfig ? ifconfig.string() : "/bin/true") + "\n";
        }
        std::ofstream(m_folder / "bench.settings") << sText;
        m_fOk = m_Settings.Load((m_folder / "bench.settings").string()) &&
                CBootControl::SetBroadcastID("4175", "S123", m_Settings);
        m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
        m_pLink = std::make_unique<CCommDataLink>(m_pServer.get());
        m_pEcho = std::make_unique<CBenchChannel>(m_pLink.get(), true);
    }
    ~CServerRig()
    {
        m_pEcho.reset();
        m_pLink.reset();
        m_pServer.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CServerRig(CServerRig const&) = delete;
    CServerRig& operator=(CServerRig const&) = delete;

    std::filesystem::path m_folder;
    CPcSettings m_Settings;
    bool m_fOk = false;
    std::unique_ptr<CCommPhysicalTCP> m_pServer;
    std::unique_ptr<CCommDataLink> m_pLink;
    std::unique_ptr<CBenchChannel> m_pEcho;
};
} // namespace NLinkBench
