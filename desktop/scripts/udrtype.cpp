/*
 * Makes the script report available as one of the instrument's reports. CUDRType owns the state
 * and shares it with its runner, so what a run stores is what the sections show. Sections follow
 * the results of the last run, whereas interactive pages follow the slots that have a script id.
 * Most of the report building is passed on to NUDRReport; this code adds the pages, the stored
 * form and the registration.
 */
#include "udrtype.h"

#include "combinedreport.h"
#include "formtemplate.h"
#include "kynpyscript.h"
#include "reportlist4170.h"
#include "scripttrust.h"
#include "typeregistration.h"
#include "udreditor.h"
#include "udrinteractive.h"
#include "udrreportface.h"

#include <algorithm>
#include <optional>

namespace
{
bool RegisterUserReport()
{
    using NMeta::NameOf;
    using TBase = SUDRConfigBase;
    bool fOk = NMeta::TClassRegistration<TBase>()
                   .YesNo(&TBase::m_bEnabled, NameOf(3633))
                   .Number(&TBase::m_nOption, NameOf(3635))
                   .Number(&TBase::m_nScriptId, NameOf(3464))
                   .Text(&TBase::m_sTitle, NameOf(3450))
                   .Register();
    // The call stands before "&& fOk" here and below, so that each class is still registered when
    // an earlier one failed.
    fOk = NMeta::TClassRegistration<SUDRConfig>().Base<TBase>().Register() && fOk;
    fOk = NMeta::TClassRegistration<SUDRState>().Register() && fOk;
    NMeta::TClassRegistration<SUDRStateKyn> state;
    state.Base<SUDRState>();
    // The index is captured by value, because the accessor is called after the loop variable is
    // gone. Each accessor returns the address of the configuration its slot holds at that time.
    for (std::size_t i = 0; i < SUDRState::eSlots; ++i)
        state.Member([i](void const* p) -> void const*
                     { return static_cast<SUDRStateKyn const*>(p)->m_apConfigs[i].get(); },
                     NMeta::RecordKind<SUDRConfig>(), NameOf(3564));
    fOk = state.Register() && fOk;
    return NMeta::TClassRegistration<NKyn::CUDRType>(NameOf(NKyn::CUDRType::eTextName))
               .Base<NKyn::CReport4170>()
               .Register() &&
           fOk;
}
// Initializing this constant is what runs the registration, during static initialization and
// without a call from elsewhere.
bool const s_fUserReportDescribed = RegisterUserReport();

NKyn::CReport4170* CreateUserReport()
{
    return new NKyn::CUDRType;
}
} // namespace

// --- the report -----------------------------------------------------------------------------

