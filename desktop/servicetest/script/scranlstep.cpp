#include "scranlstep.h"

#include "globalformatters.h"
#include "hookregistry.h"
#include "numstored.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrscriptbase.h"
#include "storedform.h"
#include "units.h"

#include <cstring>

TFormatter<double> const g_fmtScr4170Slope =
    MakeFixedFormatter(CQuantity(&GaugePressureRate), 0.0001, 500, 100, 8, 4);

namespace
{
CScrAnlStep::TEditor g_pfnEditor = nullptr;
NHooks::CRegistration const s_hookEditor("CScrAnlStep::SetEditor", &g_pfnEditor);

// Text ids of the resource module.
enum : unsigned
{
    eTxtWaitMessage = 3010,
    eTxtValvesDetail = 3014,
    eTxtValveOpen = 3015,
    eTxtValveClose = 3016,
    eTxtRepeatStop = 2652,
    eTxtRecordStop = 2653,
    eTxtValveName0 = 30161,
    eTxtSetValves = 30222,
    eTxtRepeatStart = 30224,
    eTxtRepeatCount = 30225,
    eTxtRepeatStable = 30226,
    eTxtRecordStart = 30229,
    eTxtRecordStartSummary = 30230,
    eTxtRecordStartDetail = 30231,
    eTxtStoreRecording = 30234,
    eTxtStoreSummary = 30235,
    eTxtStoreDetail = 30236,
    eTxtComment = 30237,
    eTxtWait = 30239,
    eTxtWaitSeconds = 30240,
    eTxtWaitMinutes = 30241,
    eTxtWaitOperator = 30242,
    eTxtWaitPressure = 30243,
    eTxtWaitStable = 30244,
    // The program's texts hold 30245 to 30248 already.
    eTxtWaitPressureLimited = 30261,
    eTxtWaitStableLimited = 30262,
    eTxtDirectionBelow = 30263,
    eTxtDirectionAbove = 30264
};

std::uint16_t const s_auiSignalIds[CScrAnlRecordData::ecSignals] = {0, 1};

bool ReadF64(std::istream& is, double& d)
{
    return NNumStored::ReadLE(is, d);
}

void WriteF64(std::ostream& os, double d)
{
    NNumStored::WriteLE(os, d);
}

bool ReadText(std::istream& is, CStr& s)
{
    s.Read(is);
    return static_cast<bool>(is);
}

bool ReadAnsiField(std::istream& is, CStr& s, int n)
{
    if (!NStored::CanHold(is, 1, static_cast<std::uint64_t>(n)))
        return false;
    s.ReadAscii(is, n);
    return static_cast<bool>(is);
}

CStr Num(double d)
{
    return CStr((MakeFormat(L"%g") % d).str());
}

template <class... T> CStr Text(unsigned uiId, T const&... args)
{
    boost::wformat fmt = FormatFromStringId(uiId);
    ((fmt % args), ...);
    return CStr(fmt.str());
}

template <class T> std::unique_ptr<CScrAnlStep> CloneOf(T const& t)
{
    return std::make_unique<T>(t);
}
} // namespace

void CScrAnlStep::SetEditor(TEditor pfn)
{
    g_pfnEditor = pfn;
}

bool CScrAnlStep::EditEx(CWnd* pParent, SEditContext const& context)
{
    return HasEditor() && g_pfnEditor(*this, pParent, context);
}

bool CScrAnlStep::HasEditor()
{
    return g_pfnEditor && IsEditable();
}

// ---- recording record ----

CScrAnlRecordData::CScrAnlRecordData(CStr const& sDefaultName)
    : m_puiSignalIds(s_auiSignalIds), m_sDefaultName(sDefaultName)
{
    Clear();
}

void CScrAnlRecordData::Clear()
{
    m_sName = m_sDefaultName;
    m_vSelected.assign(ecSignals, 0);
}

void CScrAnlRecordData::Select(std::uint32_t i, bool f)
{
    if (i < ecSignals)
        m_vSelected[i] = f ? 1 : 0;
}

