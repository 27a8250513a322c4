#include "interpreterhome.h"

namespace
{
CStr& Home()
{
    static CStr s_sHome;
    return s_sHome;
}
} // namespace

void SetInterpreterHome(CStr const& sFolder)
{
    if (Home().IsEmpty())
        Home() = sFolder;
}

CStr const& GetInterpreterHome()
{
    return Home();
}
