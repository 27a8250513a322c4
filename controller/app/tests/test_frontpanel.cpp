// The whole controller with its front panel on the board's terminal view: the LCD shows
// the chosen module's screen record line for line, the keypad chooses another module, and
// what a control process writes into its record reaches the LCD.
#include "boardview.h"
#include "controllerinstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>

using namespace NControllerTest;

namespace
{
std::string Padded(char const* psz)
{
    std::string s(psz, ::strnlen(psz, 20));
    s.resize(20, ' ');
    return s;
}

// The four LCD rows a screen record stands for: its top line, then its three lines.
bool ShowsRecord(CLcdDecoder const& lcd, STaskUIScreenData const& r)
{
    if (lcd.Row(0) != Padded(r.m_aszTopLine))
        return false;
    for (int i = 0; i < 3; ++i)
        if (lcd.Row(i + 1) != std::string(r.m_aachLines[i], 20))
            return false;
    return true;
}

STaskUIScreenData* Slot(CControllerInstance& instance, int iSlot)
{
    std::string const sUnit = "Unit" + std::to_string(iSlot + 1);
    for (STaskUIShared* p : instance.m_vpShared)
        if (std::string(p->m_sScreenData.m_aszTopLine, 5) == sUnit)
            return &p->m_sScreenData;
    return nullptr;
}

// Reads the LCD until the condition holds; bounded.
template <class F> bool PumpUntil(CBoardView& view, F fnDone)
{
    return WaitFor(
        [&]
        {
            pollfd s{view.LcdDescriptor(), POLLIN, 0};
            while (::poll(&s, 1, 0) > 0 && view.ReadLcd())
            {
            }
            return fnDone();
        });
}
} // namespace

TEST(FrontPanel, TheLcdShowsTheChosenModulesRecordAndTheKeypadChoosesAnother)
{
    std::unique_ptr<CBoardView> pView;
    std::string sError;
    CControllerInstance instance(
        6, nullptr,
        [&](std::string const& sFolder)
        {
            std::filesystem::create_directories(sFolder + "/dev");
            pView = std::make_unique<CBoardView>();
            if (!pView->Open(sFolder + "/dev/lcd", sFolder + "/dev/kpd", sError))
                pView.reset();
        });
    ASSERT_TRUE(pView) << sError;
    ASSERT_TRUE(instance.WaitUntilRunning());
    ASSERT_TRUE(WaitFor([&] { return Slot(instance, 0) && Slot(instance, 2); }));
    STaskUIScreenData* const pFirst = Slot(instance, 0);
    STaskUIScreenData* const pThird = Slot(instance, 2);

    EXPECT_TRUE(PumpUntil(*pView, [&] { return ShowsRecord(pView->Lcd(), *pFirst); }))
        << pView->Lcd().Row(0) << "|" << pView->Lcd().Row(1);
    EXPECT_EQ(pView->Lcd().Initialisations(), 1u);

    // A C 3: the third slot.
    ASSERT_TRUE(pView->SendKeys("AC3"));
    EXPECT_TRUE(PumpUntil(*pView, [&] { return ShowsRecord(pView->Lcd(), *pThird); }));

    std::memcpy(pThird->m_aachLines[1], "Cycle 3   P2 8.123  ", 20);
    EXPECT_TRUE(PumpUntil(*pView, [&] { return pView->Lcd().Row(2) == "Cycle 3   P2 8.123  "; }));
}