std::vector<std::uint16_t> CScrAnlRecordData::GetSelectedIds() const
{
    std::vector<std::uint16_t> v;
    for (std::uint32_t i = 0; i < ecSignals; ++i)
        if (m_vSelected[i] == 1 && m_puiSignalIds[i] != eScrNoVariable)
            v.push_back(m_puiSignalIds[i]);
    return v;
}

CStr CScrAnlRecordData::GetSignalNames() const
{
    SScrFamilyTable const& table = GetScriptTypeTable(m_iFamily);
    CStr s;
    for (std::uint16_t const uiId : GetSelectedIds())
        if (uiId < table.m_nVariables && table.m_pVariables)
            s.AppendWithSeparator(CStr(table.m_pVariables[uiId].m_idLabel), CStr(L", "));
    return s;
}

std::uint32_t CScrAnlRecordData::GetSize()
{
    return static_cast<std::uint32_t>(m_sName.GetStoredSize()) + 2 * ecSignals + 1;
}

std::int16_t CScrAnlRecordData::ReadBody(std::istream& is)
{
    if (!ReadText(is, m_sName))
        return 0;
    for (std::uint16_t& ui : m_vSelected)
        if (!NStored::ReadU16(is, ui))
            return 0;
    return 1;
}

std::int16_t CScrAnlRecordData::WriteBody(std::ostream& os)
{
    m_sName.Write(os);
    for (std::uint16_t const ui : m_vSelected)
        NStored::WriteU16(os, ui);
    return os.good() ? 1 : 0;
}

bool CScrAnlRecordData::ReadAnsi(std::istream& is, bool fWithInterval, double* pdInterval)
{
    if (!ReadAnsiField(is, m_sName, 64))
        return false;
    if (fWithInterval && !ReadF64(is, *pdInterval))
        return false;
    for (std::uint16_t& ui : m_vSelected)
        if (!NStored::ReadU16(is, ui))
            return false;
    return true;
}

// ---- comment ----

std::unique_ptr<CScrAnlStep> CScrAnlCommentStep::Clone() const
{
    return CloneOf(*this);
}

std::uint32_t CScrAnlCommentStep::GetSize()
{
    return static_cast<std::uint32_t>(m_sText.GetStoredSize()) + 1;
}

std::int16_t CScrAnlCommentStep::ReadBody(std::istream& is)
{
    return (m_ubVersion == 1 ? ReadAnsiField(is, m_sText, 64) : ReadText(is, m_sText)) ? 1 : 0;
}

std::int16_t CScrAnlCommentStep::WriteBody(std::ostream& os)
{
    m_sText.Write(os);
    return os.good() ? 1 : 0;
}

CStr CScrAnlCommentStep::GetDescription() const
{
    return CStr(eTxtComment);
}

// ---- recordings ----

void CScrAnlRecordingStep::RegisterTables(CScrRecTableList& tables)
{
    if (SScrRecTable* const pEntry = tables.Find(m_Record.GetName()))
    {
        ++pEntry->m_uiReferences;
        return;
    }
    SScrRecTable* const pEntry = tables.Add(m_Record.GetName());
    pEntry->m_vSignals = m_Record.GetSelectedIds();
}

void CScrAnlRecordingStep::ReleaseTables(CScrRecTableList& tables)
{
    if (SScrRecTable* const pEntry = tables.Find(m_Record.GetName()))
        tables.Release(pEntry);
}

bool CScrAnlRecordingStep::IsTableCompatible(CScrRecTableList const& tables) const
{
    SScrRecTable const* const pEntry = tables.Find(m_Record.GetName());
    return !pEntry || pEntry->m_vSignals == m_Record.GetSelectedIds();
}

std::uint16_t CScrAnlRecordingStep::CompileSetup(CScrScriptBase& script,
                                                 CScrRecTableList& tables) const
{
    std::uint16_t const uiTable = tables.IndexOf(m_Record.GetName());
    SScrRecTable const* const pEntry = tables.Find(m_Record.GetName());
    script.AddRecordTables(tables.GetCount());
    script.AddSetupTable(uiTable, pEntry ? GetEntryValueCount(*pEntry) : 0);
    return uiTable;
}

