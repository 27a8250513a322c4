#include "spcvariable.h"

#include "msgbox.h"
#include "numstored.h"
#include "spcvariabledefs.h"
#include "storedform.h"
#include "typeregistration.h"

#include <algorithm>
#include <istream>
#include <ostream>

void CBaseSPCVariable::Clear()
{
    m_uwId = 0;
    m_dReservedA = 0;
    m_dReservedB = 0;
}

std::int16_t CBaseSPCVariable::ReadBody(std::istream& is)
{
    std::uint16_t uwId = 0;
    if (!NStored::ReadU16(is, uwId) || !NNumStored::ReadLE(is, m_dReservedA) ||
        !NNumStored::ReadLE(is, m_dReservedB))
        return 0;
    m_uwId = (uwId & 0x8000) != 0 ? 0 : uwId;
    return is.good() ? 1 : 0;
}

std::int16_t CBaseSPCVariable::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uwId);
    NNumStored::WriteLE(os, m_dReservedA);
    NNumStored::WriteLE(os, m_dReservedB);
    return os.good() ? 1 : 0;
}

CSPCVarTable::CSPCVarTable(std::unique_ptr<CBaseSPCVariable> pPrototype)
    : m_pPrototype(std::move(pPrototype))
{
    CSPCVarTable::Clear();
}

CSPCVarTable::~CSPCVarTable() = default;

void CSPCVarTable::Clear()
{
    m_Entries.clear();
    std::shared_ptr<CBaseSPCVariable> pNone(m_pPrototype->Clone());
    pNone->Clear();
    m_Entries.push_back(std::move(pNone));
}

std::uint32_t CSPCVarTable::GetSize()
{
    std::uint32_t ul = 5;
    for (auto const& p : m_Entries)
        ul += p->GetSize();
    return ul;
}

std::int16_t CSPCVarTable::ReadBody(std::istream& is)
{
    m_Entries.clear();
    std::uint32_t ulCount = 0;
    bool const fVersion1 = GetStoredVersion() == 1;
    if (fVersion1)
    {
        std::uint16_t uwCount = 0;
        if (!NStored::ReadU16(is, uwCount))
            return 0;
        ulCount = uwCount;
    }
    else if (!NStored::ReadU32(is, ulCount))
        return 0;
    // A damaged count must not make billions of variables: each takes its bytes.
    if (!NStored::CanHold(is, ulCount,
                          fVersion1 ? 2U : static_cast<unsigned>(CBaseSPCVariable::eStoredSize)))
        return 0;
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        std::unique_ptr<CBaseSPCVariable> pVariable(m_pPrototype->Clone());
        if (!pVariable)
            return 0;
        std::uint16_t uwMarker = 0;
        if (fVersion1 && !NStored::ReadU16(is, uwMarker))
            return 0;
        if (uwMarker == 0 && pVariable->ReadBody(is) == 0)
            return 0;
        AddVariable(*pVariable);
    }
    return is.good() ? 1 : 0;
}

std::int16_t CSPCVarTable::WriteBody(std::ostream& os)
{
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_Entries.size()));
    for (auto const& p : m_Entries)
        if (p->Write(os) == 0)
            return 0;
    return os.good() ? 1 : 0;
}

std::shared_ptr<CBaseSPCVariable> CSPCVarTable::FindVariable(std::uint16_t uwId) const
{
    for (auto const& p : m_Entries)
        if (p->GetId() == uwId)
            return p;
    return nullptr;
}

void CSPCVarTable::AddVariable(CBaseSPCVariable const& variable)
{
    if (!FindVariable(variable.GetId()))
        m_Entries.emplace_back(variable.Clone());
}

void CSPCVarTable::RemoveVariable(CBaseSPCVariable const& variable)
{
    RemoveId(variable.GetId());
}

void CSPCVarTable::RemoveId(std::uint16_t uwId)
{
    auto const it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [uwId](auto const& p) { return p->GetId() == uwId; });
    if (it != m_Entries.end())
        m_Entries.erase(it);
}

