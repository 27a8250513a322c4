#include "msgsequence.h"

#include <cstdio>
#include <sstream>

namespace
{
std::string Describe(SSeqEntry const& e)
{
    std::ostringstream os;
    if (e.m_iFlags & eNote)
        os << "note   " << e.m_sWhat;
    else
        os << ((e.m_iFlags & ePosted) ? "posted " : "sent   ") << e.m_iWindow << " " << e.m_sWhat;
    os << " w=" << e.m_wParam << " l=" << e.m_lParam;
    if (e.m_iFlags & eOptional)
        os << " (optional)";
    return os.str();
}

bool Same(SSeqEntry const& want, SSeqEntry const& got)
{
    if (want.m_sWhat != got.m_sWhat)
        return false;
    int const iKinds = eSent | ePosted | eNote;
    if ((want.m_iFlags & iKinds) != (got.m_iFlags & iKinds))
        return false;
    if (!(want.m_iFlags & eNote) && want.m_iWindow != got.m_iWindow)
        return false;
    if ((want.m_iFlags & (eParams | eWParam)) && want.m_wParam != got.m_wParam)
        return false;
    if ((want.m_iFlags & eParams) && want.m_lParam != got.m_lParam)
        return false;
    return true;
}
} // namespace

CMessageSequence::CMessageSequence(CWinModel& model)
    : m_model(model), m_pAlive(std::make_shared<bool>(true))
{
    std::weak_ptr<bool> alive = m_pAlive;
    model.AddMessageHook(
        [this, alive](SMessageRecord const& rec)
        {
            if (alive.expired() || m_fPaused)
                return;
            if (!m_only.empty() && m_only.count(rec.m_msg.m_uMsg) == 0)
                return;
            if (m_except.count(rec.m_msg.m_uMsg) != 0)
                return;
            CWnd* pWnd = m_model.FromHandle(rec.m_msg.m_hWnd);
            SSeqEntry e;
            e.m_iWindow = pWnd ? pWnd->GetDlgCtrlId() : 0;
            e.m_sWhat = MessageName(rec.m_msg.m_uMsg);
            e.m_iFlags = rec.m_fPosted ? ePosted : eSent;
            e.m_wParam = rec.m_msg.m_wParam;
            e.m_lParam = rec.m_msg.m_lParam;
            m_entries.push_back(e);
        });
}

CMessageSequence::~CMessageSequence()
{
    m_pAlive.reset();
}

void CMessageSequence::Note(std::string const& sWhat, TWParam wParam, TLParam lParam)
{
    if (m_fPaused)
        return;
    m_entries.push_back(SSeqEntry{-1, sWhat, eNote, wParam, lParam});
}

std::string CMessageSequence::Listing(std::vector<SSeqEntry> const& entries)
{
    std::string s;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        std::string sIndex = std::to_string(i);
        sIndex.insert(0, sIndex.size() < 3 ? 3 - sIndex.size() : 0, ' ');
        s += sIndex + "  " + Describe(entries[i]) + "\n";
    }
    return s;
}

testing::AssertionResult CMessageSequence::Matches(std::vector<SSeqEntry> const& expected) const
{
    std::size_t iGot = 0;
    std::size_t iWant = 0;
    std::string sWhy;
    while (iWant < expected.size())
    {
        SSeqEntry const& want = expected[iWant];
        if (iGot < m_entries.size() && Same(want, m_entries[iGot]))
        {
            ++iWant;
            ++iGot;
            continue;
        }
        if (want.m_iFlags & eOptional)
        {
            ++iWant;
            continue;
        }
        sWhy = "expected row " + std::to_string(iWant) + " (" + Describe(want) + ") " +
               (iGot < m_entries.size()
                    ? "but got row " + std::to_string(iGot) + " (" + Describe(m_entries[iGot]) + ")"
                    : "but the record ended");
        break;
    }
    if (sWhy.empty() && iGot < m_entries.size())
        sWhy = "the record goes on at row " + std::to_string(iGot) + " (" +
               Describe(m_entries[iGot]) + ")";
    if (sWhy.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << sWhy << "\n--- expected:\n"
                                       << Listing(expected) << "--- recorded:\n"
                                       << Listing(m_entries);
}

void PlayScript(CWinModel& model, CScriptedInput& input)
{
    SInputEvent e;
    while (input.NextInput(e))
    {
        model.ApplyInput(e);
        model.PumpMessages();
    }
}