namespace NKyn
{
void CUDRType::OpenEditor(CVXBaseView* pOwner)
{
    OpenReportPage(pOwner, CUDREditor::eTemplateId,
                   [this](CTabPanelContainer* pPage)
                   { new CUDREditor(CUDREditor::eTemplateId, pPage, this, m_pState); });
}

// The state is passed to the runner as a shared pointer, so both work on the same object; the
// runner's constructor also gives it new result lists.
CUDRType::CUDRType() : m_pState(std::make_shared<SUDRStateKyn>()), m_Runner(m_pState)
{
    m_sName = GetName();
}

CStr CUDRType::GetName()
{
    return NUDRReport::GetName();
}

int CUDRType::GetSectionCount()
{
    // A report without results still has one section, which GetSectionName gives the report's own
    // name.
    return std::max(NUDRReport::GetItemCount(*m_pState), 1);
}

CStr& CUDRType::GetSectionName(CStr& sOut, int iIndex)
{
    sOut = NUDRReport::GetItemCount(*m_pState) == 0 ? GetName()
                                                    : NUDRReport::GetItemName(*m_pState, iIndex);
    return sOut;
}

CReportDataItemBase* CUDRType::BuildReportItems(int iInstance, CSample4170& /*sample*/,
                                                CReportTypeData* pReportType, CReportModel& model,
                                                CReportDataItemBase* pPrevious)
{
    return NUDRReport::BuildReportItems(*this, *m_pState, iInstance, model, pReportType, pPrevious);
}

void CUDRType::Prepare(CSample4170& sample, bool fMayAsk)
{
    // Declared outside the if so that the scope, when made, lasts until the scripts have run.
    // RunInteractive below makes it unconditionally.
    std::optional<NScriptTrust::CAskScope> scope;
    if (fMayAsk)
        scope.emplace();
    NUDRReport::RunScripts(m_Runner, *this, false, BuildSamples(sample));
}

void CUDRType::RunInteractive(CSample4170& sample)
{
    NScriptTrust::CAskScope const scope;
    NUDRReport::RunScripts(m_Runner, *this, true, BuildSamples(sample));
}

// Turns a page index into a slot number by counting only slots with a script id. With ids 0, 4, 0,
// 2, 0, page 0 is slot 1, page 1 is slot 3 and page 2 gives -1. Whether the slot is enabled plays
// no part.
int CUDRType::PageSlot(int iIndex) const
{
    for (int i = 0; i < SUDRState::eSlots; ++i)
        if (m_pState->m_apConfigs[static_cast<std::size_t>(i)]->m_nScriptId != 0 && iIndex-- == 0)
            return i;
    return -1;
}

int CUDRType::GetPageCount()
{
    int n = 0;
    // Ends at the first index without a slot, at most after all five; the ids in the example above
    // give 2.
    while (PageSlot(n) >= 0)
        ++n;
    return n;
}

CStr CUDRType::GetPageTitle(int iIndex)
{
    int const iSlot = PageSlot(iIndex);
    return iSlot >= 0 ? NUDRReport::GetTitle(*m_pState, iSlot) : CStr();
}

bool CUDRType::OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample, int iIndex)
{
    int const iSlot = PageSlot(iIndex);
    return iSlot >= 0 && OpenInteractive(iSlot, sample, pFrame);
}

bool CUDRType::OpenInteractive(int iSlot, CSample4170& sample, CContainer* pFrame)
{
    // The frame's own page: the frame has emptied it for this one.
    if (!pFrame || !HasFormTemplate(pFrame, CUDRInteractiveEditor::eTemplate))
        return false;
    new CUDRInteractiveEditor(*this, iSlot, sample, pFrame);
    return true;
}

// Resets the configurations and empties the script list, which also starts the ids at 1 again. The
// result lists are not touched.
void CUDRType::Clear()
{
    CReport4170::Clear();
    for (auto const& p : m_pState->m_apConfigs)
        p->Reset();
    m_pState->GetScripts()->Reset();
}

std::uint32_t CUDRType::GetSize()
{
    std::uint32_t ul = 3 + m_pState->GetScripts()->GetSize();
    for (auto const& p : m_pState->m_apConfigs)
        ul += p->GetSize();
    return ul;
}

std::int16_t CUDRType::ReadBody(std::istream& is)
{
    if (CReport4170::ReadBody(is) == 0)
        return 0;
    // The order is the base report, the configurations from slot 0 on, then the scripts, and
    // WriteBody must keep to it. Reading stops at the first part that fails, with the parts before
    // it already replaced.
    for (auto const& p : m_pState->m_apConfigs)
        if (p->Read(is) == 0)
            return 0;
    if (m_pState->GetScripts()->Read(is) == 0)
        return 0;
    return is.good() ? 1 : 0;
}

std::int16_t CUDRType::WriteBody(std::ostream& os)
{
    CReport4170::WriteBody(os);
    for (auto const& p : m_pState->m_apConfigs)
        if (p->Write(os) == 0)
            return 0;
    if (m_pState->GetScripts()->Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}
} // namespace NKyn

void InstallUserReports4170()
{
    // Unlike the class description above, the factory is set only when this function is called.
    NKyn::SetUserReportFactory4170(&CreateUserReport);
}
