/*
 * Builds and takes down the objects behind one unit of this model. InitUnit joins the link's
 * endpoints, the configuration and the first records into a unit model, then adds the script-log
 * monitor, the calibration windows, the window kinds and the service commands; the model comes
 * first because the calibration windows are handed it. Optional parts come in through file-wide
 * factories installed beforehand, and a factory that is not there just skips its step. The
 * destructor lets go of the views before the model, and of the model before the channel and the
 * configuration.
 */
#include "instrumentsystem4170.h"

#include "hookregistry.h"
#include "instrument.h"
#include "instrumentmanager.h"
#include "scrcommtransport.h"

#include <algorithm>

namespace
{
TCalSystemFactory g_pfnCalSystemFactory = nullptr;
SUnitViews4170 g_UnitViews;
TAnalysisControllersMaker g_pfnAnalysisControllers = nullptr;
NHooks::CRegistration const s_hookCalSystemFactory("SetCalSystemFactory", &g_pfnCalSystemFactory);
NHooks::CRegistration const s_hookAnalysisControllers("SetAnalysisControllersMaker",
                                                      &g_pfnAnalysisControllers);
} // namespace

void SetUnitViews4170(SUnitViews4170 const& views)
{
    g_UnitViews = views;
}

SUnitViews4170 const& GetUnitViews4170()
{
    return g_UnitViews;
}

void SetCalSystemFactory(TCalSystemFactory pfn)
{
    g_pfnCalSystemFactory = pfn;
}

TCalSystemFactory GetCalSystemFactory()
{
    return g_pfnCalSystemFactory;
}

CInstrumentSystem4170::CInstrumentSystem4170(CInstrumentComBase* pStartup,
                                             std::shared_ptr<CInstConfig4170> pConfig)
    : CInstrumentSystemBase(pStartup), m_pConfig(std::move(pConfig))
{
    // Index 0 enters the configuration with manager 0, the one GetInstrumentSystem4170 searches.
    SetConfig(m_pConfig, 0);
}

CInstrumentSystem4170::~CInstrumentSystem4170()
{
    // Detached first, while the model, the channel and the configuration are still there.
    if (m_pLogMonitor)
        m_pLogMonitor->Detach();
    ReleaseControllers(); // their views look at the unit model
    m_pUnit.reset();
    // The channel outlives the monitor with the link: it must not keep the monitor as record.
    if (m_pScript && m_pLogMonitor &&
        m_pScript->GetScriptRecord() == m_pLogMonitor->GetScriptRecord())
        m_pScript->SetScriptRecord(nullptr);
    m_pLogMonitor.reset();
    m_pScript.reset();
    m_pCalSystem.reset();
    // Drops this class's reference only; the base holds its own until its destructor runs.
    m_pConfig.reset();
}

void CInstrumentSystem4170::LoadCalibrationFile(CFileSpec const& file)
{
    if (m_pCalSystem)
        m_pCalSystem->LoadCalibrationFile(file);
}

void CInstrumentSystem4170::SaveCalibrationFile(CFileSpec const& file)
{
    if (m_pCalSystem)
        m_pCalSystem->SaveCalibrationFile(file);
}

void CInstrumentSystem4170::WriteCalibrationInfo(CInfoFileWriter& out)
{
    if (m_pCalSystem)
        m_pCalSystem->WriteCalibrationInfo(out);
}

void CInstrumentSystem4170::SetCalSystem(std::unique_ptr<CUnitCalSystem> pCalSystem)
{
    m_pCalSystem = std::move(pCalSystem);
}

// SetCalSystem has to come before this call: the calibration set is asked for its windows only
// here.
void CInstrumentSystem4170::InitUnit(std::shared_ptr<CComInitFE> pInitFE,
                                     std::shared_ptr<CComManualFE> pManualFE,
                                     std::shared_ptr<CComOperFE> pOperFE,
                                     std::shared_ptr<CScrCommTransport> pScript,
                                     CComManualTypes::SHardwareModule const& manual,
                                     CComOperTypes::SOperationAMState const& oper)
{
    auto pContext =
        std::make_shared<CInstSystemContext>(m_pConfig->GetTitle(), m_pConfig->GetHardwareDir());
    // Kept before pScript is moved into the model below, which leaves the parameter empty; the
    // later steps use m_pScript.
    m_pScript = pScript;
    m_pUnit =
        std::make_shared<CInstrument>(std::move(pInitFE), std::move(pManualFE), std::move(pOperFE),
                                      std::move(pScript), m_pConfig, pContext, manual, oper);
    if (TScriptLogFactory const pfn = GetScriptLogFactory(); pfn && m_pScript)
    {
        // The factory may return null, so the result is tested before its record goes to the
        // channel.
        m_pLogMonitor = pfn(m_pScript, pContext, &FormatScriptLogRecord);
        if (m_pLogMonitor)
            m_pScript->SetScriptRecord(m_pLogMonitor->GetScriptRecord());
    }
    if (m_pCalSystem)
        m_pCalSystem->CreateCalibrationWindows(m_pUnit);
    SUnitViews4170 const& v = g_UnitViews;
    // The instrument window also carries the status view along its bottom, so it takes the larger
    // width: 600 for manual control and 640 for status give 640. The empty last factory means
    // there is no further view.
    RegisterWindowKinds(v.m_ManualControl, v.m_iManualHeight,
                        std::max(v.m_iManualWidth, v.m_iStatusWidth), v.m_Status, v.m_iStatusHeight,
                        v.m_iStatusWidth, v.m_Status, v.m_iStatusHeight, TUnitViewFactory(), 0);
    if (g_pfnAnalysisControllers)
        g_pfnAnalysisControllers(*this);
    if (TServiceControllersMaker const pfn = GetServiceControllersMaker())
        pfn(*this);
    // The first service-test controller binds the service commands; a unit without one yet
    // still reports its chosen files.
    RegisterServiceCommands();
    if (m_pLogMonitor)
        m_pLogMonitor->Attach();
}

void SetAnalysisControllersMaker(TAnalysisControllersMaker pfn)
{
    g_pfnAnalysisControllers = pfn;
}

CInstrumentSystem4170* GetInstrumentSystem4170(int iIndex)
{
    // A system of another type comes out as null, just like a null pointer.
    return dynamic_cast<CInstrumentSystem4170*>(GetInstrumentManager(0)->GetUnit(iIndex));
}