CScrAnlRecordStart::CScrAnlRecordStart() : CScrAnlRecordingStep(CStr(L"Continuous")) {}

std::unique_ptr<CScrAnlStep> CScrAnlRecordStart::Clone() const
{
    return CloneOf(*this);
}

void CScrAnlRecordStart::Clear()
{
    m_Record.Clear();
    m_dInterval = 1.0;
}

std::uint32_t CScrAnlRecordStart::GetSize()
{
    return m_Record.GetSize() + 9;
}

std::int16_t CScrAnlRecordStart::ReadBody(std::istream& is)
{
    if (m_ubVersion < 3)
        return 0;
    if (m_ubVersion == 3)
        return m_Record.ReadAnsi(is, true, &m_dInterval) ? 1 : 0;
    if (!m_Record.Read(is) || !ReadF64(is, m_dInterval))
        return 0;
    return 1;
}

std::int16_t CScrAnlRecordStart::WriteBody(std::ostream& os)
{
    if (!m_Record.Write(os))
        return 0;
    WriteF64(os, m_dInterval);
    return os.good() ? 1 : 0;
}

bool CScrAnlRecordStart::ValidateList(std::uint16_t nCount, CScrAnlStep* const* ppSteps,
                                      std::uint16_t uiPosition) const
{
    int iOpen = 0;
    for (std::uint16_t i = 0; i < uiPosition && i < nCount; ++i)
    {
        if (ppSteps[i]->IsRecordStart())
            ++iOpen;
        else if (ppSteps[i]->IsRecordStop())
            --iOpen;
    }
    return iOpen == 0;
}

CStr CScrAnlRecordStart::GetDescription() const
{
    return CStr(eTxtRecordStart);
}

CStr CScrAnlRecordStart::GetSummaryText() const
{
    return Text(eTxtRecordStartSummary, m_Record.GetName(), Num(m_dInterval));
}

CStr CScrAnlRecordStart::GetDetailText() const
{
    CStr s = Text(eTxtRecordStartDetail, m_Record.GetName(), Num(m_dInterval));
    s.Append(m_Record.GetSignalNames());
    s.Append(L'.');
    return s;
}

std::unique_ptr<CScrAnlStep> CScrAnlRecordStart::CreateEndStep() const
{
    return std::make_unique<CScrAnlRecordStop>();
}

void CScrAnlRecordStart::CompileStep(CScrScriptBase& script, std::uint16_t,
                                     CScrRecTableList& tables) const
{
    std::uint16_t const uiTable = CompileSetup(script, tables);
    std::vector<std::uint16_t> const v = m_Record.GetSelectedIds();
    script.AddStartRecording(uiTable, ScrMilliseconds(m_dInterval * 1000.0),
                             static_cast<std::uint16_t>(v.size()), v.data());
}

CScrAnlStoreRecording::CScrAnlStoreRecording() : CScrAnlRecordingStep(CStr(L"Store")) {}

std::unique_ptr<CScrAnlStep> CScrAnlStoreRecording::Clone() const
{
    return CloneOf(*this);
}

std::uint32_t CScrAnlStoreRecording::GetSize()
{
    return m_Record.GetSize() + 1;
}

std::int16_t CScrAnlStoreRecording::ReadBody(std::istream& is)
{
    if (m_ubVersion < 3)
        return 0;
    if (m_ubVersion == 3)
    {
        CStr sUnused;
        return m_Record.ReadAnsi(is, false, nullptr) && ReadAnsiField(is, sUnused, 128) ? 1 : 0;
    }
    return m_Record.Read(is) ? 1 : 0;
}

std::int16_t CScrAnlStoreRecording::WriteBody(std::ostream& os)
{
    return m_Record.Write(os) && os.good() ? 1 : 0;
}

CStr CScrAnlStoreRecording::GetDescription() const
{
    return CStr(eTxtStoreRecording);
}

