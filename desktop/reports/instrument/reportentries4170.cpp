#include "reportentries4170.h"

#include "optionkeys.h"
#include "reportlist4170.h"
#include "samplelog.h"
#include "summaryreport.h"
#include "typeregistration.h"

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextEquilName = 23820,
    eTextEquilInstance = 23841,
    eTextLongName = 23087,
    eTextShortName = 23088,
    eTextTableInstance = 3103,
    eTextGraphInstance = 23837,
    eTextNoGraphInstance = 23838,
    eTextTrendName = 23808,
    eTextTrendY = 23059,
    eTextTrendX = 23053,
    eTextTabKind0 = 24074,
    eTextTabKind1 = 24075,
    eTextTabKind2 = 3609,
    eTextUnknown = 3433
};

CStr TabularKindText(CTabularReportDataEdit::ETabReportType e)
{
    switch (e)
    {
    case CTabularReportDataEdit::eStandardKind:
        return TextOf(eTextTabKind0);
    case CTabularReportDataEdit::eSecondKind:
        return TextOf(eTextTabKind1);
    case CTabularReportDataEdit::eCombinedKind:
        return TextOf(eTextTabKind2);
    }
    return TextOf(eTextUnknown);
}

bool RegisterEntries()
{
    using NMeta::NameOf;
    bool fOk = NMeta::TClassRegistration<CEquilReportDataEdit>(NameOf(24066))
                   .Base<CEquilReportData>()
                   .Enum(&CEquilReportDataEdit::m_eDefaultQuantity, &GetEquilQuantityValueText,
                         NameOf(24067))
                   .Register();
    fOk =
        NMeta::TClassRegistration<CTrendPlotDataEdit>(NameOf(24080))
            .Base<CTrendPlotData>()
            .Enum(&CTrendPlotDataEdit::m_eInitialXAxis, &GetTrendXQuantityValueText, NameOf(24081))
            .Enum(&CTrendPlotDataEdit::m_eInitialYAxis, &GetTrendYQuantityValueText, NameOf(24082))
            .Register() &&
        fOk;
    fOk = NMeta::TClassRegistration<CTabularReportDataEdit>(NameOf(3567))
              .Base<CTabularReportData>()
              .Text(&CTabularReportDataEdit::m_sDefaultName, NameOf(3450))
              .Enum(&CTabularReportDataEdit::m_eKind, &TabularKindText, NameOf(3465))
              .Register() &&
          fOk;
    fOk =
        NMeta::TClassRegistration<CSummaryReportDataEdit>().Base<CSummaryReportData>().Register() &&
        fOk;
    fOk =
        NMeta::TClassRegistration<CCombinedReportDataEdit>().Base<CReport4170>().Register() && fOk;
    fOk = NMeta::TClassRegistration<COptionsReportDataEdit>().Base<CReport4170>().Register() && fOk;
    fOk =
        NMeta::TClassRegistration<CSampleLogReportDataEdit>().Base<CReport4170>().Register() && fOk;
    return NMeta::TClassRegistration<CReportSpumex>().Base<CReport4170>().Register() && fOk;
}
bool const s_fEntriesDescribed = RegisterEntries();
} // namespace

// --- equilibration --------------------------------------------------------------------------

CEquilReportDataEdit::CEquilReportDataEdit(EQuantity eDefault) : m_eDefaultQuantity(eDefault)
{
    CEquilReportDataEdit::Clear();
}

void CEquilReportDataEdit::Clear()
{
    CEquilReportData::Clear();
    auto axis = [](CGraphAxisOptions& options, TFormatter<double> const& f)
    {
        options.m_fAutoRange = 1;
        options.SetMinimum(TFormattedNumeric<double>(f, f.GetMinimum()));
        options.SetMaximum(TFormattedNumeric<double>(f, f.GetMaximum()));
    };
    axis(m_XAxis, g_fmtKynMinutes);
    axis(m_YAxis, g_fmtKynFillPressure);
    m_eQuantity = m_eDefaultQuantity;
}

