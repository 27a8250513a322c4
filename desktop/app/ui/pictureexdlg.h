// CPictureExDlg: the splash at start-up, a borderless modal dialog (template 1002) that shows
// the animated "splash.gif" of a folder with its sound "splash.wav", sized to the picture.
// It closes when the animation has ended or the person clicks it, and at once when either
// file is missing or the picture cannot be read. Whoever runs it owns it.
#pragma once

#include "formdialog.h"
#include "pictureex.h"

class CPictureExDlg : public CVXFormDialog, public CPictureEx::CNotify
{
public:
    enum : int
    {
        eTemplateId = 1002,
        ePictureId = 100
    };

    CPictureExDlg(CWnd* pParent, CStr const& sFolder);
    ~CPictureExDlg() override;

    bool OnInitDialog() override;
    // On the worker: only posts the dialog its close, which it handles on the model's thread.
    void PictureDone() override;

    CPictureEx& GetPicture() { return m_picture; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void CloseAtOnce();

    // Fixed at initialisation, before the worker starts.
    CWinModel* m_pPostModel = nullptr;
    TWndHandle m_hPostWnd = 0;
    // Last: it goes first, and its worker with it, before anything it tells.
    CPictureEx m_picture;
};
