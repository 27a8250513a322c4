#include "comstartup.h"

bool CScrCommTransportBase::DecodeTableList(unsigned char const* p, std::size_t n,
                                            STableState* pTables, std::uint16_t* puiTables)
{
    *puiTables = 0;
    CWireReader r(p, n);
    std::uint16_t uiTables = 0;
    if (!r.Skip(eStatusSize - 2) || !r.U16(uiTables) || uiTables > eMaxTables ||
        r.Left() < std::size_t(8) * uiTables)
        return false;
    for (std::uint16_t ui = 0; ui < uiTables; ++ui)
    {
        r.U16(pTables[ui].m_uiOldest);
        r.U16(pTables[ui].m_uiNewest);
        r.U16(pTables[ui].m_uiPoints);
        r.Skip(2);
    }
    *puiTables = uiTables;
    return true;
}
