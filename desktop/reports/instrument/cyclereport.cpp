#include "cyclereport.h"

#include "foamgeometry.h"
#include "formattednumeric.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "sample4170.h"

#include <boost/format.hpp>

namespace NKyn
{
CCalcDensora MakeReportCalculator(CSample4170 const& sample)
{
    SFoamInputs in;
    sample.GetFoamInputs(in);
    CCalcDensora calc(in.m_dCellVolume, in.m_dExpansionVolume, in.m_ubReversedFormula != 0,
                      in.m_dSampleMass, in.m_dCupVolume);
    calc.SetBulkDensity(in.m_dMaterialDensity);
    calc.SetSolidsDensity(in.m_dDensity4);
    calc.SetLiquidDensity(in.m_dDensity3);
    return calc;
}

std::vector<double> ToValues(CCalcDensoraCore::TVector const& v)
{
    return std::vector<double>(v.Data(), v.Data() + v.Size());
}

SCycleValues::SCycleValues(CSample4170& sample)
    : m_Calc(MakeReportCalculator(sample)), m_P1(sample.GetCollected().GetAnalysisSet().m_P1),
      m_P2(sample.GetCollected().GetAnalysisSet().m_P2),
      m_Temperature(sample.GetCollected().GetAnalysisSet().m_Temperature)
{
    CCollectedData4170::SCycleSet const& set = sample.GetCollected().GetAnalysisSet();
    m_Elapsed.assign(set.m_Elapsed.Data(), set.m_Elapsed.Data() + set.m_Elapsed.Size());
    m_Excluded.assign(set.m_Exclusion.Data(), set.m_Exclusion.Data() + set.m_Exclusion.Size());
}

CStr QuantityCellText(TFormatter<double> const& f, double d)
{
    TFormattedNumeric<double> value(f);
    value.SetValue(d);
    return value.FormatUnpadded();
}

CStr QuantityTextWithUnit(TFormatter<double> const& f, double d)
{
    TFormattedNumeric<double> value(f);
    value.SetValue(d);
    return value.GetTextWithUnit(0);
}

CStr ElapsedTimeText(std::uint32_t ulSeconds)
{
    return CStr(boost::wformat(L"%lu:%02lu") % (ulSeconds / 60) % (ulSeconds % 60));
}

CReportTextData* AddReportNote(CReportTypeData& type, CStr const& sText,
                               CReportDataItemBase* pPrevious, int nLeft, int nRight, int nHeight,
                               int nLinkValue)
{
    auto* pNote = static_cast<CReportTextData*>(type.AddTextItem());
    pNote->SetText(sText);
    pNote->m_bPlainText = 1;
    pNote->SetRect(SRect{nLeft, 0, nRight, nHeight}, false);
    pNote->SetReadOnly(true);
    if (pPrevious)
        pNote->LinkTo(pPrevious, nLinkValue);
    else
        pNote->ResetLinks();
    return pNote;
}
} // namespace NKyn
