// CPdfDocument: a PDF document made page by page through the PDF library, a shared library
// beside the program that is loaded by its full path and whose functions are looked up by
// name. Each page is drawn onto the library's canvas, an A4 page at the screen's resolution,
// and then handed to the document.
//
// The library counts as loaded only when the file loads and every function is found; a
// failing call writes the library's error text to the application log.
#pragma once

#include "cstr.h"
#include "windc.h"

#include <filesystem>

// The library's file name, and whether that file is in the program's folder (whatever it
// holds).
CStr GetPdfLibraryFileName();
bool IsPdfLibraryPresent();

// The text id of a library error code; 0 for a code without text.
unsigned int PdfErrorTextId(int iCode);

class CPdfDocument
{
public:
    // Loads the library, creates its instance and takes the screen's resolution.
    CPdfDocument();
    // Releases the instance and unloads the library.
    ~CPdfDocument();
    CPdfDocument(CPdfDocument const&) = delete;
    CPdfDocument& operator=(CPdfDocument const&) = delete;

    // A4 at the resolution, computed in single precision and truncated as the page size
    // always was: 793 by 1123 at 96 pixels per inch.
    static int PageWidth(int iDpiX);
    static int PageHeight(int iDpiY);

    bool IsLoaded() const { return m_pApi != nullptr; }
    // A blank canvas of the page size for the next page; null when the library has none.
    IDeviceContext* GetCanvas();
    // The canvas drawn becomes the first page, or a new page after the others.
    bool AddCanvasPage(bool fFirst);
    bool SaveToFile(std::filesystem::path const& path);

    int m_iDpi = 96;
    int m_iPageWidth = 0;
    int m_iPageHeight = 0;

private:
    struct SApi;
    void ReportError();

    void* m_hLibrary = nullptr;
    SApi* m_pApi = nullptr;
    int m_iInstance = 0;
};
