// CLPD, CPrinter and CSerialTransmit: the print and serial spoolers. Nothing the controller
// prints or transmits goes to a device directly: it is written into a spool file, which is
// handed to the board's line-printer client (lpr) for the queue "Print" (the USB printer)
// or "Serial_Transmission" (the serial transmission port). The queues themselves, their
// devices and the print filter belong to the board's configuration, not to this program.
// CPrinter also lists the installed printer drivers and keeps the link that names the
// current one.
//
// Spool files: a private folder (mode 0700, owned by this user) at "/tmp/lpd" under the root
// folder; a file is created there only if the name is new (O_CREAT | O_EXCL | O_NOFOLLOW)
// and is named "<process id>-<n>", n counting 0 to 99 per process. So the module processes,
// which all share the folder and all count from 0, never meet in a name, and a process only
// ever deletes the files it made itself; a file handed to lpr belongs to the spooler. lpr
// runs as an argument vector through the command runner and its exit status counts.
//
// Printer drivers: one file per driver in "/var/opt/lib/print_filters/", named after the
// driver with "\" in place of "/"; the link "/var/opt/lib/print_filter" names the current
// driver's file. Only a name of the list is ever linked.
//
// Callers make one object for one operation, on their own thread: construct it (a spool file
// is opened), write the document into OutputStream(), then Spool() or Cancel().
#pragma once

#include "namedvalues.h"
#include "pcsettings.h"
#include "sysroot.h"

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// What became of a job: callers show the queue-full text or the port's error for it.
enum class ESpoolResult
{
    eSpooled,   // handed to the spooler
    eQueueFull, // too many jobs waiting; the job is kept until Cancel or destruction
    eFailed,    // no whole spool file, or lpr did not take it
};

// An output buffer straight onto one file descriptor, so that a failed write or close is
// seen rather than lost in a file stream.
class CSpoolFileBuf : public std::streambuf
{
public:
    CSpoolFileBuf();
    ~CSpoolFileBuf() override;
    CSpoolFileBuf(CSpoolFileBuf const&) = delete;
    CSpoolFileBuf& operator=(CSpoolFileBuf const&) = delete;

    void Attach(int fd); // takes ownership
    bool IsOpen() const { return m_fd >= 0; }
    // Writes what is buffered and closes; false when any write so far or the close failed.
    bool Close();
    // Closes without writing what is buffered.
    void Discard();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Flush();

    int m_fd = -1;
    bool m_fFailed = false;
    char m_acBuffer[4096];
};

class CLPD
{
public:
    // Number of the next spool file of this process, 0 to 99 (then 0 again).
    static int s_iFile;

    explicit CLPD(CPcSettings const& settings = CPcSettings::Instance());
    virtual ~CLPD();
    CLPD(CLPD const&) = delete;
    CLPD& operator=(CLPD const&) = delete;

    std::ostream& OutputStream() { return m_osOutput; }

    // Closes the spool file and hands it to lpr, then opens the next one.
    ESpoolResult Spool();
    // Discards what was written and opens a fresh spool file.
    void Cancel();
    // The queue's spool folder holds 85 entries or more ("." and ".." counted).
    bool QueueFull() const;
    // Closes and deletes the spool file without opening another; writes are then dropped.
    void RemoveTemporaryFile();
    // Opens the next spool file, discarding a current one that was not handed over; true
    // when the stream is good. The constructor, Spool and Cancel call it.
    bool open();

    // The full path of the current spool file; empty when there is none.
    std::string const& GetTemporaryFilePath() const { return m_sTemporaryFilePath; }
    // Why the last open or spool failed, for the log.
    std::string const& GetLastError() const { return m_sLastError; }

    // The label of this port's errors (3706 printer, 3707 transmission) and the text of a
    // result: the queue-full text, or 4104 " Timeout,\nfailed to respond" for a failure.
    virtual NNamedValues::EValue GetErrorKind() const = 0;
    NNamedValues::EValue ErrorText(ESpoolResult eResult) const;

protected:
    virtual char const* GetQueueDirectory() const = 0;
    // lpr's options before the spool file's path.
    virtual std::vector<std::string> GetCommand() const = 0;
    virtual NNamedValues::EValue GetQueueFullText() const = 0;

    CPcSettings const& Settings() const { return *m_pSettings; }
    CSysRoot const& Root() const { return m_Root; }

private:
    bool OpenTemporaryFolder();
    void DropCurrentFile();

    CPcSettings const* m_pSettings;
    CSysRoot m_Root;
    std::string m_sTemporaryDirectory; // board path
    CSpoolFileBuf m_Buffer;
    std::ostream m_osOutput;
    int m_fdFolder = -1;
    std::string m_sFolderPlace;
    std::string m_sFileName;          // of the current file; empty when there is none
    std::string m_sTemporaryFilePath; // its full path
    bool m_fWhole = false;            // closed with everything written
    std::string m_sLastError;
};

class CPrinter : public CLPD
{
public:
    static constexpr char s_cszQueueDirectory[] = "/var/spool/lpd/lp";
    static constexpr char s_cszQueueOption[] = "-PPrint";
    static constexpr char s_cszSymlink[] = "/var/opt/lib/print_filter";
    static constexpr char s_cszFilterDirectory[] = "/var/opt/lib/print_filters/";

    explicit CPrinter(CPcSettings const& settings = CPcSettings::Instance());

    // The printer device exists and is no folder (a link itself counts).
    explicit operator bool() const;

    // The installed drivers, in the folder's order.
    std::vector<std::string> GetDrivers() const;
    // The driver the link names; empty when there is no link.
    std::string GetCurrentDriver() const;
    // Makes a driver of the list the current one; false for any other name or when the
    // link cannot be made (the old link then stays).
    bool SetDriver(std::string sName);

    // Writes the text straight to the printer device, past the queue. A null text writes
    // nothing; a missing device is not created. True when all of it was written.
    static bool RawPrint(char const* pszText,
                         CPcSettings const& settings = CPcSettings::Instance());

    NNamedValues::EValue GetErrorKind() const override;

protected:
    char const* GetQueueDirectory() const override { return s_cszQueueDirectory; }
    std::vector<std::string> GetCommand() const override;
    NNamedValues::EValue GetQueueFullText() const override;

private:
    std::string LinkPlace() const;
};

class CSerialTransmit : public CLPD
{
public:
    static constexpr char s_cszQueueDirectory[] = "/var/spool/lpd/serial";
    static constexpr char s_cszQueueOption[] = "-PSerial_Transmission";

    explicit CSerialTransmit(CPcSettings const& settings = CPcSettings::Instance());

    // The serial transmission port can be opened.
    explicit operator bool() const;

    NNamedValues::EValue GetErrorKind() const override;

protected:
    char const* GetQueueDirectory() const override { return s_cszQueueDirectory; }
    std::vector<std::string> GetCommand() const override;
    NNamedValues::EValue GetQueueFullText() const override;
};
