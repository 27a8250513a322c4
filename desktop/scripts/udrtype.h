// The user-defined report of this instrument's report lists, NKyn::CUDRType, as a stored
// record: five report slots (SUDRConfig), each naming one script of the report's script list
// (CUDRScripts, at most ten texts), held by the report's state (udrstate.h). Before its
// items are built the report runs its scripts on the sample; each result is one section.
//
// Stored form (little-endian, its version byte first):
//
//   CUDRType     1: u16 selection flag, five SUDRConfig, one CUDRScripts
#pragma once

#include "report4170.h"
#include "udrreporttype.h"
#include "udrstate.h"

#include <cstdint>
#include <memory>

namespace NKyn
{
class CUDRType : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 3424
    };

    CUDRType();

    CStr GetTypeName() override { return CStr(L"NKyn::CUDRType"); }
    CStr GetName() override;
    // One section per script result; one, that says there are none, without results.
    int GetSectionCount() override;
    CStr& GetSectionName(CStr& sOut, int iIndex) override;
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
    bool NeedsPreparation() const override { return true; }
    // Runs the slots' scripts on the sample; an untrusted one is asked about only with
    // fMayAsk, else its slot gets an error item.
    void Prepare(CSample4170& sample, bool fMayAsk) override;
    // The slots at their defaults and the script list empty.
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    SUDRStateKyn& GetState() { return *m_pState; }
    std::shared_ptr<SUDRStateKyn> const& GetSharedState() const { return m_pState; }

    int HasEditor() override { return 1; }
    // One interactive page per slot that has a script, under the slot's title.
    int GetPageCount() override;
    CStr GetPageTitle(int iIndex) override;
    bool OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample, int iIndex) override;
    // The interactive view of the slot (0-4) in the frame's page.
    bool OpenInteractive(int iSlot, CSample4170& sample, CContainer* pFrame);
    // Reruns the slots whose interactive view is open, asking about an untrusted script.
    void RunInteractive(CSample4170& sample);
    // The editing page (23036) in the report options' frame; shown again when it is open.
    void OpenEditor(CVXBaseView* pOwner) override;

private:
    // The slot of the report's interactive page, -1 for none.
    int PageSlot(int iIndex) const;

    std::shared_ptr<SUDRStateKyn> m_pState;
    CUserDefReportType m_Runner;
};
} // namespace NKyn

// Gives the instrument's report lists this report; start-up calls it.
void InstallUserReports4170();
