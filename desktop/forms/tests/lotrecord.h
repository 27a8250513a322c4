// A lot of samples as the editors' tests edit it: three texts, shown in edits 1001 to 1003.
#pragma once

#include "cstr.h"
#include "datacontainer.h"

#include <cstdint>
#include <istream>
#include <ostream>

// Keeps three texts in one array and clears, measures, reads and writes them by looping over it in
// index order, so ReadBody takes them back in the sequence WriteBody put them out.
class CTestLotRecord : public CDataContainer
{
public:
    CTestLotRecord(CStr const& sName, CStr const& sLot, CStr const& sCount)
        : m_asText{sName, sLot, sCount}
    {
    }
    void Clear() override
    {
        for (CStr& s : m_asText)
            s.Clear();
    }
    std::uint32_t GetSize() override
    {
        std::uint32_t ul = 1;
        for (CStr const& s : m_asText)
            ul += static_cast<std::uint32_t>(s.GetStoredSize());
        return ul;
    }
    std::int16_t ReadBody(std::istream& is) override
    {
        for (CStr& s : m_asText)
            s.Read(is);
        // good() is also false once eofbit is set, so a read that runs into the end returns 0.
        return is.good() ? 1 : 0;
    }
    std::int16_t WriteBody(std::ostream& os) override
    {
        for (CStr const& s : m_asText)
            s.Write(os);
        return os.good() ? 1 : 0;
    }

    // Edit fields are bound to these elements by address.
    CStr m_asText[3];
};
