/*
 * Decodes one script log record and hands its text to the outputs of the monitor.
 * FormatScriptLogRecord reads the header through U16 and U32, picks the text by the record's kind,
 * then calls one monitor method per flag bit. The pointer to the installed factory is shared by
 * the whole program and stays null until SetScriptLogFactory is called.
 */
#include "unitscriptlog.h"

#include "hookregistry.h"
#include "storedform.h"

#include <cstring>

namespace
{
TScriptLogFactory g_pfnFactory = nullptr;
NHooks::CRegistration const s_hookFactory("SetScriptLogFactory", &g_pfnFactory);

std::uint32_t U32(char const* p)
{
    auto const* pub = reinterpret_cast<unsigned char const*>(p);
    return NStored::GetU16(pub) | (static_cast<std::uint32_t>(NStored::GetU16(pub + 2)) << 16);
}

std::uint16_t U16(char const* p)
{
    return NStored::GetU16(reinterpret_cast<unsigned char const*>(p));
}

double Value(char const* pRecord, std::uint16_t uiLength, unsigned i)
{
    // Value i ends at byte 16 + 4 * (i + 1): a record of length 24 holds values 0 and 1, and i = 2
    // would need 28, so it reads as 0.0.
    if (16u + 4u * (i + 1) > uiLength)
        return 0.0;
    float f = 0;
    std::uint32_t const ul = U32(pRecord + 16 + 4 * i);
    std::memcpy(&f, &ul, 4);
    return f;
}
} // namespace

void SetScriptLogFactory(TScriptLogFactory pfn)
{
    g_pfnFactory = pfn;
}

TScriptLogFactory GetScriptLogFactory()
{
    return g_pfnFactory;
}

void FormatScriptLogRecord(char const* pRecord, CUnitScriptLog& monitor)
{
    std::uint16_t const uiLength = U16(pRecord);
    std::uint32_t const ulTime = U32(pRecord + 4);
    std::uint16_t const uiCode = U16(pRecord + 8);
    std::uint16_t const uiFlags = U16(pRecord + 10);
    std::uint16_t const uiKind = U16(pRecord + 12);
    CStr sText;
    if (uiKind == 0)
        sText = CStr(eScriptLogTextBase + uiCode);
    else if (uiKind == 1 && uiCode == eScriptLogStepCode)
    {
        std::uint16_t const uiStep = uiLength >= 18 ? U16(pRecord + 16) : 0;
        if (!monitor.GetStepText(uiStep, sText))
            return;
    }
    else if (uiKind == 1)
    {
        boost::wformat fmt = FormatFromStringId(eScriptLogTextBase + uiCode);
        // All eight values are fed whatever the record's length, since the text may name any of
        // them.
        for (unsigned i = 0; i < 8; ++i)
            fmt % Value(pRecord, uiLength, i);
        sText = CStr(fmt.str());
    }
    // The bits are independent: flags 6 post the message and write the run log, but add no log
    // entry.
    if (uiFlags & 2)
        monitor.PostLogMessage(sText);
    if (uiFlags & 4)
        monitor.WriteRunLog(ulTime, sText);
    if (uiFlags & 1)
        monitor.AddLogEntry(0, ulTime, sText);
}
