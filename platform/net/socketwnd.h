// CSocketWindow: a hidden window that receives the socket messages of NSocket (netsocket.h)
// and hands each one, decoded, to its owner; messages of a socket closed meanwhile, or of
// an earlier socket with the same number, are dropped. When the window goes (its model
// ends), its sockets' events stop. Owned by whoever makes it.
#pragma once

#include "winsubclass.h"

#include <memory>

class CSocketWindow : public CSubclassWnd
{
public:
    CSocketWindow(CWinModel& model, wchar_t const* pszClass, wchar_t const* pszTitle);
    ~CSocketWindow() override;

    // Events of the socket as uMsg to this window; 0 stops them.
    bool Select(int iSocket, unsigned int uMsg, unsigned int uEvents);

protected:
    // False when the message is not one of the owner's.
    virtual bool OnSocketMessage(unsigned int uMsg, int iSocket, unsigned int uEvent,
                                 int iError) = 0;

    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
};

// The one window of kind T (made from a model) in the current model; made again when the
// model it lived in has ended. Null while there is no model.
template <class T> T* CurrentSocketWindow()
{
    static std::unique_ptr<T> s_pWindow;
    if (!s_pWindow || !s_pWindow->GetSafeWnd())
    {
        s_pWindow.reset();
        if (CWinModel* pModel = CWinModel::Current())
            s_pWindow = std::make_unique<T>(*pModel);
    }
    return s_pWindow.get();
}
