/*
 * Passes packets between two in-process ends by way of the window message queue. Send notes where
 * up to three parts lie and posts the end's message number and id; when that message comes out of
 * the queue, OnDelivery looks the end up by id and Deliver copies the parts into the peer's
 * receive buffer, then tells the peer and last the sender. If the peer has no free buffer it keeps
 * the sender's id, and its BufferFreed posts the delivery again.
 */
#include "commphysicallocal.h"

#include "localdelivery.h"
#include "socketwnd.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
std::map<std::uint32_t, CCommPhysicalLocalBase*> s_ends;
bool s_afInUse[NLocalDelivery::eNumMessages] = {};
std::uint32_t s_uiNextId = 1;

void OnDelivery(unsigned int uMsg, TLParam lEnd)
{
    // Ids are 32 bits wide: without this range check a value such as 0x100000001 would be cut down
    // to 1 and reach the wrong end.
    if (lEnd <= 0 || static_cast<std::uint64_t>(lEnd) > 0xFFFFFFFFu)
        return;
    if (CCommPhysicalLocalBase* pEnd =
            CCommPhysicalLocalBase::FromId(static_cast<std::uint32_t>(lEnd)))
        pEnd->Deliver(uMsg);
}
} // namespace

// Where the deliveries go while no main window hands them on.
class CLocalWindow : public CSubclassWnd
{
public:
    explicit CLocalWindow(CWinModel& model)
    {
        SCreateParams params;
        params.m_uStyle = 0;
        params.m_sClassName = L"VELTRA_LOCALWINDOW";
        params.m_fMessageOnly = true;
        CreateWindow(model, params);
    }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (NLocalDelivery::Deliver(msg.m_uMsg, msg.m_wParam, msg.m_lParam))
            return 0;
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

CCommPhysicalLocalBase::CCommPhysicalLocalBase(CCommPhysicalLocalBase* pPeer) : m_pPeer(pPeer)
{
    NLocalDelivery::SetHandler(&OnDelivery);
    // If only the first and third numbers are taken, ui stops at 1. With none free, m_uMsg keeps
    // eNoMessage.
    for (unsigned int ui = 0; ui < NLocalDelivery::eNumMessages; ++ui)
        if (!s_afInUse[ui])
        {
            s_afInUse[ui] = true;
            m_uMsg = NLocalDelivery::eFirstMessage + ui;
            break;
        }
    m_uiId = s_uiNextId++;
    // 0 is skipped after a wrap because it stands for "no sender waiting".
    if (s_uiNextId == 0)
        s_uiNextId = 1;
    s_ends[m_uiId] = this;
}

CCommPhysicalLocalBase::~CCommPhysicalLocalBase()
{
    s_ends.erase(m_uiId);
    // eNoMessage is not in the pool, so the subtraction would index outside the table.
    if (IsUsable())
        s_afInUse[m_uMsg - NLocalDelivery::eFirstMessage] = false;
    if (m_pPeer && m_pPeer->m_pPeer == this)
        m_pPeer->m_pPeer = nullptr;
}

CCommPhysicalLocalBase* CCommPhysicalLocalBase::FromId(std::uint32_t uiId)
{
    auto const it = s_ends.find(uiId);
    return it == s_ends.end() ? nullptr : it->second;
}

bool CCommPhysicalLocalBase::IsWaitingForBuffer() const
{
    // The mark is kept by the peer and outlasts a ResetSend, so this end's own flags are tested
    // too.
    return m_fPending && !m_fCancelled && m_pPeer && m_pPeer->m_uiWaitingSender == m_uiId;
}

void CCommPhysicalLocalBase::Send(char const* p1, int n1, char const* p2, int n2, char const* p3,
                                  int n3)
{
    // Only the addresses are stored: the caller's memory must stay valid until NotifyDataSent or
    // ResetSend.
    m_aParts[0] = {p1, p1 ? std::max(n1, 0) : 0};
    m_aParts[1] = {p2, p2 ? std::max(n2, 0) : 0};
    m_aParts[2] = {p3, p3 ? std::max(n3, 0) : 0};
    m_fCancelled = false;
    m_fPending = true;
    // An end without a number of the pool never sends: its start-up has failed already.
    if (IsUsable())
        Post();
}

void CCommPhysicalLocalBase::ResetSend()
{
    m_fCancelled = true;
    m_fPending = false;
}

void CCommPhysicalLocalBase::Post()
{
    CWinModel* pModel = CWinModel::Current();
    if (!pModel)
        return;
    TWndHandle hWnd = NLocalDelivery::GetMainWindow();
    if (hWnd == 0 || !pModel->FromHandle(hWnd))
    {
        CLocalWindow* pWindow = CurrentSocketWindow<CLocalWindow>();
        hWnd = pWindow ? pWindow->GetSafeHwnd() : 0;
    }
    if (hWnd != 0)
        pModel->PostMessage(hWnd, m_uMsg, 0, static_cast<TLParam>(m_uiId));
}

void CCommPhysicalLocalBase::Deliver(unsigned int uMsg)
{
    if (m_fCancelled || !m_fPending || uMsg != m_uMsg || !m_pPeer)
        return;
    char* const pBuffer = m_pPeer->GetRecieveBuff();
    if (!pBuffer)
    {
        // This link counts as reliable: a packet dropped here would be lost for good.
        m_pPeer->m_uiWaitingSender = m_uiId;
        return;
    }
    int iCopied = 0;
    for (SPart const& part : m_aParts)
    {
        // Cuts the packet at 1034 bytes: after parts of 4 and 1000 bytes, a third of 100 gets only
        // 30.
        int const n = std::min(part.m_n, static_cast<int>(eMaxPacket) - iCopied);
        if (n <= 0)
            continue;
        std::memcpy(pBuffer + iCopied, part.m_p, static_cast<std::size_t>(n));
        iCopied += n;
    }
    // Cleared before the callbacks, so that a Send made from inside one of them is not wiped out.
    m_fPending = false;
    m_pPeer->NotifyDataAvailable(iCopied);
    NotifyDataSent();
}

void CCommPhysicalLocalBase::BufferFreed()
{
    std::uint32_t const uiSender = m_uiWaitingSender;
    m_uiWaitingSender = 0;
    // The delivery is tried again from the queue, not inside the receiver's own handling.
    if (CCommPhysicalLocalBase* pSender = uiSender ? FromId(uiSender) : nullptr)
        pSender->Post();
}

CCommPhysicalLocal::CCommPhysicalLocal()
    : CCommPhysicalLocalBase(&m_FarEnd), m_FarEnd(this), m_FarLink(&m_FarEnd)
{
}

// The far end is a member and goes before the base; its destructor clears the base's m_pPeer while
// that still exists.
CCommPhysicalLocal::~CCommPhysicalLocal() = default;
