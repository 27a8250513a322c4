// CCalibAnalysisCond4170: the conditions of a volume-calibration run (purges, cycles, their
// fill pressures, how a pressure counts as settled, the temperature and an optional run
// precision). The volume wizards own one each and keep it in their stored parts; every
// run's results take a copy. CCalibAnlCondEditor is its modal dialog, which can also take
// the values of an analysis-conditions file; Cancel undoes everything, imports included.
//
// Stored body (after the version byte, 1; little-endian, 46 bytes):
//    0 f64 purge fill pressure    8 f64 cycle fill pressure   16 u16 purges   18 u16 cycles
//   20 f64 equilibration rate    28 f64 equilibration time   36 f64 temperature
//   44 u16 equilibration mode (0 by rate, 1 after the fixed time)
// The run-precision flag and value stay in memory only.
#pragma once

#include "comchannels.h"
#include "datacontainer.h"
#include "filespec.h"
#include "formdialog.h"
#include "instrumentquantities.h"

#include <cstdint>

namespace NKyn
{
class CAnalysisCond4170;
}
class CVXCheckField;
template <class T> class CVXNumericEditField;

class CCalibAnalysisCond4170 : public CDataContainer
{
public:
    enum : std::uint32_t
    {
        eBodySize = 46
    };

    CCalibAnalysisCond4170();

    void Clear() override;
    std::uint32_t GetSize() override { return 1 + eBodySize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    UKynNumPurges const& GetPurges() const { return m_Purges; }
    DKynFillPressure const& GetPurgeFillPressure() const { return m_PurgeFillPressure; }
    UKynNumCycles const& GetCycles() const { return m_Cycles; }
    DKynFillPressure const& GetCycleFillPressure() const { return m_CycleFillPressure; }
    DKynEquilRate const& GetEquilibrationRate() const { return m_EquilRate; }
    DKynEquilTime const& GetEquilibrationTime() const { return m_EquilTime; }
    DKynTemperature const& GetTemperature() const { return m_Temperature; }
    DKynRunPrecPercentFullScale const& GetRunPrecision() const { return m_RunPrecision; }
    short GetEquilibrationMode() const { return m_nEquilMode; }
    short GetUseRunPrecision() const { return m_nUseRunPrecision; }
    void SetUseRunPrecision(short nUse) { m_nUseRunPrecision = nUse; }

    // Bytes 92 to 187 of the start record; the caller fills the rest.
    void FillStartConditions(CComOperTypes::SStartAnalysis& start) const;
    // Everything but the temperature and the run precision.
    void ImportFromAnalysisConditions(NKyn::CAnalysisCond4170 const& conditions);

private:
    friend class CCalibAnlCondEditor;

    short m_nUseRunPrecision = 0;
    DKynRunPrecPercentFullScale m_RunPrecision{0.05};
    DKynFillPressure m_PurgeFillPressure{19.5};
    DKynFillPressure m_CycleFillPressure{19.5};
    UKynNumPurges m_Purges{10};
    UKynNumCycles m_Cycles{10};
    DKynEquilRate m_EquilRate{0.005};
    DKynEquilTime m_EquilTime{10.0};
    DKynTemperature m_Temperature{20.0};
    short m_nEquilMode = 0;
};

class CCalibAnlCondEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplate = 30003,
        ePurgesId = 106,
        ePurgeFillId = 108,
        eCyclesId = 111,
        eCycleFillId = 113,
        eByRateId = 115,
        eByTimeId = 116,
        eRateId = 117,
        eTimeId = 120,
        eUseRunPrecisionId = 121,
        eRunPrecisionId = 123,
        eImportId = 1200,
        eImportFileType = 4,
        eMinCyclesForPrecision = 5
    };
    // Chooses the analysis-conditions file to import; empty: none. Tests put their own.
    using TImportChooser = CFileSpec (*)();
    static void SetImportChooser(TImportChooser pfn);

    CCalibAnlCondEditor(CCalibAnalysisCond4170& conditions, int iTemplate, CWnd* pParent,
                        bool fReadOnly);
    ~CCalibAnlCondEditor() override;

    bool OnCancelQuery() override;
    int OnImport(zEvent* pEvent);
    // Cycles below 5 cannot stop on run precision.
    int OnCyclesCommit(zEvent* pEvent);

private:
    CCalibAnalysisCond4170* m_pConditions;
    CVXCheckField* m_pUseRunPrecision = nullptr;
    CVXNumericEditField<double>* m_pRunPrecision = nullptr;
};

// The modal editor under the view's window; on OK the conditions hold the edited values.
void EditCalibAnalysisConditions(CCalibAnalysisCond4170& conditions, CWnd* pParent, bool fEditable);
