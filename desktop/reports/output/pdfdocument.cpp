/*
 * Makes PDF files through a library loaded at run time from the program's own folder. The
 * constructor loads it, looks up its functions and creates an instance; if the library or one
 * function is missing, the function table stays null and later calls return null or false. A page
 * is drawn on the canvas, taken over by AddCanvasPage, and SaveToFile writes the result. A failure
 * the library reports is looked up as a text and logged.
 */
#include "pdfdocument.h"

#include "msgbox.h"
#include "programpath.h"
#include "utf8.h"

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace
{
// The screen's resolution for the page size; the model's screen is 96 pixels per inch.
SDeviceCaps ScreenCaps()
{
    return SDeviceCaps{};
}
} // namespace

CStr GetPdfLibraryFileName()
{
    return CStr(L"vtr-pdf.so");
}

namespace
{
std::filesystem::path PdfLibraryPath()
{
    return std::filesystem::path(GetProgramFileSpec().GetNativeFolder()) /
           ToUtf8(GetPdfLibraryFileName().Text());
}
} // namespace

bool IsPdfLibraryPresent()
{
    std::filesystem::path const path = PdfLibraryPath();
    std::error_code ec;
    // The error_code overload does not throw, so an unreadable folder simply gives false. This
    // only looks for the file: loading it can still fail later.
    return path.is_absolute() && std::filesystem::is_regular_file(path, ec);
}

unsigned int PdfErrorTextId(int iCode)
{
    static std::pair<int, unsigned int> const s_aTable[] = {
        {0, 2980},   {101, 2981}, {102, 2982}, {103, 2983}, {104, 2984}, {201, 2985},
        {202, 2986}, {301, 2987}, {302, 2988}, {303, 2989}, {401, 2990}, {402, 2991},
        {403, 2992}, {404, 2993}, {405, 2994}, {406, 2995}, {407, 2996}, {408, 2997},
        {409, 2998}, {410, 2999}, {411, 3000}, {412, 3001}, {501, 3002}, {999, 3003}};
    // Code 401, for example, gives text 2990. A code outside the table gives 0, which ReportError
    // takes as nothing to log, while code 0 itself has a text.
    for (auto const& [iKey, uId] : s_aTable)
        if (iKey == iCode)
            return uId;
    return 0;
}

struct CPdfDocument::SApi
{
    int (*m_pfnCreateLibrary)();
    void* (*m_pfnGetCanvasDC)(int, int, int);
    int (*m_pfnLoadFromCanvasDC)(int, double, int);
    int (*m_pfnNewPageFromCanvasDC)(int, double, int);
    int (*m_pfnSaveToFile)(int, wchar_t const*);
    int (*m_pfnLastErrorCode)(int);
    int (*m_pfnReleaseLibrary)(int);
};

namespace
{
template <class TFn> bool Find(void* hLibrary, char const* pszName, TFn& pfn)
{
    pfn = reinterpret_cast<TFn>(::dlsym(hLibrary, pszName));
    return pfn != nullptr;
}
} // namespace

CPdfDocument::CPdfDocument()
{
    SDeviceCaps const caps = ScreenCaps();
    m_iDpi = caps.m_iDpiX;
    m_iPageWidth = PageWidth(caps.m_iDpiX);
    m_iPageHeight = PageHeight(caps.m_iDpiY);
    // By its full path only: never a library of that name found along the loader's path.
    std::filesystem::path const path = PdfLibraryPath();
    if (!path.is_absolute())
        return;
    m_hLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hLibrary)
        return;
    auto pApi = std::make_unique<SApi>();
    // The chain stops at the first missing function. The table is kept only when complete, which
    // lets the other methods test m_pApi alone and not each pointer.
    bool const fAll = Find(m_hLibrary, "DPLCreateLibrary", pApi->m_pfnCreateLibrary) &&
                      Find(m_hLibrary, "DPLGetCanvasDC", pApi->m_pfnGetCanvasDC) &&
                      Find(m_hLibrary, "DPLLoadFromCanvasDC", pApi->m_pfnLoadFromCanvasDC) &&
                      Find(m_hLibrary, "DPLNewPageFromCanvasDC", pApi->m_pfnNewPageFromCanvasDC) &&
                      Find(m_hLibrary, "DPLSaveToFile", pApi->m_pfnSaveToFile) &&
                      Find(m_hLibrary, "DPLLastErrorCode", pApi->m_pfnLastErrorCode) &&
                      Find(m_hLibrary, "DPLReleaseLibrary", pApi->m_pfnReleaseLibrary);
    if (!fAll)
    {
        ::dlclose(m_hLibrary);
        // Without this the destructor would close the library a second time. The partly filled
        // table is freed by its unique_ptr on return.
        m_hLibrary = nullptr;
        return;
    }
    // From here on the destructor owns the table and deletes it.
    m_pApi = pApi.release();
    m_iInstance = m_pApi->m_pfnCreateLibrary();
}

CPdfDocument::~CPdfDocument()
{
    // The release function lives in the library, so it must run before dlclose. Only a positive
    // instance number is released.
    if (m_pApi && m_iInstance > 0)
        m_pApi->m_pfnReleaseLibrary(m_iInstance);
    delete m_pApi;
    if (m_hLibrary)
        ::dlclose(m_hLibrary);
}

int CPdfDocument::PageWidth(int iDpiX)
{
    // The cast cuts off the fraction: 96 pixels per inch times 8.27 is 793.92, which gives 793.
    // This is the width of an A4 page in inches.
    return static_cast<int>(static_cast<float>(iDpiX) * 8.27f);
}

int CPdfDocument::PageHeight(int iDpiY)
{
    // For 96 pixels per inch, 1123.2 becomes 1123.
    return static_cast<int>(static_cast<float>(iDpiY) * 11.7f);
}

IDeviceContext* CPdfDocument::GetCanvas()
{
    if (!m_pApi)
        return nullptr;
    // The library returns an untyped pointer, and the cast relies on it pointing to an
    // IDeviceContext.
    return static_cast<IDeviceContext*>(
        m_pApi->m_pfnGetCanvasDC(m_iInstance, m_iPageWidth, m_iPageHeight));
}

bool CPdfDocument::AddCanvasPage(bool fFirst)
{
    if (!m_pApi)
        return false;
    // The first page and later ones use different library calls, so the caller must pass fFirst
    // for the first page only. The resolution is the one the page width was computed from.
    int const iResult =
        fFirst ? m_pApi->m_pfnLoadFromCanvasDC(m_iInstance, static_cast<double>(m_iDpi), 3)
               : m_pApi->m_pfnNewPageFromCanvasDC(m_iInstance, static_cast<double>(m_iDpi), 3);
    if (iResult == 0)
        ReportError();
    return iResult != 0;
}

bool CPdfDocument::SaveToFile(std::filesystem::path const& path)
{
    if (!m_pApi)
        return false;
    // The library takes wide characters. The named string keeps the buffer alive for the length of
    // the call.
    std::wstring const sPath = path.wstring();
    int const iResult = m_pApi->m_pfnSaveToFile(m_iInstance, sPath.c_str());
    if (iResult == 0)
        ReportError();
    return iResult != 0;
}

void CPdfDocument::ReportError()
{
    // Both callers have tested m_pApi before coming here. The text goes only to the log; the
    // caller learns of the failure from the false result.
    if (unsigned int const uId = PdfErrorTextId(m_pApi->m_pfnLastErrorCode(m_iInstance)))
        CMsgBox().Log(CStr(uId));
}
