// A schematic from a text grid: one character a cell of 8 x 8 pixels, keys naming the kinds
// of control, spaces and dashes empty. The graph owns the controls it placed and keeps the
// tab order of the selectable ones.
#pragma once

#include "mccontrols.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CManualControlGraph
{
public:
    CManualControlGraph() = default;
    virtual ~CManualControlGraph();
    CManualControlGraph(CManualControlGraph const&) = delete;
    CManualControlGraph& operator=(CManualControlGraph const&) = delete;

    // The rows each with a NUL at its end, as ParseGrid reads them.
    static std::vector<std::string> PrepareGrid(std::vector<std::string> const& rows);
    // Replaces every control by the clones of the prototypes the grid names.
    void ParseGrid(std::vector<std::string> const& rows,
                   std::vector<CMCControl*> const& prototypes);

    CMCControl* GetControl(int i) const;
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    std::vector<CMCControl*> const& GetTabList() const { return m_tabs; }
    int IndexOf(CMCControl const* p) const;
    // The next (or previous) selectable, enabled and unfocused control in tab order after
    // the control at i, wrapping around; -1 when there is none or i is not in the tab list.
    int GetNeighbour(int i, bool fForward) const;

protected:
    void DeleteControls();

private:
    void BuildTabList();

    std::vector<CMCControl*> m_controls; // owned
    std::vector<CMCControl*> m_tabs;
};

// The four layouts of a unit's schematic.
enum class EManualLayout
{
    eA, // sample chamber left
    eB, // with the bypass valve
    eC, // with the bypass valve, chambers swapped
    eD  // chambers swapped
};

EManualLayout ChooseGrid(bool fReversePlumbed, bool fLargeCellOrHighPressure);
std::vector<std::string> const& ManualControlGrid(EManualLayout eLayout);

// The prototypes of the schematic in their order; the valves are made by the caller's
// factory (valve number 0 fill, 1 expansion, 2 vent, 3 bypass).
using TMakeValve =
    std::function<std::unique_ptr<CMCCtrlValve>(int iValve, bool fVertical, char cKey)>;
struct SSchematicPrototypes
{
    std::vector<std::unique_ptr<CMCControl>> m_all; // in creation order
    CMCCtrlValve* m_apValves[4] = {};
    CMCCtrlText* m_pCellVolume = nullptr;        // N
    CMCCtrlBorderText* m_pTemperature = nullptr; // T
    CMCCtrlBorderText* m_pPressure = nullptr;    // X
    CMCCtrlText* m_pMaxPressure = nullptr;       // M
    std::vector<CMCControl*> Pointers() const;
};
SSchematicPrototypes MakeSchematicPrototypes(TMakeValve const& makeValve);
