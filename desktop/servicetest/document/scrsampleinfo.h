// CScrSampleInfo: the sample information of a service-test document (segment 1051 in both
// families): the common sample information with a skippable flag and a whole-number
// setting that diagnostic templates use, and a shared reference to the document's log.
//
// Stored body (version 19): the common body, then (versions 16 and up) u8 1, u16
// skippable, u16 number. Older records read as skippable 0, number 60.
#pragma once

#include "sampleinformation.h"

#include <cstdint>
#include <memory>

class CSampleLog;

class CScrSampleInfo : public CSampleInformationBase
{
public:
    enum : std::uint16_t
    {
        eSegment = 1051,
        eDefaultNumber = 60,
        eMinNumber = 1,
        eMaxNumber = 5000
    };
    enum : unsigned int
    {
        eTextSettingsTitle = 1821
    };
    enum : std::uint8_t
    {
        eFirstVersionWithSettings = 16
    };

    CScrSampleInfo(std::uint32_t iFamily, CCoordSubset* pDocument);

    std::int16_t GetSubsetId() override { return eSegment; }
    void Clear() override;
    std::uint32_t GetSize() override { return CSampleInformationBase::GetSize() + 5; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    // Fields 1 and, unless hidden, 2.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    void SetSampleLog(std::shared_ptr<CSampleLog> pLog) { m_pLog = std::move(pLog); }
    std::shared_ptr<CSampleLog> const& GetSampleLog() const { return m_pLog; }
    CStr const& GetPrefix() const { return m_sShortText; }

    std::uint32_t m_iFamily;
    std::uint16_t m_wSkippable = 0;
    std::uint16_t m_wNumber = 0;

private:
    std::shared_ptr<CSampleLog> m_pLog;
};
