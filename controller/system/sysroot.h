// CSysRoot: every system file and folder the controller uses (the network and mail
// configuration, the data files under /var/opt/lib, /opt/bin, /var/www, the spool folders,
// the USB stick's mount point) is named by its board path and reached through Map, which
// puts it under the configured root folder. On the board the root is "/" and the paths stay
// as they are; on a PC it is a folder of the run, so nothing outside it is ever written.
//
// A plain value: make one where needed (from the settings' root) and keep it as long as
// convenient.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CSysRoot
{
public:
    CSysRoot(); // the root of CPcSettings::Instance()
    explicit CSysRoot(std::string sRoot);

    std::string const& Root() const { return m_sRoot; }

    // The place of an absolute board path under the root (repeated slashes and "." dropped).
    // Refused, with the reason and nothing mapped: an empty or relative path, a NUL byte, any
    // ".." component, a root folder that does not exist, and under a root other than "/" a
    // symbolic link on the way that leads out of the root. A refused path is never mapped
    // somewhere else instead.
    bool Map(std::string_view svPath, std::string& sMapped, std::string* psError = nullptr) const;

    // Creates the folders of a mapped path that are missing: all of them, or all but the last
    // component (the folders a file is about to be written into).
    bool CreateFolders(std::string_view svPath, std::string* psError = nullptr) const;
    bool CreateParentFolders(std::string_view svPath, std::string* psError = nullptr) const;

    // Why Map refuses the path; empty when it maps.
    std::string Refusal(std::string_view svPath) const;

private:
    bool CreateFoldersOf(std::string_view svPath, bool fIncludingLast, std::string* psError) const;

    std::string m_sRoot; // lexically normal, no trailing slash except for "/"
};

// A file the controller must keep (calibration, options, data) that cannot be written leaves
// an operator with a module's error screen and nothing more. These say why, in one line on
// standard error, the controller's text log (tools/run keeps it in controller.log; the log
// rings hold only the desktop program's codes). One line per cause and process however often
// a write is tried: a missing root folder is one cause for every file under it, any other
// failure one per file. A process forked after a line keeps it as told, so main's check at
// start-up speaks for every child.
namespace NSysRootReport
{
// True when the root folder is there; otherwise says so and returns false.
bool CheckRoot(CSysRoot const& root);
// svWhat names the file for a person ("Unit 2: calibration file"), sFile is its place or
// board path, svWhy the reason. When the root folder is missing, that is the line.
void CannotWrite(CSysRoot const& root, std::string_view svWhat, std::string const& sFile,
                 std::string_view svWhy);
void CannotWrite(CSysRoot const& root, std::string_view svWhat, std::string const& sFile,
                 int iErrno);
// Where the lines go instead of standard error (tests), or back there when empty; what was
// told is forgotten.
void SetSink(std::function<void(std::string const&)> fnSink);
} // namespace NSysRootReport
