// The catalogue of the instrument's SPC variables: the 80 results (ids 100-179) that can be
// taken from every analysed sample and followed in control charts, each with the modes it is
// allowed in, its quantity (formatter and default value) and four texts. The variable lists,
// their editors and the SPC reports look variables up here by id. Built once, on first use,
// and never changed.
#pragma once

#include "cstr.h"
#include "formattednumeric.h"

#include <cstdint>
#include <span>

// The SPC modes a variable may be selected in.
enum ESPCVarKind : std::uint16_t
{
    eSPCVarStandard = 0, // standard analyses only
    eSPCVarFoam = 1,     // foam analyses only
    eSPCVarAnyMode = 2
};

// Which of a variable's texts a label takes.
enum ESPCLabelForm : int
{
    eSPCLabelHeading = 0, // column heading of tabular reports; any unknown form too
    eSPCLabelList = 1,    // entry of combo boxes and check lists
    eSPCLabelName = 2,    // graph titles and curve legends
    eSPCLabelAxis = 3
};

struct SSPCVariableDef
{
    std::uint16_t m_uId;
    std::uint16_t m_uKind; // ESPCVarKind
    TFormattedNumeric<double> m_Value;
    // Formats whose one placeholder takes the unit label; 105-107 are named otherwise.
    unsigned int m_uiHeadingText;
    unsigned int m_uiListText;
    unsigned int m_uiNameText;
    unsigned int m_uiAxisText;
};

// Formatters that only the catalogue uses: the user parameters (105-107) and the foam
// percentages.
extern TFormatter<double> const g_fmtSPCUserParameter;
extern TFormatter<double> const g_fmtSPCFoamPercent;

namespace NSPCVariableDefs
{
enum : std::uint16_t
{
    eNoneId = 0, // no variable
    eFirstId = 100,
    eLastId = 179
};
enum : unsigned int
{
    eNoneText = 2101 // the label of id 0
};

// Every definition, in id order.
std::span<SSPCVariableDef const> GetAll();
// Null for an id that is not in the catalogue.
SSPCVariableDef const* Find(std::uint16_t uId);
// The variable's quantity holding its default; an unknown id gives a plain axis value of 0.
TFormattedNumeric<double> GetValue(std::uint16_t uId);
// The variable's text of that form with its unit label; the open sample's user-parameter
// names for 105-107; text 2101 for id 0; empty for an id not in the catalogue.
CStr GetLabel(std::uint16_t uId, int iForm);
// Id 0 and every id of the catalogue.
bool IsKnownId(std::uint16_t uId);
} // namespace NSPCVariableDefs
