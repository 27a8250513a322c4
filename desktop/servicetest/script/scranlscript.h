// CScrAnlScript: the ordered steps of one service-test script with its recording table
// list. It owns its steps, stores itself as one record (the family's catalogue name and
// version, then each step's kind and record), and compiles itself into a script program.
#pragma once

#include "datacontainer.h"
#include "scranlstep.h"
#include "scrrectablelist.h"

#include <cstdint>
#include <memory>
#include <vector>

class CColumnTable;
class CReportDataItemBase;
class CReportModel;
class CScrScriptBase;

class CScrAnlScript : public CDataContainer
{
public:
    explicit CScrAnlScript(std::uint32_t iFamily = 0);
    ~CScrAnlScript() override;
    CScrAnlScript(CScrAnlScript const&) = delete;
    CScrAnlScript& operator=(CScrAnlScript const&) = delete;

    std::uint8_t GetVersion() override { return 2; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_vSteps.size()); }
    CScrAnlStep* GetStep(std::uint16_t i) const
    {
        return i < m_vSteps.size() ? m_vSteps[i].get() : nullptr;
    }
    CScrRecTableList& GetTableList() { return m_Tables; }
    std::uint32_t GetFamily() const { return m_iFamily; }

    // The step registers its recording; a position beyond the count does nothing.
    void InsertStep(std::unique_ptr<CScrAnlStep> pStep, std::uint16_t uiPosition);
    void DeleteStep(std::uint16_t i);
    // Two steps change places; an index beyond the count does nothing.
    void SwapSteps(std::uint16_t i, std::uint16_t j);

    // The program: the mark, then each step's number and records. Returns the number of
    // tables; more than the module holds sets the builder's flag.
    std::uint16_t Compile(CScrScriptBase& script);
    CStr GetStepLine(std::uint16_t i) const;
    CStr GetOperatorText(std::uint16_t n) const;

    // The raw step array for the steps' place rules.
    std::vector<CScrAnlStep*> GetStepArray() const;

private:
    std::uint32_t m_iFamily;
    std::vector<std::unique_ptr<CScrAnlStep>> m_vSteps;
    CScrRecTableList m_Tables;
};
