/*
 * Holds one replaceable function that names the open sample's parameters.
 */
#include "sampleuserparams.h"

#include "hookregistry.h"
#include <utility>

namespace
{
TOpenSampleUserParameterName& Source()
{
    // Created on the first call, so the registration below gets the address of a constructed
    // object during static initialisation.
    static TOpenSampleUserParameterName s_source;
    return s_source;
}

NHooks::CRegistration const s_hookUserParameterSource("SetOpenSampleUserParameterSource",
                                                      &Source());
} // namespace

void SetOpenSampleUserParameterSource(TOpenSampleUserParameterName source)
{
    Source() = std::move(source);
}

CStr GetOpenSampleUserParameterName(unsigned int uiIndex)
{
    if (uiIndex >= 3 || !Source())
        return CStr();
    return Source()(uiIndex);
}
