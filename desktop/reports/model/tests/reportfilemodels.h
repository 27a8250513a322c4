// The models that tests/fixtures/reportfile_ref.py and reportxml_ref.py describe, built
// through the model's own operations, for the file and XML tests. Every builder resets the
// items' name and id source first, as the scripts count from there.
#pragma once

#include "reportgraph.h"
#include "reportheader.h"
#include "reportimage.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "reporttable.h"

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

// Builds small report models in memory whose stored form is fixed, so that a test can compare what
// the model writes with reference bytes or text. A builder resets the id source, makes the data
// columns first, then a report type and its items, which point at those columns, and last the
// title. The caller owns the model it gets back, and the columns and items belong to that model.
// Ids follow the order of creation, so moving or adding a NewColumn call changes the bytes and the
// column numbers that a surface names.
inline double const kNaN = std::numeric_limits<double>::quiet_NaN();

// The length comes from the array type, so zero bytes inside the data are kept where a plain C
// string would end at the first one. Pass byte arrays only: a string literal would also count its
// closing zero.
template <std::size_t N> std::string RefBytes(unsigned char const (&a)[N])
{
    return std::string(reinterpret_cast<char const*>(a), N);
}

// A string stream translates no line ends, so the result is byte for byte what WriteReportFile put
// out and can be compared with RefBytes.
inline std::string WrittenBytes(CReportModel const& model)
{
    std::ostringstream os;
    model.WriteReportFile(os);
    return os.str();
}

// Builders hold several of these references while they add further columns, so a column must stay
// at its address as the model's column map grows.
inline CDataSetColumn& NewColumn(CReportModel& model, CStr const& sHeading)
{
    CDataSetColumn& col = *model.NewDataSetColumn().m_pColumn;
    col.SetHeading(sHeading);
    return col;
}

// The parameter type turns whole numbers such as {0, 1, 2} into doubles, and the list's contiguous
// storage lets it go on as one pointer and count.
inline void AddNumbers(CDataSetColumn& col, std::initializer_list<double> values)
{
    col.AddNumbers(values.begin(), values.size());
}

// Data columns alone, with no report type or item: one of strings, including an empty and an
// accented one, one of numbers and one without values.
inline std::unique_ptr<CReportModel> ColumnsModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CDataSetColumn& names = NewColumn(*p, L"Name");
    names.AddString(L"alpha");
    names.AddString(L"");
    names.AddString(L"\u00e9t\u00e9");
    // NaN is unequal to itself, so a test of this column must compare bytes or use isnan, as ==
    // would fail even on a perfect read.
    AddNumbers(NewColumn(*p, L"Volume"), {0.1, kNaN, 1234567.0, -2.5e-300});
    NewColumn(*p, L"Empty");
    p->SetTitle(L"Columns");
    return p;
}

inline std::unique_ptr<CReportModel> TextModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    // The cast is unchecked and relies on AddTextItem making a CReportTextData.
    auto* pText = static_cast<CReportTextData*>(p->AddReportType(L"Summary")->AddTextItem());
    pText->SetText(L"Hello, report");
    p->SetTitle(L"A text");
    return p;
}

// The two columns differ in length, three numbers against two strings, so the last table row has a
// pressure and no label.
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
    // The three pressures spread around the two limits given here: 12345.0 lies above 10000.0,
    // 0.0005 below 0.001, and 1.5 between them.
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
    // In the usual six-digit general format 100000 stays plain while 1e6 becomes 1e+06 and 1234567
    // loses its last digit, so these values show which number format the writer uses.
    AddNumbers(wide, {0.1, 1234567.0, kNaN, -2.5e-300, 100000.0, 1e6});
    CDataSetColumn& hidden = NewColumn(*p, L"Hidden");
    hidden.AddString(L"not written");
    CDataSetColumn& odd = NewColumn(*p, L"Odd");
    odd.AddString(L"tab\there");
    // XML 1.0 allows the tab of the string before but no bell, nor the backspace, 0x01 and 0x02
    // used in the headings and title below.
    odd.AddString(L"bell\x07");
    odd.AddString(L"\u00e9t\u00e9 \u20ac");
    CReportTableData* pTable = p->AddReportType(L"")->AddTableItem();
    pTable->AddColumn(0, L"Wide\bheading", &wide);
    // Only the shown bit is cleared. The column stays in the table and in the data set, so its
    // text is still there for a writer that ignores the flag.
    pTable->AddColumn(1, L"Hidden", &hidden)->m_byFlags &= ~STableColumnInfo::eShown;
    pTable->AddColumn(2, L"Odd \x01 chars", &odd);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
    // and e of "bers" would become part of the character's code.
    pTable->SetTitle(L"Num\x02"
                     L"bers");
    p->SetTitle(L"Numbers");
    return p;
}

