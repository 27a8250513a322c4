#include "mainframe.h"

#include "formdialog.h"

CWnd* CreateMainFrame(CWinModel& model, SRect const& rect)
{
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | eWsMinimizeBox | eWsVisible;
    main.m_sText = GetApplicationName().Text();
    main.m_rect = rect;
    CWnd* pMain = model.CreateWindow(main);
    if (!pMain)
        return nullptr;
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_uStyle = eWsChild | eWsVisible;
    client.m_rect = SRect{0, 0, rect.Width(), rect.Height()};
    client.m_hParent = pMain->GetHandle();
    model.CreateWindow(client);
    return pMain;
}
