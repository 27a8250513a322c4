// A report type for the tests of report lists and options: a document part whose record is
// one u16 setting (u8 version 1, u16 setting), with its key, name and option flag, which
// counts its clears and deletions and writes one parameter table of its own.
#pragma once

#include "parametertable.h"
#include "reportlist.h"
#include "storedform.h"

#include <string>

class CTestReportType : public CReportTypeBase
{
public:
    enum : int
    {
        eFormId = 30100,
        eOptionKey = 26
    };

    CTestReportType(CCoordSubset* pOwner, std::uint16_t uwKey, std::wstring sName,
                    int* piGone = nullptr, int nOptionKey = eOptionKey)
        : CReportTypeBase(pOwner, nOptionKey), m_uwKey(uwKey), m_sReportName(std::move(sName)),
          m_piGone(piGone)
    {
    }
    ~CTestReportType() override
    {
        if (m_piGone)
            ++*m_piGone;
    }

    // Each report of a file has a segment of its own, among the record ids (below 2000).
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwKey - 1500); }
    void Clear() override
    {
        m_uwSetting = 0;
        ++m_iCleared;
    }
    std::uint32_t GetSize() override { return 3; }
    std::int16_t ReadBody(std::istream& is) override
    {
        return NStored::ReadU16(is, m_uwSetting) ? 1 : 0;
    }
    std::int16_t WriteBody(std::ostream& os) override
    {
        NStored::WriteU16(os, m_uwSetting);
        return os.good() ? 1 : 0;
    }

    CStr GetTypeName() override { return CStr(L"CTestReportType"); }
    CStr GetName() override { return CStr(m_sReportName); }
    int GetSectionCount() override { return 1; }
    int GetEditorFormId() override { return eFormId; }
    std::uint16_t GetReportKey() override { return m_uwKey; }
    CStr& GetName(CStr& sOut) override
    {
        sOut = CStr(m_sReportName);
        return sOut;
    }
    CReportTypeBase* Clone(CCoordSubset* pOwner) override
    {
        auto* p = new CTestReportType(pOwner, m_uwKey, m_sReportName, m_piGone, m_nOptionKey);
        p->m_uwSetting = m_uwSetting;
        return p;
    }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* /*pOptions*/,
                                             CReportDataItemBase* pPrevious) override
    {
        CReportDataItemBase* pLast = pPrevious;
        CParameterTable table(pReportType, &pLast, CStr(m_sReportName), 75, 775, model);
        table.AddRow(CStr(L"Setting"), CStr(std::to_wstring(m_uwSetting)));
        return table.GetTable();
    }

    std::uint16_t m_uwKey;
    std::wstring m_sReportName;
    int* m_piGone;
    std::uint16_t m_uwSetting = 0;
    int m_iCleared = 0;
};
