/*
 * Carries one window's placement between an INI value and the live window. Init reads the value,
 * Attach applies it and starts tracking the window, Save writes the current placement back, and
 * Detach saves a last time and stops tracking. GetWindow stands between the tracked handle and its
 * use, so saving does nothing once the window or its model has gone. m_nStored tells Attach
 * whether there is a placement to apply.
 */
#include "windowplacementstore.h"

#include "inifile.h"

#include <cwchar>

CWindowPlacementStore::CWindowPlacementStore(CFileSpec const& iniFile, CStr const& sSection,
                                             CStr const& sKey, std::int16_t nOpen)
{
    Init(iniFile, sSection, sKey, nOpen);
}

CWindowPlacementStore::~CWindowPlacementStore()
{
    // A window still attached here is saved with the open flag as it stands, unlike Detach(false),
    // which clears it.
    if (GetWindow())
        Save();
}

void CWindowPlacementStore::Init(CFileSpec const& iniFile, CStr const& sSection, CStr const& sKey,
                                 std::int16_t nOpen)
{
    m_IniFile = iniFile;
    m_sSection = sSection;
    m_sKey = sKey;
    m_nOpen = nOpen;
    Read();
}

void CWindowPlacementStore::Read()
{
    CStr sValue;
    CIniFile(m_IniFile).ReadString(m_sSection, m_sKey, sValue, eValueCapacity, CStr());
    // An absent value and an empty one look alike: either leaves the open flag given to Init and
    // the placement untouched.
    m_nStored = sValue.IsEmpty() ? 0 : 1;
    if (!m_nStored)
        return;
    m_uLength = ePlacementLength;
    SWindowPlacement& p = m_Placement;
    // %i needs int targets, so the fields go through this array. Flags with the top bit set were
    // written as a negative number and turn back into the same bits on the way out.
    int aiValues[11] = {m_nOpen,
                        static_cast<int>(p.m_uFlags),
                        p.m_iShowCmd,
                        p.m_ptMinPosition.m_x,
                        p.m_ptMinPosition.m_y,
                        p.m_ptMaxPosition.m_x,
                        p.m_ptMaxPosition.m_y,
                        p.m_rcNormalPosition.m_left,
                        p.m_rcNormalPosition.m_top,
                        p.m_rcNormalPosition.m_right,
                        p.m_rcNormalPosition.m_bottom};
    // swscanf stops at the first number missing; the fields after it keep their values.
    std::swscanf(sValue.GetStringPtr(), L"%i %i %i %i %i %i %i %i %i %i %i", &aiValues[0],
                 &aiValues[1], &aiValues[2], &aiValues[3], &aiValues[4], &aiValues[5], &aiValues[6],
                 &aiValues[7], &aiValues[8], &aiValues[9], &aiValues[10]);
    m_nOpen = static_cast<std::int16_t>(aiValues[0]);
    p.m_uFlags = static_cast<std::uint32_t>(aiValues[1]);
    p.m_iShowCmd = aiValues[2];
    p.m_ptMinPosition = SPoint{aiValues[3], aiValues[4]};
    p.m_ptMaxPosition = SPoint{aiValues[5], aiValues[6]};
    p.m_rcNormalPosition = SRect{aiValues[7], aiValues[8], aiValues[9], aiValues[10]};
}

CWnd* CWindowPlacementStore::GetWindow() const
{
    // A store may outlive the model its window belonged to.
    if (!m_hWnd || !m_pModel || CWinModel::Current() != m_pModel)
        return nullptr;
    // Only now is m_pModel known to be the current model, so it may be used.
    return m_pModel->FromHandle(m_hWnd);
}

void CWindowPlacementStore::Attach(CWnd* pWnd, bool fShow)
{
    m_nOpen = 1;
    m_pModel = pWnd ? &pWnd->GetModel() : nullptr;
    m_hWnd = pWnd ? pWnd->GetHandle() : 0;
    if (!pWnd)
        return;
    if (m_nStored)
    {
        // A copy, so that hiding the window for now does not change the show command kept in
        // m_Placement.
        SWindowPlacement placement = m_Placement;
        if (!fShow)
            placement.m_iShowCmd = eSwHide;
        m_pModel->SetWindowPlacement(m_hWnd, placement);
    }
    else if (fShow)
        pWnd->ShowWindow(true);
    if (fShow)
    {
        InvalidateMainWindow();
        Save();
    }
}

bool CWindowPlacementStore::Detach(bool fKeepOpen)
{
    // Cleared before Save, which writes the flag.
    if (!fKeepOpen)
        m_nOpen = 0;
    bool const fAttached = GetWindow() != nullptr;
    if (fAttached)
    {
        Save();
        InvalidateMainWindow();
    }
    m_pModel = nullptr;
    m_hWnd = 0;
    return fAttached;
}

void CWindowPlacementStore::Save()
{
    CWnd* pWnd = GetWindow();
    SWindowPlacement placement;
    // A failed read returns before m_Placement changes, so the last good placement stays.
    if (!pWnd || !m_pModel->GetWindowPlacement(m_hWnd, placement))
        return;
    m_Placement = placement;
    m_uLength = ePlacementLength;
    CIniFile(m_IniFile).WriteString(m_sSection, m_sKey, Format(m_nOpen, placement));
    m_nStored = 1;
}

CStr CWindowPlacementStore::Format(std::int16_t nOpen, SWindowPlacement const& p)
{
    // Eleven 32-bit numbers of at most 11 characters and ten blanks make 131 characters, well
    // inside the buffer.
    wchar_t szValue[eValueCapacity] = {};
    std::swprintf(szValue, eValueCapacity, L"%i %i %i %i %i %i %i %i %i %i %i",
                  static_cast<int>(nOpen), static_cast<int>(p.m_uFlags), p.m_iShowCmd,
                  p.m_ptMinPosition.m_x, p.m_ptMinPosition.m_y, p.m_ptMaxPosition.m_x,
                  p.m_ptMaxPosition.m_y, p.m_rcNormalPosition.m_left, p.m_rcNormalPosition.m_top,
                  p.m_rcNormalPosition.m_right, p.m_rcNormalPosition.m_bottom);
    return CStr(szValue);
}

void CWindowPlacementStore::InvalidateMainWindow() const
{
    // The window's top-level window stands for the main window: the frame itself, or the
    // frame a child lives in.
    if (CWnd* pWnd = GetWindow())
        if (CWnd* pTop = pWnd->GetTopLevel())
            pTop->Invalidate();
}