CStr CScrAnlStoreRecording::GetSummaryText() const
{
    return Text(eTxtStoreSummary, m_Record.GetName());
}

CStr CScrAnlStoreRecording::GetDetailText() const
{
    CStr s = Text(eTxtStoreDetail, m_Record.GetName());
    s.Append(m_Record.GetSignalNames());
    s.Append(L'.');
    return s;
}

void CScrAnlStoreRecording::CompileStep(CScrScriptBase& script, std::uint16_t,
                                        CScrRecTableList& tables) const
{
    std::uint16_t const uiTable = CompileSetup(script, tables);
    std::vector<std::uint16_t> const v = m_Record.GetSelectedIds();
    script.AddRecordNow(uiTable, static_cast<std::uint16_t>(v.size()), v.data());
}

// ---- stops ----

std::unique_ptr<CScrAnlStep> CScrAnlStopStep::Clone() const
{
    return CloneOf(*this);
}

CStr CScrAnlStopStep::GetDescription() const
{
    return CStr(m_uiKind == eRecordStop ? eTxtRecordStop : eTxtRepeatStop);
}

void CScrAnlStopStep::CompileStep(CScrScriptBase& script, std::uint16_t, CScrRecTableList&) const
{
    if (m_uiKind == eRecordStop)
        script.AddStopRecording();
    else
        script.AddRepeatEnd();
}

// ---- repeat start ----

std::unique_ptr<CScrAnlStep> CScrAnlRepeatStart::Clone() const
{
    return CloneOf(*this);
}

void CScrAnlRepeatStart::Clear()
{
    m_uiType = eCount;
    m_Rate = DScr4170Slope();
    m_uiCount = 1;
    m_uiMaxPasses = 1;
    m_uiInterval = 1;
    m_uiPoints = 11;
}

std::int16_t CScrAnlRepeatStart::ReadBody(std::istream& is)
{
    double dRate = 0;
    if (!NStored::ReadU16(is, m_uiCount) || !NStored::ReadU16(is, m_uiMaxPasses) ||
        !NStored::ReadU16(is, m_uiType) || !ReadF64(is, dRate))
        return 0;
    m_Rate = DScr4170Slope(dRate);
    m_uiInterval = 1;
    m_uiPoints = 11;
    if (m_ubVersion >= 2 &&
        (!NStored::ReadU16(is, m_uiInterval) || !NStored::ReadU16(is, m_uiPoints)))
        return 0;
    return 1;
}

std::int16_t CScrAnlRepeatStart::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uiCount);
    NStored::WriteU16(os, m_uiMaxPasses);
    NStored::WriteU16(os, m_uiType);
    WriteF64(os, m_Rate.GetValue());
    NStored::WriteU16(os, m_uiInterval);
    NStored::WriteU16(os, m_uiPoints);
    return os.good() ? 1 : 0;
}

CStr CScrAnlRepeatStart::GetDescription() const
{
    return CStr(eTxtRepeatStart);
}

CStr CScrAnlRepeatStart::GetSummaryText() const
{
    if (m_uiType == eCount)
        return Text(eTxtRepeatCount, m_uiCount);
    if (m_uiType == eUntilStable)
        return Text(eTxtRepeatStable, m_uiMaxPasses, m_Rate.GetTextWithUnit(0), m_uiInterval,
                    m_uiPoints);
    return CStr();
}

std::unique_ptr<CScrAnlStep> CScrAnlRepeatStart::CreateEndStep() const
{
    return std::make_unique<CScrAnlRepeatStop>();
}

void CScrAnlRepeatStart::CompileStep(CScrScriptBase& script, std::uint16_t, CScrRecTableList&) const
{
    if (m_uiType == eCount)
        script.AddRepeatBegin(m_uiCount);
    else if (m_uiType == eUntilStable)
        script.AddPressureNotStableRepeat(
            m_uiMaxPasses,
            SScrPressureNotStable{static_cast<float>(m_Rate.GetValue()), m_uiInterval, m_uiPoints});
}

// ---- set valves ----

std::unique_ptr<CScrAnlStep> CScrSetValvesStep::Clone() const
{
    return CloneOf(*this);
}

