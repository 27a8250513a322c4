// What the channel servers' tests share: module slots as main would make them (zero-filled
// blocks, as fresh shared memory is), with a real key pipe each that the console's keypad
// object writes into, and a reader of what arrived in a pipe.
#pragma once

#include "amstatus.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "samlink.h"
#include "taskuishared.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace NChannelTest
{
using TBytes = std::vector<unsigned char>;

// A block made in zero-filled memory, like the ones main makes in fresh shared memory.
template <class T> class TZeroedBlock
{
public:
    TZeroedBlock() : m_pv(std::calloc(1, sizeof(T))) { m_p = new (m_pv) T; }
    ~TZeroedBlock()
    {
        m_p->~T();
        std::free(m_pv);
    }
    TZeroedBlock(TZeroedBlock const&) = delete;
    TZeroedBlock& operator=(TZeroedBlock const&) = delete;
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    void* m_pv;
    T* m_p;
};

// One module slot: its status block, its task block and its key pipe.
struct SSlot
{
    SSlot()
    {
        m_Status->Clear();
        if (::pipe2(m_aiPipe, O_CLOEXEC) != 0)
            ADD_FAILURE() << "no pipe";
        ::fcntl(m_aiPipe[0], F_SETFL, O_NONBLOCK);
    }
    ~SSlot()
    {
        for (int fd : m_aiPipe)
            if (fd >= 0)
                ::close(fd);
    }
    SSlot(SSlot const&) = delete;
    SSlot& operator=(SSlot const&) = delete;

    // Everything that has arrived in the pipe so far.
    TBytes TakeKeys() const
    {
        TBytes v;
        unsigned char aub[512];
        ssize_t n;
        while ((n = ::read(m_aiPipe[0], aub, sizeof aub)) > 0)
            v.insert(v.end(), aub, aub + n);
        return v;
    }

    TZeroedBlock<SAMStatus> m_Status;
    TZeroedBlock<STaskUIShared> m_Shared;
    int m_aiPipe[2] = {-1, -1};
};

// The console process's part: six slot records (only some with blocks), the screen and
// keypad over devices in a folder of the test, the keypad wired to the slots' pipes.
class CSlots
{
public:
    explicit CSlots(unsigned uiSlots)
    {
        char szTemplate[] = "/tmp/vtr-channels-XXXXXX";
        if (char* psz = ::mkdtemp(szTemplate))
            m_Folder = psz;
        m_pScreen = std::make_unique<CPhysicalScreen>(6, (m_Folder / "lcd").string());
        m_pKeyPad = std::make_unique<CPhysicalKeyPad>(*m_pScreen, 6, (m_Folder / "kpd").string());
        for (unsigned ui = 0; ui < uiSlots; ++ui)
        {
            m_vpSlots.push_back(std::make_unique<SSlot>());
            m_Link.SetModule(ui, m_vpSlots[ui]->m_Status.Get(), m_vpSlots[ui]->m_Shared.Get());
            m_pKeyPad->SetOutputPipe(static_cast<int>(ui), m_vpSlots[ui]->m_aiPipe[1]);
        }
    }
    ~CSlots()
    {
        m_pKeyPad.reset();
        m_pScreen.reset();
        std::error_code ec;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ec);
    }

    SSlot& operator[](unsigned ui) { return *m_vpSlots.at(ui); }
    unsigned Count() const { return static_cast<unsigned>(m_vpSlots.size()); }
    void SetPresence(std::vector<SAMStatus::EPresence> const& v)
    {
        for (unsigned ui = 0; ui < Count() && ui < v.size(); ++ui)
            m_vpSlots[ui]->m_Status->m_ePresence = v[ui];
    }
    // Keys that reached any pipe, slot by slot.
    std::vector<TBytes> TakeAllKeys()
    {
        std::vector<TBytes> v;
        for (auto& p : m_vpSlots)
            v.push_back(p->TakeKeys());
        return v;
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<CPhysicalScreen> m_pScreen;
    std::unique_ptr<CPhysicalKeyPad> m_pKeyPad;
    std::vector<std::unique_ptr<SSlot>> m_vpSlots;
    SAMLink m_Link;
};
} // namespace NChannelTest
