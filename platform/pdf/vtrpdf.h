// The PDF library: a shared library beside the desktop program that it loads at run time
// and whose functions it looks up by these names. A document is made page by page: the
// program draws a page onto the canvas (a device context of the window layer that keeps the
// drawing operations, so that texts stay texts), hands the canvas over as the first or the
// next page, and at last saves the document; every page becomes one A4 page.
//
// Results: instance ids are positive; the other calls give non-zero on success, and
// DPLLastErrorCode then tells why the last call of the instance failed.
#pragma once

#define VTR_PDF_API extern "C" __attribute__((visibility("default")))

enum EPdfError : int
{
    ePdfNoError = 0,
    ePdfCannotCreate = 101,
    ePdfOutOfMemory = 103,
    ePdfBadArgument = 104,
    ePdfNoCanvas = 202,
    ePdfNoPageSize = 301,
    ePdfNoPages = 303,
    ePdfCannotCreateFile = 401,
    ePdfWriteFailed = 402,
    ePdfBadInstance = 501
};

VTR_PDF_API int DPLCreateLibrary();
// A blank canvas of the page's size in pixels (an IDeviceContext*), owned by the instance
// until the next canvas or the instance's end; null on failure. As a printer's page does, it
// answers the printable area inside the page's margins as its size, its origin at that
// area's top left corner.
VTR_PDF_API void* DPLGetCanvasDC(int iInstance, int iWidth, int iHeight);
// The canvas drawn as the document's only page so far, or appended as a new page; the
// resolution says how many canvas pixels make an inch. Options are kept for compatibility.
VTR_PDF_API int DPLLoadFromCanvasDC(int iInstance, double dResolution, int iOptions);
VTR_PDF_API int DPLNewPageFromCanvasDC(int iInstance, double dResolution, int iOptions);
VTR_PDF_API int DPLSaveToFile(int iInstance, wchar_t const* pszPath);
VTR_PDF_API int DPLLastErrorCode(int iInstance);
VTR_PDF_API int DPLReleaseLibrary(int iInstance);
