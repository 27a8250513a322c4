#include "reportimagewin.h"

#include "fileselector.h"
#include "reportimage.h"
#include "utf8.h"

#include <utility>

namespace
{
CReportImageWin::TChooser& Chooser()
{
    static CReportImageWin::TChooser s_fn;
    return s_fn;
}

constexpr unsigned s_uVkF10 = eVkF10;
} // namespace

SMetafileCache& SMetafileCache::Instance()
{
    static SMetafileCache s_cache;
    return s_cache;
}

void SMetafileCache::Acquire(CStr const& sName)
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_entries[static_cast<std::size_t>(i)].m_sName == sName)
        {
            ++m_entries[static_cast<std::size_t>(i)].m_nUses;
            return;
        }
    if (m_nCount == m_nCapacity)
    {
        m_nCapacity = 2 * m_nCapacity + 4;
        m_entries.resize(static_cast<std::size_t>(m_nCapacity));
    }
    SEntry& e = m_entries[static_cast<std::size_t>(m_nCount++)];
    e.m_sName = sName;
    e.m_nUses = 1;
    e.m_pMetafile = CEnhMetafile::ReadFile(std::filesystem::path(ToUtf8(sName.Text())));
}

CEnhMetafile const* SMetafileCache::Lookup(CStr const& sName) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_entries[static_cast<std::size_t>(i)].m_sName == sName)
            return m_entries[static_cast<std::size_t>(i)].m_pMetafile.get();
    return nullptr;
}

void SMetafileCache::Release(CStr const& sName)
{
    for (int i = 0; i < m_nCount; ++i)
    {
        SEntry& e = m_entries[static_cast<std::size_t>(i)];
        if (e.m_sName != sName)
            continue;
        if (--e.m_nUses == 0)
        {
            // The last entry takes the freed place.
            e = std::move(m_entries[static_cast<std::size_t>(m_nCount - 1)]);
            m_entries[static_cast<std::size_t>(m_nCount - 1)] = SEntry{};
            --m_nCount;
        }
        return;
    }
}

void CReportImageWin::SetChooser(TChooser fn)
{
    Chooser() = std::move(fn);
}

CReportImageWin::~CReportImageWin()
{
    ReleaseMetafile();
}

void CReportImageWin::ReleaseMetafile()
{
    if (m_fMetafileHeld)
        SMetafileCache::Instance().Release(m_strMetafileKey);
    m_fMetafileHeld = false;
}

void CReportImageWin::LinkData(CReportDataItemBase* pData)
{
    CReportDataItemViewBase::LinkData(pData);
    m_pImage = dynamic_cast<CReportImageData*>(pData);
}

void CReportImageWin::OnDataChange(std::uint32_t ulCode)
{
    if (IsHoldingChanges())
    {
        DeferChange(ulCode);
        return;
    }
    ApplyChange(ulCode);
    // The next drawing takes the item's file as it is now.
    ReleaseMetafile();
}

bool CReportImageWin::CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    AttachToParent(pItem, pParent);
    if (!CreateChild(pParent, eWsBorder | eWsTabStop))
        return false;
    SRect const rc = GetSafeWnd()->GetClientRect();
    m_cxClient = rc.m_right;
    m_cyClient = rc.m_bottom;
    return true;
}

void CReportImageWin::DrawPicture(IDeviceContext& dc, int nLeft, int nTop, int nRight, int nBottom)
{
    if (!m_pImage || GetItem() != m_pImage)
        return;
    switch (m_pImage->GetImageType())
    {
    case CReportImageData::eMetafile:
    {
        if (m_fMetafileHeld && m_strMetafileKey != m_pImage->GetPath())
            ReleaseMetafile();
        if (!m_fMetafileHeld)
        {
            m_strMetafileKey = m_pImage->GetPath();
            SMetafileCache::Instance().Acquire(m_strMetafileKey);
            m_fMetafileHeld = true;
        }
        if (CEnhMetafile const* p = SMetafileCache::Instance().Lookup(m_strMetafileKey))
            p->Play(dc, {nLeft, nTop, nRight, nBottom});
        break;
    }
    case CReportImageData::eBitmapData:
    case CReportImageData::eBitmapFile:
    {
        unsigned char const* pInfo = m_pImage->GetBitmapInfo();
        unsigned char const* pBits = m_pImage->GetBits();
        SPicture picture;
        if (pInfo && pBits && pBits > pInfo &&
            DecodeDib(
                {reinterpret_cast<char const*>(pInfo), static_cast<std::size_t>(pBits - pInfo)},
                {reinterpret_cast<char const*>(pBits), m_pImage->GetBitsSize()}, picture))
            StretchDIBits(dc, {nLeft, nTop, nRight, nBottom}, picture);
        break;
    }
    default:
        break;
    }
}

SRect CReportImageWin::PrintItem(IDeviceContext& dc, int nPage, SRect const& /*rcArea*/)
{
    if (!HasPlacement(nPage))
        return {};
    SRect const rc = GetPlacementRect(nPage);
    DrawPicture(dc, rc.m_left, rc.m_top, rc.m_right + 1, rc.m_bottom + 1);
    return GetPrintRect(dc);
}

void CReportImageWin::Paint(IDeviceContext& dc)
{
    dc.FillRect({0, 0, m_cxClient, m_cyClient}, MakeRgb(255, 255, 255));
    DrawPicture(dc, 0, 0, m_cxClient, m_cyClient);
    PaintFrame(dc);
}

CFileSpec CReportImageWin::ChoosePictureFile()
{
    return Chooser() ? Chooser()() : BrowseForEmfFile();
}

void CReportImageWin::ChoosePicture()
{
    CFileSpec const chosen = ChoosePictureFile();
    if (chosen.IsEmpty() || !m_pImage)
        return;
    m_pImage->LoadFile(chosen.GetPath());
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
    TakeFocus();
}

TLResult CReportImageWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSize:
    {
        TLResult const r = CReportDataItemViewBase::WindowProc(wnd, msg, next);
        SRect const rc = wnd.GetClientRect();
        if (rc.m_right != m_cxClient || rc.m_bottom != m_cyClient)
        {
            m_cxClient = rc.m_right;
            m_cyClient = rc.m_bottom;
            wnd.Invalidate();
        }
        return r;
    }
    case eWmRButtonUp:
        // Whether or not the item is interactive.
        ChoosePicture();
        break;
    case eWmKeyDown:
    case eWmSysKeyDown:
        if (msg.m_wParam == s_uVkF10 && wnd.GetModel().IsKeyDown(eVkShift))
        {
            ChoosePicture();
            return 0;
        }
        break;
    default:
        break;
    }
    return CReportDataItemViewBase::WindowProc(wnd, msg, next);
}
