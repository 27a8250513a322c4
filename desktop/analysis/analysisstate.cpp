#include "analysisstate.h"

#include "analysiswizard.h"
#include "samplesdata4170.h"

#include <istream>
#include <ostream>

CAnalysisState::CAnalysisState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                               std::shared_ptr<CSamplesData4170> pSamples,
                               std::shared_ptr<CInstConfigBase> pUnit,
                               std::weak_ptr<CInstrument> pInstrument)
    : CWizzardState(&wizard), m_Wizard(wizard), m_pSamples(std::move(pSamples)),
      m_pUnit(std::move(pUnit)), m_pInstrument(std::move(pInstrument))
{
    m_pHeader = pHeader;
}

CAnalysisState::~CAnalysisState() = default;

bool CAnalysisState::ReadRecord(std::istream& is)
{
    std::array<std::uint8_t, eRecordSize> a{};
    is.read(reinterpret_cast<char*>(a.data()), static_cast<std::streamsize>(a.size()));
    if (is.gcount() != static_cast<std::streamsize>(a.size()))
        return false;
    m_aRecord = a;
    return true;
}

bool CAnalysisState::WriteRecord(std::ostream& os) const
{
    os.write(reinterpret_cast<char const*>(m_aRecord.data()),
             static_cast<std::streamsize>(m_aRecord.size()));
    return static_cast<bool>(os);
}

CReviewState::CReviewState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                           std::shared_ptr<CSamplesData4170> pSamples,
                           std::shared_ptr<CInstConfigBase> pUnit,
                           std::weak_ptr<CInstrument> pInstrument)
    : CWizzardState(&wizard), m_pSamples(std::move(pSamples)), m_pUnit(std::move(pUnit)),
      m_pInstrument(std::move(pInstrument))
{
    m_pHeader = pHeader;
}
