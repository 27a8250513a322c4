// The observers that sample documents tell each time they have written their segment: the
// main frame (which keeps the default documents' sample numbers in step) and whoever else
// registers. An observer joins the one program-wide list when it is made and leaves it when
// it goes; the list holds plain pointers and is told in the order the observers joined.
// Main thread only.
#pragma once

#include "filespec.h"

#include <algorithm>
#include <vector>

class CSubsetFile;

template <class TDocument> class CBaseEvtNotify
{
public:
    using TList = std::vector<CBaseEvtNotify*>;

    CBaseEvtNotify() { GetObservers().push_back(this); }
    virtual ~CBaseEvtNotify() { std::erase(GetObservers(), this); }
    CBaseEvtNotify(CBaseEvtNotify const&) = delete;
    CBaseEvtNotify& operator=(CBaseEvtNotify const&) = delete;

    // The file written, and the container it was written to.
    virtual void OnSampleSaved(CFileSpec const& path, CSubsetFile* pFile) = 0;

    static TList& GetObservers()
    {
        static TList s_List;
        return s_List;
    }
    // Told from a copy: an observer may go while it is told.
    static void NotifySaved(CFileSpec const& path, CSubsetFile* pFile)
    {
        TList const observers = GetObservers();
        for (CBaseEvtNotify* p : observers)
            if (std::find(GetObservers().begin(), GetObservers().end(), p) != GetObservers().end())
                p->OnSampleSaved(path, pFile);
    }
};

class CSampleBase;
using CSampleEvtNotify = CBaseEvtNotify<CSampleBase>;

inline CSampleEvtNotify::TList& GetSampleEventObservers()
{
    return CSampleEvtNotify::GetObservers();
}
