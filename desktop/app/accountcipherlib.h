// CAccountCipherLib: the binding of the account-data cipher library ("vtr-crypto.so", see
// platform/crypto), through which the account file is read and written; the program never
// touches the file's bytes itself. Made on the stack for one use: construction loads the
// library from the program's folder by its full path (never a search), destruction unloads
// it.
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <cstdint>

class CAccountCipherLib
{
public:
    CAccountCipherLib();
    ~CAccountCipherLib();
    CAccountCipherLib(CAccountCipherLib const&) = delete;
    CAccountCipherLib& operator=(CAccountCipherLib const&) = delete;

    bool IsLoaded() const { return m_hModule != nullptr; }

    // Fills the six caller-owned buffers (capacities 513, 256, 31, 100, 100, 260). Without the
    // library or its function: the system's code for it (ENOENT, ELIBBAD) and nothing called.
    void Decrypt(CStr const& sPath, wchar_t* pUser, wchar_t* pPassword, wchar_t* pDomain,
                 wchar_t* pDeveloperGroup, wchar_t* pAnalystGroup, wchar_t* pFolder,
                 std::int32_t& iError);
    // The function's own answer; 0 when it could not be called (the code says why).
    std::int32_t Encrypt(CStr const& sUser, CStr const& sPassword, CStr const& sDomain,
                         CStr const& sDeveloperGroup, CStr const& sAnalystGroup,
                         CStr const& sFolder, CStr const& sPath, std::int32_t& iError);

    // The library's file: beside the program.
    static CFileSpec GetLibraryFileSpec();

private:
    void* Lookup(char const* pszName, std::int32_t& iError) const;

    void* m_hModule = nullptr;
    int m_iLoadError = 0;
};
