// CSysRoot: every system file and folder the controller uses (the network and mail
// configuration, the data files under /var/opt/lib, /opt/bin, /var/www, the spool folders,
// the USB stick's mount point) is named by its board path and reached through Map, which
// puts it under the configured root folder. On the board the root is "/" and the paths stay
// as they are; on a PC it is a folder of the run, so nothing outside it is ever written.
//
// A plain value: make one where needed (from the settings' root) and keep it as long as
// convenient.
#pragma once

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

private:
    bool CreateFoldersOf(std::string_view svPath, bool fIncludingLast, std::string* psError) const;

    std::string m_sRoot; // lexically normal, no trailing slash except for "/"
};