// Four labels stand against three values, so "No value" has no partner. Blanks and colons around
// the texts and the units after the numbers are left in for the writer to deal with.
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

// A header after SetPrepColumns(3) and 21 AddParameter calls (the 21st pair is dropped).
inline std::unique_ptr<CReportModel> HeaderModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    auto* pHeader = static_cast<CReportHeaderData*>(p->AddReportType(L"Header")->AddHeaderItem());
    pHeader->SetPrepColumns(3);
    // The labels count from 0, so the pair that is dropped is "Label 20:" with "Value 20".
    for (int i = 0; i < 21; ++i)
        pHeader->AddParameter(CStr(L"Label " + std::to_wstring(i) + L":"),
                              CStr(L"Value " + std::to_wstring(i)));
    p->SetTitle(L"A header");
    return p;
}

// A graph with titles and a legend mode but no axes, curves or data columns, so its stored form
// holds the graph's own fields and empty lists.
inline std::unique_ptr<CReportModel> GraphModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    auto* pGraph = static_cast<CReportGraphData*>(p->AddReportType(L"Graph")->AddGraphItem());
    pGraph->SetTitleText(L"Pressure against time");
    pGraph->SetSubtitleText(L"second line");
    pGraph->m_Legend.m_nMode = 4;
    p->SetTitle(L"A graph");
    return p;
}

