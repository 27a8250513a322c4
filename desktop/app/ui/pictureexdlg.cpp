#include "pictureexdlg.h"

#include "winmodel.h"

CPictureExDlg::CPictureExDlg(CWnd* pParent, CStr const& sFolder)
    : CVXFormDialog(pParent, eTemplateId), m_picture(sFolder)
{
}

CPictureExDlg::~CPictureExDlg()
{
    m_picture.Stop();
}

void CPictureExDlg::CloseAtOnce()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->PostMessage(eWmClose);
}

bool CPictureExDlg::OnInitDialog()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return false;
    m_pPostModel = &pWnd->GetModel();
    m_hPostWnd = pWnd->GetHandle();
    if (!m_picture.GetPictureFile().FileExists() || !m_picture.GetSoundFile().FileExists())
    {
        CloseAtOnce();
        return false;
    }
    bool const fResult = CVXFormDialog::OnInitDialog();
    m_picture.SubclassDlgItem(ePictureId, *pWnd);
    if (m_picture.Load(m_picture.GetPictureFile().GetPath()))
    {
        m_picture.AddNotify(this);
        m_picture.Start();
    }
    else
        CloseAtOnce();
    SRect const& rc = pWnd->GetRect();
    pWnd->MoveWindow(SRect{rc.m_left, rc.m_top, rc.m_left + m_picture.GetWidth(),
                           rc.m_top + m_picture.GetHeight()});
    return fResult;
}

void CPictureExDlg::PictureDone()
{
    if (m_pPostModel && m_hPostWnd)
        m_pPostModel->PostFromThread(m_hPostWnd, eWmClose);
}

TLResult CPictureExDlg::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmLButtonDown)
    {
        m_picture.NotifyAll();
        return 0;
    }
    return CVXFormDialog::WindowProc(wnd, msg, next);
}
