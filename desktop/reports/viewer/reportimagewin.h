// The image pane: an image item's picture, a bitmap or an enhanced metafile, stretched onto
// the item's place on the screen and on paper; a right click (or Shift+F10) lets the user
// take another EMF picture for it. Metafiles are shared by every pane through one cache
// with use counts, so that a logo in many reports is read once while any pane shows it.
#pragma once

#include "filespec.h"
#include "reportitemview.h"
#include "winemf.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CReportImageData;

struct SMetafileCache
{
    struct SEntry
    {
        CStr m_sName;
        std::uint16_t m_nUses = 0;
        std::shared_ptr<CEnhMetafile> m_pMetafile; // null: the file could not be read
    };

    // The process's cache.
    static SMetafileCache& Instance();
    void Acquire(CStr const& sName);
    CEnhMetafile const* Lookup(CStr const& sName) const;
    void Release(CStr const& sName);

    int m_nCapacity = 4;
    int m_nCount = 0;
    std::vector<SEntry> m_entries = std::vector<SEntry>(4);
};

class CReportImageWin : public CReportDataItemViewBase
{
public:
    // What a right click asks for a new picture (the EMF file chooser unless a test set one).
    using TChooser = std::function<CFileSpec()>;
    static void SetChooser(TChooser fn);
    // The picture file the person chooses; empty when cancelled.
    static CFileSpec ChoosePictureFile();

    ~CReportImageWin() override;

    void LinkData(CReportDataItemBase* pData) override;
    void OnDataChange(std::uint32_t ulCode) override;
    bool CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent) override;
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    void CopyAsText(std::wostream& /*os*/) override {}
    void Paint(IDeviceContext& dc) override;

    void DrawPicture(IDeviceContext& dc, int nLeft, int nTop, int nRight, int nBottom);
    bool HoldsMetafile() const { return m_fMetafileHeld; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void ReleaseMetafile();
    void ChoosePicture();

    CReportImageData* m_pImage = nullptr;
    bool m_fMetafileHeld = false;
    CStr m_strMetafileKey;
    std::int32_t m_cxClient = 0;
    std::int32_t m_cyClient = 0;
};