std::int16_t CScrSetValvesStep::ReadBody(std::istream& is)
{
    for (std::uint16_t& ui : m_auiState)
        if (!NStored::ReadU16(is, ui))
            return 0;
    return 1;
}

std::int16_t CScrSetValvesStep::WriteBody(std::ostream& os)
{
    for (std::uint16_t const ui : m_auiState)
        NStored::WriteU16(os, ui);
    return os.good() ? 1 : 0;
}

CStr CScrSetValvesStep::GetDescription() const
{
    return CStr(eTxtSetValves);
}

CStr CScrSetValvesStep::GetDetailText() const
{
    CStr s(eTxtValvesDetail);
    s.Append(L' ');
    for (unsigned i = 0; i < m_auiState.size(); ++i)
    {
        CStr const sValve(eTxtValveName0 + i);
        if (m_auiState[i] == eOpen)
            s.Append(Text(eTxtValveOpen, sValve));
        else if (m_auiState[i] == eClose)
            s.Append(Text(eTxtValveClose, sValve));
    }
    return s;
}

CStr CScrSetValvesStep::GetReportText() const
{
    return CStr((MakeFormat(L"%s: %s") % GetDescription() % GetDetailText()).str());
}

void CScrSetValvesStep::CompileStep(CScrScriptBase& script, std::uint16_t, CScrRecTableList&) const
{
    SScrSetValves valves;
    for (unsigned i = 0; i < m_auiState.size(); ++i)
    {
        if (m_auiState[i] == eOpen)
            valves.m_ulOpen |= 1u << i;
        else if (m_auiState[i] == eClose)
            valves.m_ulClose |= 1u << i;
    }
    script.ScriptBufferAppend(valves);
}

// ---- wait ----

std::unique_ptr<CScrAnlStep> CScrAnlWaitStep::Clone() const
{
    return CloneOf(*this);
}

void CScrAnlWaitStep::Clear()
{
    m_uiType = eMinutes;
    m_dSeconds = 1.0;
    m_dMinutes = 1.0;
    m_uiDirection3 = m_uiDirection4 = eAtOrBelow;
    m_dLimit4 = m_dLimit6 = 1.0;
    m_Pressure3 = m_Pressure4 = DKynFillPressure();
    m_Rate = DScr4170Slope();
    m_sMessage = CStr(eTxtWaitMessage);
}

std::uint32_t CScrAnlWaitStep::GetSize()
{
    return static_cast<std::uint32_t>(m_sMessage.GetStoredSize()) + 63;
}

std::int16_t CScrAnlWaitStep::ReadBody(std::istream& is)
{
    double ad[7] = {};
    if (!NStored::ReadU16(is, m_uiType))
        return 0;
    for (double& d : ad)
        if (!ReadF64(is, d))
            return 0;
    if (!NStored::ReadU16(is, m_uiDirection3) || !NStored::ReadU16(is, m_uiDirection4))
        return 0;
    if (!(m_ubVersion == 1 ? ReadAnsiField(is, m_sMessage, 128) : ReadText(is, m_sMessage)))
        return 0;
    m_dSeconds = ad[0];
    m_dMinutes = ad[1];
    m_dLimit4 = ad[2];
    m_dLimit6 = ad[3];
    m_Pressure3 = DKynFillPressure(ad[4]);
    m_Pressure4 = DKynFillPressure(ad[5]);
    m_Rate = DScr4170Slope(ad[6]);
    return 1;
}

std::int16_t CScrAnlWaitStep::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uiType);
    for (double const d : {m_dSeconds, m_dMinutes, m_dLimit4, m_dLimit6, m_Pressure3.GetValue(),
                           m_Pressure4.GetValue(), m_Rate.GetValue()})
        WriteF64(os, d);
    NStored::WriteU16(os, m_uiDirection3);
    NStored::WriteU16(os, m_uiDirection4);
    m_sMessage.Write(os);
    return os.good() ? 1 : 0;
}

CStr CScrAnlWaitStep::GetDescription() const
{
    return CStr(eTxtWait);
}

