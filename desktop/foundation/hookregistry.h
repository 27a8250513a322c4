// The list of the hooks that a library declares for a library above it (or the program's
// start-up) to fill. Each hook names itself here beside its own storage, so that the
// program can tell after its start which ones nothing has installed.
#pragma once

#include <string>
#include <vector>

namespace NHooks
{
using TIsInstalled = bool (*)();

// Made once at namespace scope, in the file that holds the hook's storage: the file that is
// linked whenever something can call the hook. The name is the hook's setter as written
// in code ("CInstrumentSystemBase::SetCalFileChooser"), or its table's member.
class CRegistration
{
public:
    CRegistration(char const* pszName, TIsInstalled pfnIsInstalled);
    // The hook is installed while its storage (a function pointer, a std::function or an
    // interface pointer) is not empty.
    template <class T> CRegistration(char const* pszName, T const* pStorage)
    {
        Add(
            pszName, [](void const* p) { return static_cast<bool>(*static_cast<T const*>(p)); },
            pStorage);
    }

private:
    using TIsStored = bool (*)(void const* pStorage);
    static void Add(char const* pszName, TIsStored pfnIsStored, void const* pStorage);
};

struct SHookState
{
    std::string m_sName;
    bool m_fInstalled = false;
};

// Every registered hook as it stands now, by name.
std::vector<SHookState> GetHookStates();
} // namespace NHooks
