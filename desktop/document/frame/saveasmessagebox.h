// CSaveAsMessageBox: the question a document frame asks before it saves a file that another
// application made: the message in a static field, OK (save under another name) and Cancel.
// Its caption is the frame's title. Made on the stack for one modal run.
#pragma once

#include "formdialog.h"

class CSaveAsMessageBox : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1258,
        eMessageId = 1022
    };

    CSaveAsMessageBox(CWnd* pFrame, CStr const& sMessage);

    bool BindFields() override;

private:
    CWnd* m_pFrame;
    CStr m_sMessage;
};
