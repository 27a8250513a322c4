// Internal consistency checks report through VtrAssertFailed to one process-wide
// debug handler. The default handler (console) ends the process; a program or a test
// may install its own handler, which is not owned by this module.
#pragma once

class CDebugHandler
{
public:
    virtual ~CDebugHandler() = default;
    virtual void AssertFailed(int /*iCode*/, char const* /*pszSource*/, int /*iLine*/) {}
    virtual void ShowTestString(char const* /*psz*/) {}
    virtual void ShowTraceString(char const* /*psz*/) {}

    static CDebugHandler* Get();
    static CDebugHandler* CreateHandler();
    // Replaces the process-wide handler; null makes the next report create the console one.
    static void SetHandler(CDebugHandler* pHandler) { ms_pHandler = pHandler; }

private:
    static CDebugHandler* ms_pHandler;
};

class CDebugHandlerCon : public CDebugHandler
{
public:
    void AssertFailed(int iCode, char const* pszSource, int iLine) override;
    void ShowTestString(char const* psz) override;
    void ShowTraceString(char const* psz) override;
};

void VtrAssertFailed(int iCode, char const* pszSource, int iLine);
