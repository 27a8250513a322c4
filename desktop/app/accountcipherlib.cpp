/*
 * Loads the cipher library from the program's folder and forwards account data to its two
 * functions. The constructor either gets a module handle or keeps an error code; Lookup finds a
 * function by name on each call and turns a failure into that code, so Decrypt and Encrypt need no
 * check of their own for a library that did not load.
 */
#include "accountcipherlib.h"

#include "programpath.h"
#include "vtrcrypto.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

CFileSpec CAccountCipherLib::GetLibraryFileSpec()
{
    CFileSpec library = GetProgramFileSpec();
    library.SetFileName(
        CStr(std::wstring(NVtrCrypto::s_pszLibraryName,
                          NVtrCrypto::s_pszLibraryName +
                              std::char_traits<char>::length(NVtrCrypto::s_pszLibraryName))));
    return library;
}

CAccountCipherLib::CAccountCipherLib()
{
    // dlopen searches the system's library folders for a name without a slash, so a path that is
    // empty or not absolute counts as a missing file.
    std::string const sPath = GetLibraryFileSpec().GetNativePath();
    struct stat st
    {
    };
    // dlopen sets no error code of its own: a missing file is told apart from a bad one.
    if (sPath.empty() || sPath.front() != '/' || ::stat(sPath.c_str(), &st) != 0)
    {
        m_iLoadError = ENOENT;
        return;
    }
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving other libraries.
    m_hModule = ::dlopen(sPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hModule)
        m_iLoadError = ELIBBAD;
}

CAccountCipherLib::~CAccountCipherLib()
{
    if (m_hModule)
        ::dlclose(m_hModule);
}

// Writes iError only on failure: ELIBBAD when the library is loaded but lacks the name, otherwise
// the code kept by the constructor.
void* CAccountCipherLib::Lookup(char const* pszName, std::int32_t& iError) const
{
    void* pFunction = m_hModule ? ::dlsym(m_hModule, pszName) : nullptr;
    if (!pFunction)
        iError = m_hModule ? ELIBBAD : m_iLoadError;
    return pFunction;
}

void CAccountCipherLib::Decrypt(CStr const& sPath, wchar_t* pUser, wchar_t* pPassword,
                                wchar_t* pDomain, wchar_t* pDeveloperGroup, wchar_t* pAnalystGroup,
                                wchar_t* pFolder, std::int32_t& iError)
{
    auto const pfn =
        reinterpret_cast<NVtrCrypto::TDecrypt3>(Lookup(NVtrCrypto::s_pszDecryptName, iError));
    if (pfn)
        pfn(sPath.GetStringPtr(), &pUser, &pPassword, &pDomain, &pDeveloperGroup, &pAnalystGroup,
            &pFolder, &iError);
}

std::int32_t CAccountCipherLib::Encrypt(CStr const& sUser, CStr const& sPassword,
                                        CStr const& sDomain, CStr const& sDeveloperGroup,
                                        CStr const& sAnalystGroup, CStr const& sFolder,
                                        CStr const& sPath, std::int32_t& iError)
{
    auto const pfn =
        reinterpret_cast<NVtrCrypto::TEncrypt3>(Lookup(NVtrCrypto::s_pszEncryptName, iError));
    if (!pfn)
        return 0;
    return pfn(sUser.GetStringPtr(), sPassword.GetStringPtr(), sDomain.GetStringPtr(),
               sDeveloperGroup.GetStringPtr(), sAnalystGroup.GetStringPtr(), sFolder.GetStringPtr(),
               sPath.GetStringPtr(), &iError);
}