// A logarithmic and a linear graph with every kind of record: a chain of three curves, the
// second with an overlay, the graph's own overlay, and a surface.
inline std::unique_ptr<CReportModel> GraphRecordsModel()
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    // Time, Pressure, Depth and Trace get the ids 0 to 3 in this order, and the surface below
    // refers to them by these numbers.
    CDataSetColumn& time = NewColumn(*p, L"Time");
    AddNumbers(time, {0, 1, 2, 3, 4});
    CDataSetColumn& pressure = NewColumn(*p, L"Pressure");
    AddNumbers(pressure, {1.5, 2.25, 1e6});
    CDataSetColumn& depth = NewColumn(*p, L"Depth");
    AddNumbers(depth, {10, 20});
    CDataSetColumn& trace = NewColumn(*p, L"Trace");
    AddNumbers(trace, {5, 6});
    CReportTypeData* pType = p->AddReportType(L"Graphs");

    auto* pLog = static_cast<CReportGraphData*>(pType->AddGraphItem());
    pLog->SetTitleText(L"Logarithmic");
    pLog->m_Legend.m_nMode = 1;
    pLog->AddAxis(CRSGraphAxisData::eBottom, 1, L"Time");
    CRSGraphAxisData* pY = pLog->AddAxis(CRSGraphAxisData::eLeft, 2, L"Pressure");
    pY->m_bLinear = false;
    pY->m_dMinSpan = 0.5;
    pY->SetMinorGrid(1);
    pY->SetMajorGrid(2);
    pY->m_crAxis = 0x00102030;
    CRSGraphAxisData* pRight = pLog->AddAxis(CRSGraphAxisData::eRight, 3, L"Right");
    pRight->m_bAutoMin = false;
    pRight->m_dMin = -5;
    pRight->m_bReversed = true;
    CRSGraphCurveData* pFirst = pLog->AddCurve(L"first", &time, 1, &pressure, 2, nullptr, 0);
    // The style setters run while this curve is still alone. Once curves are linked, a setter also
    // changes those further down that share the old value.
    pFirst->SetLineColor(0x00332211);
    pFirst->SetMarkerColor(0x00332211);
    pFirst->m_LabelFont.m_byRed = 0x11;
    pFirst->m_LabelFont.m_byGreen = 0x22;
    pFirst->m_LabelFont.m_byBlue = 0x33;
    pFirst->SetGraphType(3);
    pFirst->SetMarker(2);
    pFirst->SetSmoothed(false);
    pFirst->SetLineWidth(3);
    auto pSecond = std::make_unique<CRSGraphCurveData>();
    pSecond->m_sName = L"second";
    pSecond->SetColumn(0, &pressure, 1);
    pSecond->SetColumn(1, &time, 2);
    // Slope first, then intercept: the line is 2x + 1, which is 7 at x = 3.
    pSecond->SetOverlayLine(2.0, 1.0);
    pSecond->m_bLegendSameLine = true;
    auto pThird = std::make_unique<CRSGraphCurveData>();
    pThird->m_sName = L"third";
    pThird->SetColumn(0, &time, 1);
    pThird->SetColumn(1, &trace, 2);
    pThird->SetColumn(4, &depth, 2);
    // The chain is built from its tail, so each curve is complete before its ownership moves.
    // After the move pThird and pSecond are null and can set nothing more.
    pSecond->LinkCurve(std::move(pThird));
    pFirst->LinkCurve(std::move(pSecond));
    pLog->AddLineOverlay(0.5, 3.0, 1, 2);

    auto* pLinear = static_cast<CReportGraphData*>(pType->AddGraphItem());
    pLinear->SetTitleText(L"Linear");
    pLinear->AddAxis(CRSGraphAxisData::eBottom, 1, L"x");
    pLinear->AddAxis(CRSGraphAxisData::eLeft, 2, L"y");
    pLinear->AddAxis(CRSGraphAxisData::eDepthFront, 3, L"z");
    pLinear->AddCurve(L"plain", &time, 1, &time, 2, nullptr, 0);
    auto pSurface = std::make_unique<CRSGraphSurfaceData>();
    pSurface->m_nXAxisId = 1;
    pSurface->m_nYAxisId = 2;
    pSurface->m_nZAxisId = 3;
    // The surface gets column numbers only, no pointers: x is Time, z is Depth, and the y columns
    // are Pressure and Trace.
    pSurface->m_nXColumnId = 0;
    pSurface->m_nZColumnId = 2;
    pSurface->SetYColumnIds({1, 3});
    pLinear->SetSurface(std::move(pSurface));
    // Binding looks up the surface's numbers in the column map, so it has to follow SetSurface.
    // The curves above were given their column pointers directly.
    pLinear->BindToColumns(&p->GetColumns());
    p->SetTitle(L"Graph records");
    return p;
}

// Images of types 0 to 3: none, bytes held, a bitmap file and a metafile, both by path.
inline std::unique_ptr<CReportModel> ImagesModel(unsigned char const* pBitmap, std::size_t n,
                                                 CStr const& sBitmapPath, CStr const& sMetaPath)
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    CReportTypeData* pType = p->AddReportType(L"Images");
    std::unique_ptr<CReportDataItemBase> apImages[4];
    // The index in this array is also the image type the item ends up with. Item 0 is left as
    // created, which makes it the image without content.
    for (auto& pImage : apImages)
        pImage = CreateReportItem(CReportDataItemBase::eImage);
    static_cast<CReportImageData&>(*apImages[1]).SetBitmapData({pBitmap, pBitmap + n});
    static_cast<CReportImageData&>(*apImages[2]).LoadFile(sBitmapPath);
    static_cast<CReportImageData&>(*apImages[3]).LoadFile(sMetaPath);
    // Items are handed over only after they are filled, since the move leaves the array's pointers
    // null. The order of the array becomes the order in the report type.
    for (auto& pImage : apImages)
        pType->AddItem(std::move(pImage));
    p->SetTitle(L"Images");
    return p;
}
