// CSPCData: what statistical process control keeps of one analysed sample: when it was
// analysed, its identifying text, the sample file, and the values of the SPC variables
// taken from it (an absent value is no value, not 0). The SPC store of an options document
// holds one per sample, always through a shared pointer.
//
// Stored form (version 1, little-endian):
//
//   0       u8    version 1
//   1       18    analysis time (SDateTime)
//   19      T     sample text (CStr)
//   19+T    F     sample file (CFileSpec)
//   19+T+F  u16   count of values
//   ...     count x {u16 variable id, f64 value}, ascending ids
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "datetime.h"
#include "filespec.h"

#include <cstdint>
#include <map>
#include <utility>

class CBaseSPCVariable;

class CSPCData : public CDataContainer
{
public:
    enum : std::uint32_t
    {
        // Version byte, time, empty text, empty file and the count word.
        eMinStoredSize = 38
    };

    CSPCData();
    explicit CSPCData(CFileSpec const& file);
    ~CSPCData() override;

    // The time fields to zero and no values; the text and the file stay.
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // Id 0 is never stored.
    void SetValue(CBaseSPCVariable const& variable, double dValue);
    void SetValue(std::uint16_t uwId, double dValue);
    std::pair<bool, double> GetValue(CBaseSPCVariable const& variable) const;
    std::pair<bool, double> GetValue(std::uint16_t uwId) const;
    std::size_t GetValueCount() const { return m_mapValues.size(); }

    // 0 when no time is set.
    TTime64 GetTime() const;
    void SetTime(TTime64 tTime);
    CStr const& GetText() const { return m_sText; }
    void SetText(CStr const& sText) { m_sText = sText; }
    CFileSpec GetFileSpec() const { return m_File; }
    CFileSpec const& GetFile() const { return m_File; }

private:
    SDateTime m_Time;
    CStr m_sText;
    CFileSpec m_File;
    std::map<std::uint16_t, double> m_mapValues;
};