CStr CEquilReportDataEdit::GetName()
{
    return CStr(FormatFromStringId(eTextEquilName) %
                TextOf(eTextLongName + 2 * m_eQuantity).Text());
}

CStr& CEquilReportDataEdit::GetSectionName(CStr& sOut, int iIndex)
{
    unsigned int uiInstance = eTextTableInstance;
    if (iIndex != 0 || m_fTable == 0)
        uiInstance = m_fGraph != 0 ? eTextGraphInstance : eTextNoGraphInstance;
    sOut = CStr(FormatFromStringId(eTextEquilInstance) %
                TextOf(eTextShortName + 2 * m_eQuantity).Text() % TextOf(uiInstance).Text());
    return sOut;
}

// --- tabular --------------------------------------------------------------------------------

CTabularReportDataEdit::CTabularReportDataEdit(CStr const& sDefaultName, int iKind)
    : m_sDefaultName(sDefaultName), m_eKind(static_cast<ETabReportType>(iKind))
{
    CTabularReportDataEdit::Clear();
}

void CTabularReportDataEdit::Clear()
{
    if (m_eKind != eStandardKind)
        CTabularReportData::Clear();
    else
    {
        // Cycle number, volume and its deviation, density and its deviation, time, temperature.
        static constexpr std::uint16_t s_auColumns[eColumnCount] = {1, 4, 14, 5, 15, 11, 10};
        for (int i = 0; i < eColumnCount; ++i)
            m_aeColumn[static_cast<std::size_t>(i)] = static_cast<ETableColumn>(s_auColumns[i]);
        for (TFlags* p : {&m_anAverage, &m_anStdDev})
            (*p)[0] = (*p)[1] = 1;
        m_wInclude = 1;
    }
    m_sTitle = m_sDefaultName;
}

// --- trend plot -----------------------------------------------------------------------------

CTrendPlotDataEdit::CTrendPlotDataEdit(NTrendPlot::EXAxis eX, NTrendPlot::EYAxis eY,
                                       bool fInteractive)
    : m_eInitialXAxis(eX), m_eInitialYAxis(eY), m_fInteractive(fInteractive)
{
    CTrendPlotDataEdit::Clear();
}

void CTrendPlotDataEdit::Clear()
{
    CTrendPlotData::Clear();
    m_eXAxis = m_eInitialXAxis;
    m_eYAxis = m_eInitialYAxis;
    SetGraphRangeFormatter(m_eYAxis);
}

CStr CTrendPlotDataEdit::GetName()
{
    return CStr(FormatFromStringId(eTextTrendName) % TextOf(eTextTrendY + 2 * m_eYAxis).Text() %
                TextOf(eTextTrendX + 2 * m_eXAxis).Text());
}

// --- combined -------------------------------------------------------------------------------

CCombinedReportDataEdit::CCombinedReportDataEdit()
    : m_pList(std::make_unique<CCombinedReportList4170>())
{
}

CCombinedReportDataEdit::~CCombinedReportDataEdit() = default;

void CCombinedReportDataEdit::Clear()
{
    CReport4170::Clear();
    if (m_pList)
        m_pList->Clear();
}

std::uint32_t CCombinedReportDataEdit::GetSize()
{
    return 3 + m_pList->GetSize();
}

std::int16_t CCombinedReportDataEdit::ReadBody(std::istream& is)
{
    if (CReport4170::ReadBody(is) == 0 || m_pList->Read(is) == 0)
        return 0;
    return is.good() ? 1 : 0;
}

std::int16_t CCombinedReportDataEdit::WriteBody(std::ostream& os)
{
    if (CReport4170::WriteBody(os) == 0 || m_pList->Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

// --- sample log -----------------------------------------------------------------------------

CStr CSampleLogReportDataEdit::GetName()
{
    return CStr(CSampleLog::GetLogTableTitleId());
}
} // namespace NKyn
