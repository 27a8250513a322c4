// The run and review states of the analysis wizard as far as the wizard needs them now:
// CAnalysisState keeps its own record in the wizard's part (after the state id) and decides
// whether a run read back after a restart goes on; CReviewState shows the finished run.
// The wizard owns its current state.
#pragma once

#include "analysisstateinterface.h"
#include "wizzardstate.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class CAnalysisWizard;
class CInstConfigBase;
class CInstrument;
class CSamplesData4170;
class CWizardHeader;

// What the run state and the review state share: the header of the frame.
class CKynStateCommon
{
public:
    virtual ~CKynStateCommon() = default;
    virtual void SetHeader(CWizardHeader* pHeader) { m_pHeader = pHeader; }
    CWizardHeader* GetHeader() const { return m_pHeader; }

protected:
    CWizardHeader* m_pHeader = nullptr;
};

class CAnalysisState : public CWizzardState, public CKynStateCommon, public CAnalysisStateInterface
{
public:
    enum : std::uint32_t
    {
        eRecordSize = 7
    };

    CAnalysisState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                   std::shared_ptr<CSamplesData4170> pSamples,
                   std::shared_ptr<CInstConfigBase> pUnit, std::weak_ptr<CInstrument> pInstrument);
    ~CAnalysisState() override;

    bool GetUnitMark(int, int) override { return true; }

    // The state's record: false when the stream did not give it whole.
    bool ReadRecord(std::istream& is);
    bool WriteRecord(std::ostream& os) const;
    std::uint32_t GetRecordSize() const { return eRecordSize; }
    // Whether a run read back after a restart goes on; not until runs are followed on the
    // unit.
    bool ResumeSaved() { return false; }

    std::array<std::uint8_t, eRecordSize> const& GetRecord() const { return m_aRecord; }
    void SetRecord(std::array<std::uint8_t, eRecordSize> const& a) { m_aRecord = a; }

private:
    CAnalysisWizard& m_Wizard;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::weak_ptr<CInstrument> m_pInstrument;
    std::array<std::uint8_t, eRecordSize> m_aRecord{};
};

class CReviewState : public CWizzardState, public CKynStateCommon
{
public:
    CReviewState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                 std::shared_ptr<CSamplesData4170> pSamples, std::shared_ptr<CInstConfigBase> pUnit,
                 std::weak_ptr<CInstrument> pInstrument);

private:
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::weak_ptr<CInstrument> m_pInstrument;
};
