// The SPC variables as records. CBaseSPCVariable is one variable reference, kept by id;
// CSPCVarTable an ordered set of them without duplicate ids; CBaseSPCVarList the variables
// chosen for SPC, which owns its table. NKyn::CSPCVariable and NKyn::CSPCVarList are this
// instrument's, over the catalogue of spcvariabledefs.h, with the list's standard or foam
// mode. Reports keep ids only and resolve them through the options' list each time.
//
// Variable record (18 bytes, no version byte): u16 id (bit 15 set reads as 0), two f64
// reserved values.
// Table record: u8 version 2, u32 count, count variable records. Version 1, read only: u16
// count, then per entry a u16 marker and a variable record only when the marker is 0.
// List record: u8 version 1, the table record; the instrument's list adds a byte (1) and
// the u16 mode.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "formattednumeric.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVXBaseView;

class CBaseSPCVariable : public CBaseDataContainer
{
public:
    enum : std::uint32_t
    {
        eStoredSize = 18
    };

    explicit CBaseSPCVariable(std::uint16_t uwId = 0) : m_uwId(uwId) {}

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    virtual TFormattedNumeric<double> GetValue() const = 0;
    virtual CBaseSPCVariable* Clone() const = 0;
    // Any form other than 0 to 3 is taken as 0.
    virtual CStr GetLabel(int iForm) const = 0;
    virtual bool IsKnownId(std::uint16_t uwId) const = 0;

    std::uint16_t GetId() const { return m_uwId; }
    void SetId(std::uint16_t uwId) { m_uwId = uwId; }

protected:
    std::uint16_t m_uwId = 0;
    double m_dReservedA = 0;
    double m_dReservedB = 0;
};

using TSPCVariables = std::vector<std::shared_ptr<CBaseSPCVariable>>;

class CSPCVarTable : public CDataContainer
{
public:
    // The table owns the prototype its entries are cloned from.
    explicit CSPCVarTable(std::unique_ptr<CBaseSPCVariable> pPrototype);
    ~CSPCVarTable() override;

    // One entry left: the prototype's clone cleared to id 0.
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    std::shared_ptr<CBaseSPCVariable> FindVariable(std::uint16_t uwId) const;
    // A clone, unless an entry of that id is there already.
    void AddVariable(CBaseSPCVariable const& variable);
    void RemoveVariable(CBaseSPCVariable const& variable);
    void RemoveId(std::uint16_t uwId);
    TSPCVariables GetVariables() const { return m_Entries; }
    std::vector<std::uint16_t> GetIds() const;

private:
    std::unique_ptr<CBaseSPCVariable> m_pPrototype;
    TSPCVariables m_Entries;
};

class CBaseSPCVarList : public CDataContainer
{
public:
    ~CBaseSPCVarList() override;

    void Clear() override { m_Table.Clear(); }
    std::uint32_t GetSize() override { return m_Table.GetSize() + 1; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    virtual bool Edit(CVXBaseView* /*pParent*/) { return false; }
    virtual CStr GetName() const { return CStr(); }
    virtual int GetInstrumentKind() const { return 0; }

    std::shared_ptr<CBaseSPCVariable> FindVariable(std::uint16_t uwId) const
    {
        return m_Table.FindVariable(uwId);
    }
    void AddVariable(CBaseSPCVariable const& variable) { m_Table.AddVariable(variable); }
    void RemoveVariable(CBaseSPCVariable const& variable) { m_Table.RemoveVariable(variable); }
    TSPCVariables GetVariables() const { return m_Table.GetVariables(); }
    std::vector<std::uint16_t> GetIds() const { return m_Table.GetIds(); }

protected:
    explicit CBaseSPCVarList(std::unique_ptr<CBaseSPCVariable> pPrototype);

    CSPCVarTable m_Table;
};

namespace NKyn
{
// The mode of a variable list: which samples give values.
enum ESPCTypeOpt : std::uint16_t
{
    eSPCStandard = 0,
    eSPCFoam = 1
};

class CSPCVariable : public CBaseSPCVariable
{
public:
    using CBaseSPCVariable::CBaseSPCVariable;

    TFormattedNumeric<double> GetValue() const override;
    CBaseSPCVariable* Clone() const override { return new CSPCVariable(*this); }
    CStr GetLabel(int iForm) const override;
    bool IsKnownId(std::uint16_t uwId) const override;
};

class CSPCVarList : public CBaseSPCVarList
{
public:
    enum : int
    {
        eInstrumentKind = 6
    };
    enum : unsigned int
    {
        eTextStandardName = 23680,
        eTextFoamName = 23681,
        eTextRemoveOtherMode = 23682,
        eTextDescription = 24069,
        eTextMode = 24070
    };

    CSPCVarList();
    ~CSPCVarList() override;

    void Clear() override;
    std::uint32_t GetSize() override { return CBaseSPCVarList::GetSize() + 3; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The variable dialog; true when it ended with OK.
    bool Edit(CVXBaseView* pParent) override;
    CStr GetName() const override;
    int GetInstrumentKind() const override { return eInstrumentKind; }
    bool IsFoamMode() const { return m_uwMode == eSPCFoam; }
    // Drops the variables the current mode does not allow, after one question; a No puts
    // the mode back and keeps them.
    void RemoveVariablesOfOtherMode();

    static bool RegisterDescription();

    ESPCTypeOpt m_uwMode = eSPCStandard;
};
} // namespace NKyn
