#include "unitseldlg.h"

#include "appmainwnd.h"
#include "radiofield.h"
#include "unitselectionchangenotify.h"
#include "zmenu.h"

#include <algorithm>

namespace
{
std::uint16_t s_nTemplateId = 0;

int IndexOfUnit(SUnitSelectionEntry const& group, std::int16_t nUnit)
{
    auto const it = std::find(group.m_anUnits.begin(), group.m_anUnits.end(), nUnit);
    return it == group.m_anUnits.end() ? 0 : static_cast<int>(it - group.m_anUnits.begin());
}

void SelectGroupUnit(SUnitSelectionEntry const& group, int iIndex)
{
    if (iIndex >= 0 && iIndex < static_cast<int>(group.m_anUnits.size()) && group.m_pKind)
        group.m_pKind->SelectUnit(group.m_anUnits[static_cast<std::size_t>(iIndex)]);
}
} // namespace

CUnitSelDlg::CUnitSelDlg(CWnd* pParent)
    : CMessageFormDlg(pParent, s_nTemplateId, false, CStr(), true)
{
    std::vector<SUnitSelectionEntry> const& groups = GetActiveUnitList();
    // Sized once: the radio fields hold pointers into the chosen indices.
    m_aiChosen.assign(groups.size(), 0);
    m_aiApplied.assign(groups.size(), 0);
    m_aiAtOpening.assign(groups.size(), 0);
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        SUnitSelectionEntry const& group = groups[i];
        int const iIndex = group.m_pKind ? IndexOfUnit(group, group.m_pKind->GetUnit()) : 0;
        m_aiChosen[i] = m_aiApplied[i] = m_aiAtOpening[i] = iIndex;
        int const iFirst = group.m_nFirstControlId;
        int const iLast = iFirst + std::max<int>(static_cast<int>(group.m_anUnits.size()), 1) - 1;
        auto* pRadio = new CVXRadioField(iFirst, iLast, &m_aiChosen[i]);
        AddField(pRadio);
        if (i == 0)
            SetCurrentField(pRadio);
        // Every group, so that a click in any of them applies at once.
        pRadio->AddHandler(this, &CUnitSelDlg::OnUnitClicked, eEventClick, 0);
    }
    CreateModeless(pParent, s_nTemplateId);
}

int CUnitSelDlg::OnUnitClicked(zEvent*)
{
    std::vector<SUnitSelectionEntry> const& groups = GetActiveUnitList();
    bool fChanged = false;
    for (std::size_t i = 0; i < groups.size() && i < m_aiChosen.size(); ++i)
        if (m_aiChosen[i] != m_aiApplied[i])
        {
            SelectGroupUnit(groups[i], m_aiChosen[i]);
            m_aiApplied[i] = m_aiChosen[i];
            fChanged = true;
        }
    if (fChanged)
        NotifyUnitsReset();
    return 1;
}

bool CUnitSelDlg::OnCancelQuery()
{
    std::vector<SUnitSelectionEntry> const& groups = GetActiveUnitList();
    for (std::size_t i = 0; i < groups.size() && i < m_aiAtOpening.size(); ++i)
        SelectGroupUnit(groups[i], m_aiAtOpening[i]);
    NotifyUnitsReset();
    return true;
}

CBaseUnitsDialogHandler& CBaseUnitsDialogHandler::Instance()
{
    static CBaseUnitsDialogHandler s_handler;
    return s_handler;
}

int CBaseUnitsDialogHandler::OnUnitsCommand(zEvent*)
{
    // Modeless: the dialog deletes itself when its window goes, or now when it has none.
    auto* pDialog = new CUnitSelDlg(GetAppMainWnd());
    if (!pDialog->GetWnd())
        delete pDialog;
    return 1;
}

bool BindUnitsCommand(std::uint16_t nTemplateId, int iGroupCount,
                      SUnitSelectionEntry const* pGroups)
{
    s_nTemplateId = nTemplateId;
    AddUnitSelectionEntries(iGroupCount, pGroups);
    CWnd* pMain = GetAppMainWnd();
    auto* pMenu =
        pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle())) : nullptr;
    if (!pMenu)
        return false;
    pMenu->AddCommandHandler(&CBaseUnitsDialogHandler::Instance(),
                             &CBaseUnitsDialogHandler::OnUnitsCommand,
                             CBaseUnitsDialogHandler::eUnitsCommand);
    return true;
}

std::uint16_t GetUnitsDialogTemplate()
{
    return s_nTemplateId;
}
