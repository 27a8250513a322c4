#include "hookregistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The kinds of storage a hook has: a function pointer, a std::function, an interface
// pointer, and a test of its own where the storage alone does not say.
void (*g_pfnHook)() = nullptr;
std::function<int(int)> g_fnHook;
struct IHook
{
    virtual ~IHook() = default;
};
IHook* g_pHook = nullptr;
IHook g_standIn;
IHook* g_pWithStandIn = &g_standIn;

NHooks::CRegistration const s_hookPointer("Test::Pointer", &g_pfnHook);
NHooks::CRegistration const s_hookFunction("Test::Function", &g_fnHook);
NHooks::CRegistration const s_hookInterface("Test::Interface", &g_pHook);
NHooks::CRegistration const s_hookStandIn("Test::StandIn",
                                          [] { return g_pWithStandIn != &g_standIn; });

void Hook() {}

std::string States()
{
    std::string s;
    for (NHooks::SHookState const& state : NHooks::GetHookStates())
        s += state.m_sName + (state.m_fInstalled ? "+ " : "- ");
    return s;
}
} // namespace

// Each hook answers by what its storage holds now, and the list comes by name.
TEST(HookRegistry, TellsEachHookInstalledWhileItsStorageHoldsOne)
{
    EXPECT_EQ(States(), "Test::Function- Test::Interface- Test::Pointer- Test::StandIn- ");
    IHook hook;
    g_pfnHook = &Hook;
    g_fnHook = [](int i) { return i; };
    g_pHook = &hook;
    g_pWithStandIn = &hook;
    EXPECT_EQ(States(), "Test::Function+ Test::Interface+ Test::Pointer+ Test::StandIn+ ");
    g_pfnHook = nullptr;
    g_fnHook = nullptr;
    g_pHook = nullptr;
    g_pWithStandIn = &g_standIn;
    EXPECT_EQ(States(), "Test::Function- Test::Interface- Test::Pointer- Test::StandIn- ");
}
