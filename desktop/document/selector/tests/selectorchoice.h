// The file selector that a command under test opens, as the tests read and answer it: the
// selector that is up, and its list's rows with some of them selected as clicks would.
#pragma once

#include "fileselector.h"
#include "listctrlfield.h"
#include "winmodel.h"

#include <algorithm>
#include <string>
#include <vector>

inline CFileSelector* ActiveSelector(CWinModel const& model)
{
    CWnd* pWnd = model.FromHandle(model.GetActiveWindow());
    if (!pWnd)
        return nullptr;
    for (CWndHook* p : pWnd->GetHooks())
        if (auto* pSelector = dynamic_cast<CFileSelector*>(p))
            return pSelector;
    return nullptr;
}

// The names of the listed rows; the rows of the names given are selected, the others not.
inline std::vector<std::wstring> ListAndSelect(CFileSelector& selector,
                                               std::vector<std::wstring> const& selected)
{
    std::vector<std::wstring> names;
    CWnd* pList = selector.GetListField()->GetSafeWnd();
    int const iRows = static_cast<int>(pList->SendMessage(eLvmGetItemCount));
    for (int iRow = 0; iRow < iRows; ++iRow)
    {
        SLvItem item;
        item.m_uMask = eLvifParam;
        item.m_iItem = iRow;
        pList->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&item));
        auto const* pRow = reinterpret_cast<SFileListRow const*>(item.m_lParam);
        names.push_back(pRow ? pRow->m_sFileName.Text() : std::wstring());
        SLvItem state;
        bool const fWanted =
            std::find(selected.begin(), selected.end(), names.back()) != selected.end();
        state.m_uState = fWanted ? eLvisSelected : 0u;
        state.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(iRow),
                           reinterpret_cast<TLParam>(&state));
    }
    return names;
}
