#include "documentlog.h"

#include "hookregistry.h"
#include <deque>

namespace
{
struct SLogState
{
    TApplicationLogWriter m_pfnWriter = nullptr;
    std::deque<CStr> m_Kept;
};

// Made on first use: notes may come from other files' start-up code.
SLogState& State()
{
    static SLogState s_State;
    return s_State;
}

NHooks::CRegistration const s_hookLogWriter("SetApplicationLogWriter", &State().m_pfnWriter);
} // namespace

void SetApplicationLogWriter(TApplicationLogWriter pfnWriter)
{
    SLogState& state = State();
    state.m_pfnWriter = pfnWriter;
    if (!pfnWriter)
        return;
    std::deque<CStr> kept;
    kept.swap(state.m_Kept);
    for (CStr const& s : kept)
        pfnWriter(s);
}

void LogToApplication(CStr const& sText)
{
    SLogState& state = State();
    if (state.m_pfnWriter)
    {
        state.m_pfnWriter(sText);
        return;
    }
    state.m_Kept.push_back(sText);
    if (state.m_Kept.size() > eMaxKeptLogNotes)
        state.m_Kept.pop_front();
}

namespace
{
struct SShowState
{
    TFileErrorShower m_pfnFileError = nullptr;
    TDocumentMessageShower m_pfnMessage = nullptr;
    TDocumentMessageShower m_pfnPoster = nullptr;
};

SShowState& ShowState()
{
    static SShowState s_State;
    return s_State;
}

NHooks::CRegistration const s_hookFileErrorShower("SetFileErrorShower",
                                                  &ShowState().m_pfnFileError);
NHooks::CRegistration const s_hookMessageShower("SetDocumentMessageShower",
                                                &ShowState().m_pfnMessage);
NHooks::CRegistration const s_hookMessagePoster("SetDocumentMessagePoster",
                                                &ShowState().m_pfnPoster);
} // namespace

void SetFileErrorShower(TFileErrorShower pfnShower)
{
    ShowState().m_pfnFileError = pfnShower;
}

void SetDocumentMessageShower(TDocumentMessageShower pfnShower)
{
    ShowState().m_pfnMessage = pfnShower;
}

void ShowDocumentFileError(int iCode, CStr const& sPath)
{
    if (TFileErrorShower const pfn = ShowState().m_pfnFileError)
    {
        pfn(iCode, sPath);
        return;
    }
    LogToApplication(CStr(MakeFormat(L"%s: file error %d") % sPath.Text() % iCode));
}

void ShowDocumentMessage(CStr const& sText)
{
    if (TDocumentMessageShower const pfn = ShowState().m_pfnMessage)
    {
        pfn(sText);
        return;
    }
    LogToApplication(sText);
}

void SetDocumentMessagePoster(TDocumentMessageShower pfnPoster)
{
    ShowState().m_pfnPoster = pfnPoster;
}

void PostDocumentMessageOnce(CStr const& sText)
{
    if (TDocumentMessageShower const pfn = ShowState().m_pfnPoster)
    {
        pfn(sText);
        return;
    }
    LogToApplication(sText);
}
