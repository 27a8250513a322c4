// CReportLogDlg: asks for the first day of a log report (a date picker in place of the
// template's control 1000) and edits a copy of the report's destination through the
// destination sub-editor, when one is installed. The caller's destination changes only on
// OK. With a unit, the chosen day is remembered as the unit's "LogStartDate". The instrument
// log view and the audit trail run it modally for one report.
#pragma once

#include "formdialog.h"
#include "reportdest.h"

#include <cstdint>
#include <memory>

class CInstUnitIf;

class CReportLogDlg : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1267,
        ePickerId = 1000,
        eBadDateText = 33172,
        eBadTimeText = 33173
    };
    enum : std::int64_t
    {
        eDefaultSpan = 2678400 // 31 days back
    };

    CReportLogDlg(CWnd* pParent, int iTemplateId, CReportDest& dest,
                  std::shared_ptr<CInstUnitIf> pUnit);
    // The caption text becomes the window title.
    CReportLogDlg(CWnd* pParent, int iTemplateId, CReportDest& dest,
                  std::shared_ptr<CInstUnitIf> pUnit, unsigned int uiCaptionTextId);
    ~CReportLogDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // Midnight local time of the chosen day; valid once the dialog ended with OK.
    std::int64_t GetStartTime() const { return m_iStartTime; }
    CWnd* GetPicker() const;

    // The picker's text "MM/dd/yyyy" as local midnight of that day: false for a year before
    // 1900, a month outside 1 to 12, a day outside 1 to 31 (iTextId: eBadDateText) or a day
    // that has no time (eBadTimeText).
    static bool ParsePickedDate(CStr const& sText, std::int64_t& iTime, unsigned int& uiTextId);

private:
    void SetPickerTime(std::int64_t iTime);

    TWndHandle m_hPicker = 0;
    std::int64_t m_iStartTime = 0;
    CReportDest m_WorkDest;
    CReportDest& m_Dest;
    std::shared_ptr<CInstUnitIf> m_pUnit;
    unsigned int m_uiCaptionTextId = 0;
};
