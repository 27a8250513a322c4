// The models that tests/fixtures/reportfile_ref.py and reportxml_ref.py describe, built
// through the model's own operations, for the file and XML tests. Every builder resets the
// items' name and id source first, as the scripts count from there.
#pragma once

#include "reportitem.h"
#include "reportmodel.h"
#include "reporttable.h"

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

inline double const kNaN = std::numeric_limits<double>::quiet_NaN();

template <std::size_t N> std::string RefBytes(unsigned char const (&a)[N])
{
    return std::string(reinterpret_cast<char const*>(a), N);
}

inline std::string WrittenBytes(CReportModel const& model)
{
    std::ostringstream os;
    model.WriteReportFile(os);
    return os.str();
}

inline CDataSetColumn& NewColumn(CReportModel& model, CStr const& sHeading)
{
    CDataSetColumn& col = *model.NewDataSetColumn().m_pColumn;
    col.SetHeading(sHeading);
    return col;
}

inline void AddNumbers(CDataSetColumn& col, std::initializer_list<double> values)
{
    col.AddNumbers(values.begin(), values.size());
}

inline std::unique_ptr<CReportModel> ColumnsModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CDataSetColumn& names = NewColumn(*p, L"Name");
    names.AddString(L"alpha");
    names.AddString(L"");
    names.AddString(L"\u00e9t\u00e9");
    AddNumbers(NewColumn(*p, L"Volume"), {0.1, kNaN, 1234567.0, -2.5e-300});
    NewColumn(*p, L"Empty");
    p->SetTitle(L"Columns");
    return p;
}

inline std::unique_ptr<CReportModel> TextModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    auto* pText = static_cast<CReportTextData*>(p->AddReportType(L"Summary")->AddTextItem());
    pText->SetText(L"Hello, report");
    p->SetTitle(L"A text");
    return p;
}

inline std::unique_ptr<CReportModel> TableModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CDataSetColumn& pressure = NewColumn(*p, L"Pressure");
    AddNumbers(pressure, {1.5, 0.0005, 12345.0});
    CDataSetColumn& label = NewColumn(*p, L"Label");
    label.AddString(L"a");
    label.AddString(L"b");
    CReportTableData* pTable = p->AddReportType(L"Results")->AddTableItem();
    pTable->AddColumn(0, L"Pressure", &pressure)->SetAutoFormat(3, 10000.0, 0.001, 2);
    pTable->AddColumn(1, L"Label", &label);
    pTable->SetTitle(L"Results");
    p->SetTitle(L"A table");
    return p;
}

// Numbers and characters the XML must turn into its own text; a hidden column.
inline std::unique_ptr<CReportModel> NumbersModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CDataSetColumn& wide = NewColumn(*p, L"Wide");
    AddNumbers(wide, {0.1, 1234567.0, kNaN, -2.5e-300, 100000.0, 1e6});
    CDataSetColumn& hidden = NewColumn(*p, L"Hidden");
    hidden.AddString(L"not written");
    CDataSetColumn& odd = NewColumn(*p, L"Odd");
    odd.AddString(L"tab\there");
    odd.AddString(L"bell\x07");
    odd.AddString(L"\u00e9t\u00e9 \u20ac");
    CReportTableData* pTable = p->AddReportType(L"")->AddTableItem();
    pTable->AddColumn(0, L"Wide\bheading", &wide);
    pTable->AddColumn(1, L"Hidden", &hidden)->m_byFlags &= ~STableColumnInfo::eShown;
    pTable->AddColumn(2, L"Odd \x01 chars", &odd);
    pTable->SetTitle(L"Num\x02"
                     L"bers");
    p->SetTitle(L"Numbers");
    return p;
}

inline std::unique_ptr<CReportModel> OptionModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CDataSetColumn& labels = NewColumn(*p, L"Labels");
    for (wchar_t const* psz : {L"  Pressure: ", L"Mass", L"Volume::", L"No value"})
        labels.AddString(psz);
    CDataSetColumn& values = NewColumn(*p, L"Values");
    for (wchar_t const* psz : {L" 12.5 kPa ", L"3 g", L" 1 cm3"})
        values.AddString(psz);
    CReportTableData* pTable = p->AddReportType(L"")->AddTableItem();
    pTable->AddColumn(0, L"", &labels);
    pTable->AddColumn(1, L"", &values);
    pTable->ShowColumnHeadings(false);
    pTable->SetTitle(L"Conditions");
    p->SetTitle(L"Options");
    return p;
}
