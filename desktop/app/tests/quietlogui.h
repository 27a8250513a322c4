// A log user interface that shows nothing, for the trials and crash tests that open the
// application log: the log's size limit is small, so that opening cuts a grown log.
#pragma once

#include "loguiinterface.h"

class CQuietLogUI : public CLogUIInterface
{
public:
    explicit CQuietLogUI(CFileSpec log) : m_Log(std::move(log)) {}
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 4096; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    int Show(CStr const&, int, CWnd*, bool) override { return 0; }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    CFileSpec m_Log;
};