std::vector<std::uint16_t> CSPCVarTable::GetIds() const
{
    std::vector<std::uint16_t> ids;
    ids.reserve(m_Entries.size());
    for (auto const& p : m_Entries)
        ids.push_back(p->GetId());
    return ids;
}

CBaseSPCVarList::CBaseSPCVarList(std::unique_ptr<CBaseSPCVariable> pPrototype)
    : m_Table(std::move(pPrototype))
{
}

CBaseSPCVarList::~CBaseSPCVarList() = default;

std::int16_t CBaseSPCVarList::ReadBody(std::istream& is)
{
    return m_Table.CDataContainer::Read(is);
}

std::int16_t CBaseSPCVarList::WriteBody(std::ostream& os)
{
    return m_Table.CDataContainer::Write(os);
}

namespace NKyn
{
TFormattedNumeric<double> CSPCVariable::GetValue() const
{
    return NSPCVariableDefs::GetValue(m_uwId);
}

CStr CSPCVariable::GetLabel(int iForm) const
{
    return NSPCVariableDefs::GetLabel(m_uwId, iForm);
}

bool CSPCVariable::IsKnownId(std::uint16_t uwId) const
{
    return NSPCVariableDefs::IsKnownId(uwId);
}

CSPCVarList::CSPCVarList() : CBaseSPCVarList(std::make_unique<CSPCVariable>()) {}

CSPCVarList::~CSPCVarList() = default;

void CSPCVarList::Clear()
{
    CBaseSPCVarList::Clear();
    m_uwMode = eSPCStandard;
}

std::int16_t CSPCVarList::ReadBody(std::istream& is)
{
    std::uint8_t ubIgnored = 0;
    std::uint16_t uwMode = 0;
    if (CBaseSPCVarList::ReadBody(is) == 0 || !NStored::ReadU8(is, ubIgnored) ||
        !NStored::ReadU16(is, uwMode))
        return 0;
    m_uwMode = static_cast<ESPCTypeOpt>(uwMode);
    return 1;
}

std::int16_t CSPCVarList::WriteBody(std::ostream& os)
{
    if (CBaseSPCVarList::WriteBody(os) == 0)
        return 0;
    NStored::WriteU8(os, 1);
    NStored::WriteU16(os, m_uwMode);
    return os.good() ? 1 : 0;
}

CStr CSPCVarList::GetName() const
{
    return CStr(m_uwMode == eSPCStandard ? static_cast<unsigned int>(eTextStandardName)
                                         : static_cast<unsigned int>(eTextFoamName));
}

void CSPCVarList::RemoveVariablesOfOtherMode()
{
    std::uint16_t const uwKind = IsFoamMode() ? eSPCVarFoam : eSPCVarStandard;
    bool fAsked = false;
    for (SSPCVariableDef const& def : NSPCVariableDefs::GetAll())
    {
        if (!FindVariable(def.m_uId) || def.m_uKind == eSPCVarAnyMode || def.m_uKind == uwKind)
            continue;
        if (!fAsked)
        {
            fAsked = true;
            CMsgBox box;
            box.AskYesNo(static_cast<unsigned int>(eTextRemoveOtherMode));
            if (!box.IsYes())
            {
                m_uwMode = m_uwMode == eSPCStandard ? eSPCFoam : eSPCStandard;
                return;
            }
        }
        m_Table.RemoveId(def.m_uId);
    }
}

bool CSPCVarList::RegisterDescription()
{
    auto const modeText = [](ESPCTypeOpt e) -> CStr { return CStr(e <= 2 ? 24071u + e : 3433u); };
    return NMeta::TClassRegistration<CSPCVarList>(NMeta::NameOf(eTextDescription))
        .Enum(&CSPCVarList::m_uwMode, modeText, NMeta::NameOf(eTextMode))
        .Register();
}
} // namespace NKyn