CStr CScrAnlWaitStep::GetSummaryText() const
{
    auto const direction = [](std::uint16_t ui)
    { return CStr(ui == eAtOrAbove ? eTxtDirectionAbove : eTxtDirectionBelow); };
    switch (m_uiType)
    {
    case eMinutes:
        return Text(eTxtWaitMinutes, Num(m_dMinutes));
    case eSeconds:
        return Text(eTxtWaitSeconds, Num(m_dSeconds));
    case eOperator:
        return Text(eTxtWaitOperator, m_sMessage);
    case ePressure:
        return Text(eTxtWaitPressure, direction(m_uiDirection3), m_Pressure3.GetTextWithUnit(0));
    case ePressureLimited:
        return Text(eTxtWaitPressureLimited, direction(m_uiDirection4),
                    m_Pressure4.GetTextWithUnit(0), Num(m_dLimit4));
    case eStable:
        return Text(eTxtWaitStable, m_Rate.GetTextWithUnit(0));
    case eStableLimited:
        return Text(eTxtWaitStableLimited, Num(m_dLimit6), m_Rate.GetTextWithUnit(0));
    default:
        return CStr();
    }
}

void CScrAnlWaitStep::CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                                  CScrRecTableList&) const
{
    float const fRate = static_cast<float>(m_Rate.GetValue());
    switch (m_uiType)
    {
    case eMinutes:
        script.ScriptBufferAppend(ScrMilliseconds(m_dMinutes * 60000.0));
        break;
    case eSeconds:
        script.ScriptBufferAppend(ScrMilliseconds(m_dSeconds * 1000.0));
        break;
    case eOperator:
        script.ScriptBufferAppend(std::uint8_t{0}, uiTextIndex);
        break;
    case ePressure:
        script.ScriptBufferAppend(SScrWaitPressCondition{static_cast<float>(m_Pressure3.GetValue()),
                                                         0, 0, m_uiDirection3 == eAtOrAbove});
        break;
    case ePressureLimited:
        script.ScriptBufferAppend(SScrWaitPressCondition{static_cast<float>(m_Pressure4.GetValue()),
                                                         ScrMilliseconds(m_dLimit4 * 60000.0), 1,
                                                         m_uiDirection4 == eAtOrAbove});
        break;
    case eStable:
        script.ScriptBufferAppend(SScrWaitPressStable{fRate, 0, 0});
        break;
    case eStableLimited:
        script.ScriptBufferAppend(
            SScrWaitPressStable{fRate, ScrMilliseconds(m_dLimit6 * 60000.0), 1});
        break;
    default:
        break;
    }
}

// ---- catalogue ----

namespace
{
std::uint16_t const s_auiPressureUnits[] = {10192, 10194};
double const s_adPressureFactors[] = {1.0, 6.8947332607512255};
SScrVariableDesc const s_aVariables[] = {{30220, 10192, 7, 3, 0}, {30221, 10063, 5, 2, 0}};
SScrUnitChoice const s_aUnitChoices[] = {{2, s_auiPressureUnits, s_adPressureFactors},
                                         {1, nullptr, nullptr}};
} // namespace

void RegisterScriptCatalogue()
{
    SScrFamilyTable& table = GetScriptTypeTable(0);
    if (table.m_ppStepPrototypes)
        return;
    auto** const pp = new CScrAnlStep*[CScrAnlStep::eKinds];
    pp[0] = new CScrAnlCommentStep;
    pp[1] = new CScrAnlRecordStart;
    pp[2] = new CScrAnlRecordStop;
    pp[3] = new CScrAnlStoreRecording;
    pp[4] = new CScrAnlRepeatStart;
    pp[5] = new CScrAnlRepeatStop;
    pp[6] = new CScrSetValvesStep;
    pp[7] = new CScrAnlWaitStep;
    SetVariableTable(table, 2, s_aVariables, s_aUnitChoices);
    SetStepCatalogue(table, CStr(L"4170"), 1, CScrAnlStep::eKinds, pp);
}
