#include "scrrpteditors.h"

#include "checkfield.h"
#include "comboboxfield.h"
#include "editfield.h"
#include "listboxfield.h"
#include "minmaxsubeditor.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "scranlstep.h"
#include "scrfamily.h"
#include "scrrectablelist.h"

#include <algorithm>
#include <array>
#include <memory>

namespace
{
SScrVariableDesc const* FamilyVariable(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    return t.m_pVariables && uiVariable < t.m_nVariables ? &t.m_pVariables[uiVariable] : nullptr;
}

CStr VariableName(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrVariableDesc const* p = FamilyVariable(iFamily, uiVariable);
    return p && p->m_idLabel != 0 ? CStr(unsigned{p->m_idLabel}) : CStr();
}

// One entry per unit choice of the variable (item data j), or its own unit alone.
void FillUnitCombo(CVXComboBoxField& combo, std::uint32_t iFamily, std::uint16_t uiVariable)
{
    combo.ResetContent();
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    SScrVariableDesc const* p = FamilyVariable(iFamily, uiVariable);
    if (p && t.m_pUnitChoices && t.m_pUnitChoices[uiVariable].m_pUnitIds &&
        t.m_pUnitChoices[uiVariable].m_nChoices > 0)
    {
        SScrUnitChoice const& c = t.m_pUnitChoices[uiVariable];
        for (std::uint16_t j = 0; j < c.m_nChoices; ++j)
            combo.AddItemData(CStr(unsigned{c.m_pUnitIds[j]}), j, false);
        return;
    }
    combo.AddItemData(p && p->m_idUnit != 0 ? CStr(unsigned{p->m_idUnit}) : CStr(), 0, false);
}

bool SelectData(CVXComboBoxField& combo, std::uint32_t nData)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == nData)
        {
            combo.SetSelection(i, true);
            return true;
        }
    return false;
}

// The variables a chooser offers: the data source's, else the family's in order.
std::vector<std::uint16_t> OfferedVariables(std::uint32_t iFamily, SScrRecTable const* pDesc)
{
    if (pDesc)
        return pDesc->m_vSignals;
    std::vector<std::uint16_t> v(GetScriptTypeTable(iFamily).m_nVariables);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint16_t>(i);
    return v;
}

// A combo of fixed entries (item data 0 to n - 1) and then the variables (n + position),
// opened on uiSelect; nameless variables are offered unless fSkipNameless.
CVXComboBoxField* VariableCombo(int iId, std::vector<unsigned int> const& fixed,
                                std::uint32_t iFamily, std::vector<std::uint16_t> const& vVariables,
                                bool fSkipNameless, std::uint32_t uiSelect)
{
    auto* p = new CVXComboBoxField(iId);
    std::uint32_t n = 0;
    for (unsigned int uiText : fixed)
        p->AddItemData(uiText != 0 ? CStr(uiText) : CStr(), n++, false);
    for (std::size_t i = 0; i < vVariables.size(); ++i)
    {
        CStr const sName = VariableName(iFamily, vVariables[i]);
        if (!fSkipNameless || !sName.IsEmpty())
            p->AddItemData(sName, static_cast<std::uint32_t>(n + i), false);
    }
    if (!SelectData(*p, uiSelect) && p->GetCount() > 0)
        p->SetSelection(0, true);
    return p;
}

// The item data of the combo's entry, or nFallback without one.
std::uint32_t ChosenData(CVXComboBoxField* p, std::uint32_t nFallback)
{
    int const i = p->GetCurSel();
    return i >= 0 ? p->GetItemData(i) : nFallback;
}

// The item data of variable uiVariable in a combo with nFixed fixed entries (0 when not
// offered).
std::uint32_t VariableData(std::vector<std::uint16_t> const& v, std::uint16_t uiVariable,
                           std::uint32_t nFixed)
{
    auto const it = std::find(v.begin(), v.end(), uiVariable);
    return it == v.end() ? 0 : nFixed + static_cast<std::uint32_t>(it - v.begin());
}

// The statistics of a two-dimensional item that have decimals, a label and limits.
constexpr std::array<std::uint16_t, 9> s_a2DFormatted = {0, 1, 2, 3, 6, 11, 12, 13, 14};
} // namespace

void CScrLimitsDialog::Build(SLimit const (&a)[4], int nWidth, int nPrecision)
{
    for (int j = 0; j < 4; ++j)
    {
        int const iId = eFirstControl + 3 * j;
        m_apTexts[j] = a[j].m_pText;
        m_asCopies[j] = *a[j].m_pText;
        auto* pCheck = new CVXCheckField(iId, a[j].m_pOn);
        auto* pValue =
            new CVXNumericEditField<double>(iId + 1, a[j].m_pValue, nWidth, nPrecision, 0, 0, {});
        pValue->SetLimits(-999999.999999999, 999999.999999999);
        auto* pText = new CVXTextEditField(iId + 2, &m_asCopies[j], 1024);
        AddField(pCheck);
        AddField(pValue);
        AddField(pText);
        pCheck->EnableWhenChecked(pValue, true);
        pCheck->EnableWhenChecked(pText, true);
    }
}

bool CScrLimitsDialog::OnAccept()
{
    if (!CMessageFormDlg::OnAccept())
        return false;
    for (int j = 0; j < 4; ++j)
        *m_apTexts[j] = m_asCopies[j];
    return true;
}

CNoviceRpt1DStatSubEditor::CNoviceRpt1DStatSubEditor(std::uint32_t iFamily, CVXBaseView* pOwner,
                                                     SScrRecTable const* pDesc,
                                                     CScr1DComboBoxData& choice)
    : CSubEditor(pOwner), m_iFamily(iFamily), m_pDesc(pDesc), m_choice(choice)
{
    pOwner->AddSubEditor(this);
    m_pVariables = new CVXComboBoxField(eVariableCombo);
    m_pUnits = new CVXComboBoxField(eUnitCombo);
    auto* pDrift = new CVXNumericEditField<std::uint16_t>(eDriftField, &m_choice.m_wDriftMinutes, 3,
                                                          0, 0, 0, {});
    pDrift->SetLimits(1, 999);
    AddField(m_pVariables);
    AddField(m_pUnits);
    AddField(pDrift);
    m_pVariables->AddHandler(this, &CNoviceRpt1DStatSubEditor::OnVariableChanged, eEventSelChange,
                             eVariableCombo);
    m_pUnits->AddHandler(this, &CNoviceRpt1DStatSubEditor::OnUnitChanged, eEventSelChange,
                         eUnitCombo);
    FillVariables(pDesc);
}

CNoviceRpt1DStatSubEditor::~CNoviceRpt1DStatSubEditor() = default;

void CNoviceRpt1DStatSubEditor::FillVariables(SScrRecTable const* pDesc)
{
    m_pDesc = pDesc;
    m_pVariables->ResetContent();
    m_vOffered.clear();
    int iSelected = -1;
    for (std::uint16_t v : OfferedVariables(m_iFamily, pDesc))
    {
        CStr const sName = VariableName(m_iFamily, v);
        if (pDesc && sName.IsEmpty())
            continue;
        if (v == m_choice.m_wVariable && iSelected < 0)
            iSelected = static_cast<int>(m_vOffered.size());
        m_vOffered.push_back(v);
        m_pVariables->AddItemData(sName, v, false);
    }
    if (iSelected < 0)
    {
        iSelected = 0;
        if (pDesc && !pDesc->m_vSignals.empty())
            m_choice.m_wVariable = pDesc->m_vSignals.front();
    }
    if (!m_vOffered.empty())
        m_pVariables->SetSelection(iSelected, true);
    FillUnits();
    SelectData(*m_pUnits, m_choice.m_wUnit);
}

std::uint16_t CNoviceRpt1DStatSubEditor::ChosenVariable() const
{
    int const i = m_pVariables->GetCurSel();
    return i >= 0 && static_cast<std::size_t>(i) < m_vOffered.size()
               ? m_vOffered[static_cast<std::size_t>(i)]
               : m_choice.m_wVariable;
}

void CNoviceRpt1DStatSubEditor::FillUnits()
{
    FillUnitCombo(*m_pUnits, m_iFamily, ChosenVariable());
}

int CNoviceRpt1DStatSubEditor::OnVariableChanged(zEvent*)
{
    m_choice.m_wVariable = ChosenVariable();
    FillUnits();
    m_choice.m_wUnit = 0;
    m_pUnits->SetSelection(0, true);
    return 0;
}

int CNoviceRpt1DStatSubEditor::OnUnitChanged(zEvent*)
{
    int const i = m_pUnits->GetCurSel();
    if (i >= 0 && i != 0xFFFF)
        m_choice.m_wUnit = static_cast<std::uint16_t>(i);
    return 0;
}

CNoviceRpt2DStatSubEditor::CNoviceRpt2DStatSubEditor(std::uint32_t iFamily, CVXBaseView* pOwner,
                                                     SScrRecTable const* pDesc,
                                                     CScr2DComboBoxData& choice)
    : CSubEditor(pOwner), m_iFamily(iFamily), m_pDesc(pDesc), m_choice(choice),
      m_vVariables(OfferedVariables(iFamily, pDesc))
{
    pOwner->AddSubEditor(this);
    m_pX = new CVXComboBoxField(eXCombo);
    m_pY = new CVXComboBoxField(eYCombo);
    m_pXUnit = new CVXComboBoxField(eXUnitCombo);
    m_pYUnit = new CVXComboBoxField(eYUnitCombo);
    auto* pRange = new CVXCheckField(eRangeCheck, &m_choice.m_fXRange);
    auto* pMin = new CVXNumericEditField<double>(eXMin, &m_choice.m_dXMin, 17, 9, 0, 0, {});
    auto* pMax = new CVXNumericEditField<double>(eXMax, &m_choice.m_dXMax, 17, 9, 0, 0, {});
    for (CVXField* p :
         std::initializer_list<CVXField*>{m_pX, m_pY, m_pXUnit, m_pYUnit, pRange, pMin, pMax})
        AddField(p);
    pRange->EnableWhenChecked(pMin, true);
    pRange->EnableWhenChecked(pMax, true);
    pOwner->AddSubEditor(new CVXMinMaxSubEditor<double>(pOwner, pMin, pMax, 0.0));
    m_pX->AddHandler(this, &CNoviceRpt2DStatSubEditor::OnXChanged, eEventSelChange, eXCombo);
    m_pY->AddHandler(this, &CNoviceRpt2DStatSubEditor::OnYChanged, eEventSelChange, eYCombo);
    m_pXUnit->AddHandler(this, &CNoviceRpt2DStatSubEditor::OnUnitChanged, eEventSelChange,
                         eXUnitCombo);
    m_pYUnit->AddHandler(this, &CNoviceRpt2DStatSubEditor::OnUnitChanged, eEventSelChange,
                         eYUnitCombo);
    FillCombos();
}

CNoviceRpt2DStatSubEditor::~CNoviceRpt2DStatSubEditor() = default;

void CNoviceRpt2DStatSubEditor::FillCombos()
{
    m_uiXChoice = m_uiYChoice = 0;
    for (CVXComboBoxField* p : {m_pX, m_pY, m_pXUnit, m_pYUnit})
        p->ResetContent();
    m_pX->AddItemData(CStr(2156u), 0, false);
    m_pX->AddItemData(CStr(2157u), 1, false);
    bool fXFound = false;
    for (std::size_t i = 0; i < m_vVariables.size(); ++i)
    {
        std::uint16_t const v = m_vVariables[i];
        CStr const sName = VariableName(m_iFamily, v);
        if (sName.IsEmpty())
            continue;
        // A variable without a name is not offered, yet keeps its position.
        m_pX->AddItemData(sName, static_cast<std::uint32_t>(eFixedXChoices + i), false);
        m_pY->AddItemData(sName, static_cast<std::uint32_t>(i), false);
        if (v == m_choice.m_iXVariable && m_choice.m_eXMode == e2DVariable && !fXFound)
        {
            m_uiXChoice = static_cast<std::uint16_t>(eFixedXChoices + i);
            fXFound = true;
        }
        if (v == m_choice.m_iYVariable)
            m_uiYChoice = static_cast<std::uint16_t>(i);
    }
    if (m_choice.m_eXMode == e2DClockTime || m_choice.m_eXMode == e2DElapsedTime)
        m_uiXChoice = m_choice.m_eXMode;
    else if (!fXFound)
    {
        m_choice.m_eXMode = e2DElapsedTime;
        m_uiXChoice = e2DElapsedTime;
    }
    if (m_pDesc && m_uiYChoice < m_vVariables.size())
        m_choice.m_iYVariable = m_vVariables[m_uiYChoice];
    if (m_uiXChoice >= eFixedXChoices)
        FillUnits(m_pXUnit, m_vVariables[m_uiXChoice - eFixedXChoices]);
    else
        m_pXUnit->AddItemData(CStr(10279u), 0, false);
    FillUnits(m_pYUnit, m_choice.m_iYVariable);
    SelectData(*m_pX, m_uiXChoice);
    SelectData(*m_pY, m_uiYChoice);
    SelectData(*m_pXUnit, m_choice.m_iXUnit);
    SelectData(*m_pYUnit, m_choice.m_iYUnit);
}

void CNoviceRpt2DStatSubEditor::SetSource(SScrRecTable const* pDesc)
{
    m_pDesc = pDesc;
    m_vVariables = OfferedVariables(m_iFamily, pDesc);
    FillCombos();
}

void CNoviceRpt2DStatSubEditor::FillUnits(CVXComboBoxField* pCombo, std::uint16_t uiVariable)
{
    FillUnitCombo(*pCombo, m_iFamily, uiVariable);
}

int CNoviceRpt2DStatSubEditor::OnXChanged(zEvent*)
{
    int const i = m_pX->GetCurSel();
    if (i < 0)
        return 0;
    m_uiXChoice = static_cast<std::uint16_t>(m_pX->GetItemData(i));
    m_pXUnit->ResetContent();
    if (m_uiXChoice >= eFixedXChoices &&
        static_cast<std::size_t>(m_uiXChoice - eFixedXChoices) < m_vVariables.size())
    {
        m_choice.m_iXVariable = m_vVariables[m_uiXChoice - eFixedXChoices];
        FillUnits(m_pXUnit, m_choice.m_iXVariable);
        m_choice.m_eXMode = e2DVariable;
    }
    else
    {
        m_pXUnit->AddItemData(CStr(10279u), 0, false);
        m_choice.m_eXMode = m_uiXChoice;
    }
    m_choice.m_iXUnit = 0;
    m_pXUnit->SetSelection(0, true);
    return 0;
}

int CNoviceRpt2DStatSubEditor::OnYChanged(zEvent*)
{
    int const i = m_pY->GetCurSel();
    if (i < 0)
        return 0;
    m_uiYChoice = static_cast<std::uint16_t>(m_pY->GetItemData(i));
    if (m_uiYChoice < m_vVariables.size())
        m_choice.m_iYVariable = m_vVariables[m_uiYChoice];
    FillUnits(m_pYUnit, m_choice.m_iYVariable);
    m_choice.m_iYUnit = 0;
    m_pYUnit->SetSelection(0, true);
    return 0;
}

int CNoviceRpt2DStatSubEditor::OnUnitChanged(zEvent* pEvent)
{
    CVXComboBoxField* p = pEvent->m_nId == eXUnitCombo ? m_pXUnit : m_pYUnit;
    int const i = p->GetCurSel();
    if (i < 0 || i == 0xFFFF)
        return 0;
    (p == m_pXUnit ? m_choice.m_iXUnit : m_choice.m_iYUnit) = static_cast<std::uint16_t>(i);
    return 0;
}

void CNoviceRpt2DStatSubEditor::StoreVariables()
{
    if (m_uiXChoice >= eFixedXChoices &&
        static_cast<std::size_t>(m_uiXChoice - eFixedXChoices) < m_vVariables.size())
        m_choice.m_iXVariable = m_vVariables[m_uiXChoice - eFixedXChoices];
    if (!m_pDesc)
        m_choice.m_iYVariable = m_uiYChoice;
    else if (m_uiYChoice < m_vVariables.size())
        m_choice.m_iYVariable = m_vVariables[m_uiYChoice];
}

CScrStatEditorBase::CScrStatEditorBase(CWnd* pParent, int iTemplateId, CScrRptItem& item,
                                       CStr* pTitle, SScrRecTable const* pDesc)
    : CMessageFormDlg(pParent, iTemplateId), m_item(item)
{
    std::size_t const uiBefore = m_item.GetUndoCount();
    m_item.PushUndo();
    m_fSnapshot = m_item.GetUndoCount() > uiBefore;
    auto* pSource = new CVXStaticField(eSourceName);
    pSource->SetText(pDesc ? pDesc->m_sName : CStr());
    AddField(pSource);
    AddField(new CVXTextEditField(eTitle, pTitle, 64));
    AddField(new CScrShowIfButton(dynamic_cast<CScrShowIfBase*>(&item), *this));
}

bool EditScrCondition(CScrShowIfBase& part, CWnd* pParent)
{
    CScrShowIfData& condition = part.GetCondition();
    CScrAnlStep* pStep = GetShowIfEditorStep(condition.GetFamily());
    auto* pStepPart = dynamic_cast<CScrShowIfBase*>(pStep);
    if (!pStepPart)
        return false;
    CScrShowIfData& own = pStepPart->GetCondition();
    std::uint16_t const fSavedAlways = own.GetAlways();
    std::vector<std::uint32_t> const vSavedStates = own.GetStates();
    if (pStepPart != &part)
    {
        own.SetAlways(condition.GetAlways());
        own.GetStates() = condition.GetStates();
    }
    bool const fAccepted = pStep->Edit(pParent);
    if (fAccepted && pStepPart != &part)
    {
        condition.SetAlways(own.GetAlways());
        condition.GetStates() = own.GetStates();
    }
    // The step's own condition stays as it was.
    own.SetAlways(fSavedAlways);
    own.GetStates() = vSavedStates;
    return fAccepted;
}

bool CScrShowIfButton::Attach(CVXBaseView* pView)
{
    bool const fAttached = CVXButtonField::Attach(pView);
    if (fAttached && (!m_pPart || m_pPart->GetCondition().GetStates().empty()))
        Disable();
    return fAttached;
}

void CScrShowIfButton::OnClicked()
{
    CVXButtonField::OnClicked();
    if (m_pPart)
        EditScrCondition(*m_pPart, m_dialog.GetWnd());
}

CScrStatEditorBase::~CScrStatEditorBase()
{
    DropSnapshot();
}

void CScrStatEditorBase::AddRow(std::size_t i, std::uint16_t* pShow, CStr* pDecimals, CStr* pLabel)
{
    int const k = static_cast<int>(i);
    auto* pCheck = new CVXCheckField(eFirstCheck + k, pShow);
    AddField(pCheck);
    if (!pDecimals)
        return;
    m_vDecimals.push_back(pDecimals);
    auto* pDecimalsField = new CVXTextEditField(eFirstDecimals + k, pDecimals, 1);
    auto* pLabelField = new CVXTextEditField(eFirstLabel + k, pLabel, 16);
    auto* pLimits = new CVXButtonField(eFirstLimits + k);
    AddField(pDecimalsField);
    AddField(pLabelField);
    AddField(pLimits);
    pCheck->EnableWhenChecked(pDecimalsField, true);
    pCheck->EnableWhenChecked(pLabelField, true);
    pLimits->AddHandler(this, &CScrStatEditorBase::OnLimits, eEventClick,
                        static_cast<std::uint32_t>(eFirstLimits + k));
}

int CScrStatEditorBase::OnLimits(zEvent* pEvent)
{
    auto const uiId = pEvent->m_nId;
    if (uiId >= static_cast<std::uint32_t>(eFirstLimits))
        EditLimits(uiId - eFirstLimits);
    return 0;
}

bool CScrStatEditorBase::OnAccept()
{
    for (CStr* p : m_vDecimals)
        p->Trim();
    if (!CMessageFormDlg::OnAccept())
        return false;
    if (m_pSelection)
    {
        m_pSelection->m_nFirst = static_cast<std::uint32_t>(m_aulCounts[0]);
        m_pSelection->m_nLast = static_cast<std::uint32_t>(m_aulCounts[1]);
    }
    return true;
}

bool CScrStatEditorBase::OnCancelQuery()
{
    if (m_fSnapshot && m_item.HasUndo())
        m_item.RestoreUndo();
    return true;
}

void CScrStatEditorBase::DropSnapshot()
{
    if (!m_fSnapshot)
        return;
    m_fSnapshot = false;
    if (m_item.HasUndo())
        m_item.PopUndo();
}

void CScrStatEditorBase::AddSelection(SScrRecordSelection& sel)
{
    auto* pStep = new CVXNumericEditField<std::uint16_t>(2000, &sel.m_iStep, 5, 0, 0, 0, {});
    pStep->SetLimits(1, 10000);
    AddField(pStep);
    std::pair<std::uint16_t*, double*> const aTimes[] = {{&sel.m_fFrom, &sel.m_dFrom},
                                                         {&sel.m_fTo, &sel.m_dTo}};
    for (int j = 0; j < 2; ++j)
    {
        auto* pCheck = new CVXCheckField(2001 + j, aTimes[j].first);
        auto* pTime = new CVXNumericEditField<double>(2003 + j, aTimes[j].second, 9, 2, 0, 0, {});
        pTime->SetLimits(0, 99999.99);
        AddField(pCheck);
        AddField(pTime);
        pCheck->EnableWhenChecked(pTime, true);
    }
    auto* pMode = new CVXRadioField(2009, 2010, &sel.m_eCountMode);
    AddField(pMode);
    m_pSelection = &sel;
    m_aulCounts[0] = sel.m_nFirst;
    m_aulCounts[1] = sel.m_nLast;
    for (int j = 0; j < 2; ++j)
    {
        auto* pCount =
            new CVXNumericEditField<unsigned long>(2011 + j, &m_aulCounts[j], 7, 0, 0, 0, {});
        pCount->SetLimits(1, 65000);
        AddField(pCount);
        pMode->EnableWhenSelected(pCount, 2009 + j);
    }
}

CScrReportOptionsTableEditor::CScrReportOptionsTableEditor(CWnd* pParent, CScrRptTable& item,
                                                           SScrRecTable const* pDesc)
    : CScrStatEditorBase(pParent, eTemplateId, item, &item.m_sTitle, pDesc), m_item(item),
      m_vVariables(OfferedVariables(item.m_iFamily, pDesc))
{
    AddSelection(item.m_sel);
    for (std::size_t c = 0; c < CScrRptTable::eColumns; ++c)
    {
        std::uint16_t const uiKind = item.m_aColumnKind[c];
        std::uint32_t const uiSelect =
            uiKind == CScrRptTable::eColumnClock     ? 1
            : uiKind == CScrRptTable::eColumnElapsed ? 2
            : uiKind == CScrRptTable::eColumnVariable
                ? VariableData(m_vVariables, item.m_aColumnVariable[c], 3)
                : 0;
        m_apColumns[c] = VariableCombo(eFirstColumn + static_cast<int>(c), {2155, 2156, 2157},
                                       item.m_iFamily, m_vVariables, true, uiSelect);
        AddField(m_apColumns[c]);
    }
}

bool CScrReportOptionsTableEditor::OnAccept()
{
    if (!CScrStatEditorBase::OnAccept())
        return false;
    for (std::size_t c = 0; c < CScrRptTable::eColumns; ++c)
    {
        std::uint32_t const d = ChosenData(m_apColumns[c], 0);
        std::uint16_t const aKinds[] = {CScrRptTable::eColumnNone, CScrRptTable::eColumnClock,
                                        CScrRptTable::eColumnElapsed};
        m_item.m_aColumnKind[c] =
            d < 3 ? aKinds[d] : static_cast<std::uint16_t>(CScrRptTable::eColumnVariable);
        if (d >= 3 && d - 3 < m_vVariables.size())
            m_item.m_aColumnVariable[c] = m_vVariables[d - 3];
    }
    return true;
}

CScrRptGraphEditor::CScrRptGraphEditor(CWnd* pParent, CScrRptGraph& item, SScrRecTable const* pDesc)
    : CScrStatEditorBase(pParent, eTemplateId, item, &item.m_sTitle, pDesc), m_item(item),
      m_vVariables(OfferedVariables(item.m_iFamily, pDesc))
{
    AddSelection(item.m_sel);
    AddField(new CVXCheckField(ePoints, &item.m_fPoints));
    AddField(new CVXCheckField(eLines, &item.m_fLines));
    for (std::size_t s = 0; s < CScrRptGraph::eSlots; ++s)
    {
        int const k = static_cast<int>(s);
        std::uint32_t const nFixed = s == 0 ? 2 : s == 1 ? 0 : 1;
        std::uint32_t uiSelect = VariableData(m_vVariables, item.m_aVariable[s], nFixed);
        if (s == 0 && item.m_eXMode != CScrRptGraph::eXVariable)
            uiSelect = item.m_eXMode;
        else if (s >= 2 && item.m_aShown[s] == 0)
            uiSelect = 0;
        std::vector<unsigned int> const fixed = s == 0   ? std::vector<unsigned int>{2156, 2157}
                                                : s == 1 ? std::vector<unsigned int>{}
                                                         : std::vector<unsigned int>{2155};
        m_apSlots[s] =
            VariableCombo(eFirstCombo + k, fixed, item.m_iFamily, m_vVariables, false, uiSelect);
        AddField(m_apSlots[s]);
        auto* pAuto = new CVXCheckField(eFirstAuto + k, &item.m_aAutoScale[s]);
        auto* pMin =
            new CVXNumericEditField<double>(eFirstMin + k, &item.m_adMin[s], 14, 6, 1, 0, 0, {});
        auto* pMax =
            new CVXNumericEditField<double>(eFirstMax + k, &item.m_adMax[s], 14, 6, 1, 0, 0, {});
        pMin->SetLimits(-1e99, 1e99);
        pMax->SetLimits(-1e99, 1e99);
        AddField(pAuto);
        AddField(pMin);
        AddField(pMax);
        pAuto->DisableWhenChecked(pMin, true);
        pAuto->DisableWhenChecked(pMax, true);
        AddField(new CVXRadioField(eFirstAxisKind + 3 * k, eFirstAxisKind + 3 * k + 1,
                                   &item.m_aLinear[s]));
    }
}

bool CScrRptGraphEditor::OnAccept()
{
    if (!CScrStatEditorBase::OnAccept())
        return false;
    for (std::size_t s = 0; s < CScrRptGraph::eSlots; ++s)
    {
        std::uint32_t const nFixed = s == 0 ? 2 : s == 1 ? 0 : 1;
        std::uint32_t const d = ChosenData(m_apSlots[s], 0);
        m_item.m_aShown[s] = 1;
        if (s == 0)
            m_item.m_eXMode = static_cast<std::uint16_t>(std::min<std::uint32_t>(d, 2));
        else if (s >= 2 && d == 0)
            m_item.m_aShown[s] = 0;
        if (d >= nFixed && d - nFixed < m_vVariables.size())
            m_item.m_aVariable[s] = m_vVariables[d - nFixed];
    }
    return true;
}

CScrRptHistogramEditor::CScrRptHistogramEditor(CWnd* pParent, CScrRptHistogram& item,
                                               SScrRecTable const* pDesc)
    : CScrStatEditorBase(pParent, eTemplateId, item, &item.m_sTitle, pDesc), m_item(item),
      m_vVariables(OfferedVariables(item.m_iFamily, pDesc))
{
    AddField(new CVXRadioField(1770, 1771, &item.m_fLinear));
    auto* pBins = new CVXNumericEditField<std::uint16_t>(eBins, &item.m_nBins, 4, 0, 0, 0, {});
    pBins->SetLimits(10, 1024);
    AddField(pBins);
    for (int iId : {eMin, eMax})
    {
        auto* p = new CVXNumericEditField<double>(iId, iId == eMin ? &item.m_dMin : &item.m_dMax, 8,
                                                  5, 0, 0, {});
        p->SetLimits(-10000000, 10000000);
        AddField(p);
    }
    for (std::size_t s = 0; s < CScrRptHistogram::eSlots; ++s)
    {
        std::uint32_t const nFixed = s == 0 ? 0 : 1;
        std::uint32_t const uiSelect =
            s > 0 && item.m_aShown[s] == 0
                ? 0
                : VariableData(m_vVariables, item.m_aVariable[s], nFixed);
        m_apSlots[s] =
            VariableCombo(eFirstCombo + static_cast<int>(s),
                          s == 0 ? std::vector<unsigned int>{} : std::vector<unsigned int>{2155},
                          item.m_iFamily, m_vVariables, false, uiSelect);
        // A data source without variables: slot 0 offers one empty entry.
        if (s == 0 && m_vVariables.empty())
            m_apSlots[s]->AddItemData(CStr(), 0, true);
        AddField(m_apSlots[s]);
    }
}

bool CScrRptHistogramEditor::OnAccept()
{
    if (!CScrStatEditorBase::OnAccept())
        return false;
    for (std::size_t s = 0; s < CScrRptHistogram::eSlots; ++s)
    {
        std::uint32_t const nFixed = s == 0 ? 0 : 1;
        std::uint32_t const d = ChosenData(m_apSlots[s], 0);
        m_item.m_aShown[s] = s > 0 && d == 0 ? 0 : 1;
        if (d >= nFixed && d - nFixed < m_vVariables.size())
            m_item.m_aVariable[s] = m_vVariables[d - nFixed];
    }
    return true;
}

CScrRpt1DStatEditor::CScrRpt1DStatEditor(CWnd* pParent, CScrRpt1DStat& item,
                                         SScrRecTable const* pDesc)
    : CScrStatEditorBase(pParent, eTemplateId, item, &item.m_sTitle, pDesc), m_item(item),
      m_pChooser(new CNoviceRpt1DStatSubEditor(item.m_iFamily, this, pDesc, item.m_choice))
{
    for (std::size_t i = 0; i < e1DStatCount; ++i)
        AddRow(i, &item.m_awShow[i], &item.m_asDecimals[i], &item.m_asLabel[i]);
    // The drift's window counts only while the drift is shown.
    auto* pDriftCheck = static_cast<CVXCheckField*>(FindField(eFirstCheck + int{e1DDrift}));
    pDriftCheck->EnableWhenChecked(FindField(CNoviceRpt1DStatSubEditor::eDriftField), true);
}

CScrRpt1DStatEditor::~CScrRpt1DStatEditor() = default;

void CScrRpt1DStatEditor::EditLimits(std::size_t i)
{
    if (i >= e1DStatCount)
        return;
    int const nWidth = i == e1DRelStdDev ? 8 : i == e1DDuration ? 6 : 17;
    int const nPrecision = i == e1DRelStdDev ? 5 : i == e1DDuration ? 0 : 9;
    CScrLimitsDialog(GetWnd(), m_item.m_first, m_item.m_second, i, nWidth, nPrecision).RunModal();
}

CScrRpt2DStatEditor::CScrRpt2DStatEditor(CWnd* pParent, CScrRpt2DStat& item,
                                         SScrRecTable const* pDesc)
    : CScrStatEditorBase(pParent, eTemplateId, item, &item.m_sTitle, pDesc), m_item(item),
      m_pChooser(new CNoviceRpt2DStatSubEditor(item.m_iFamily, this, pDesc, item.m_choice))
{
    for (std::size_t k = 0; k < e2DStatCount; ++k)
    {
        bool const fFormatted =
            std::find(s_a2DFormatted.begin(), s_a2DFormatted.end(), k) != s_a2DFormatted.end();
        AddRow(k, &item.m_aReport[k], fFormatted ? &item.m_asDecimals[k] : nullptr,
               fFormatted ? &item.m_asLabel[k] : nullptr);
    }
}

CScrRpt2DStatEditor::~CScrRpt2DStatEditor() = default;

void CScrRpt2DStatEditor::EditLimits(std::size_t k)
{
    if (k >= e2DStatCount)
        return;
    CScrLimitsDialog(GetWnd(), m_item.m_first, m_item.m_second, k, 17, 9).RunModal();
}

bool EditScrRptItem(CScrRptItem& item, CWnd* pParent, SScrRecTable const* pDesc)
{
    switch (item.GetItemKind())
    {
    case eScrItem1DStat:
    {
        auto& one = static_cast<CScrRpt1DStat&>(item);
        CScrRpt1DStatEditor dialog(pParent, one, pDesc);
        if (!dialog.RunModal())
            return false;
        one.m_choice.m_wVariable = dialog.GetChooser().ChosenVariable();
        return true;
    }
    case eScrItem2DStat:
    {
        CScrRpt2DStatEditor dialog(pParent, static_cast<CScrRpt2DStat&>(item), pDesc);
        if (!dialog.RunModal())
            return false;
        dialog.GetChooser().StoreVariables();
        return true;
    }
    case eScrItemTable:
        return CScrReportOptionsTableEditor(pParent, static_cast<CScrRptTable&>(item), pDesc)
            .RunModal();
    case eScrItemGraph:
        return CScrRptGraphEditor(pParent, static_cast<CScrRptGraph&>(item), pDesc).RunModal();
    case eScrItemHistogram:
        return CScrRptHistogramEditor(pParent, static_cast<CScrRptHistogram&>(item), pDesc)
            .RunModal();
    default:
        return false;
    }
}

CScrRptDataEdit::CScrRptDataEdit(CWnd* pParent, CScrRptData& report, CScrRecTableList const& list)
    : CMessageFormDlg(pParent, eTemplateId), m_report(report), m_list(list)
{
    AddField(new CVXTextEditField(eTitle, &report.m_sTitle, 64));
    m_pSources = new CVXComboBoxField(eSourceCombo);
    AddField(m_pSources);
    if (!list.Find(report.m_sDataSource))
        m_pSources->AddItem(report.m_sDataSource);
    for (std::uint16_t i = 0; i < list.GetCount(); ++i)
        m_pSources->AddItem(list.GetAt(i)->m_sName);
    m_pSources->AddHandler(this, &CScrRptDataEdit::OnSourceChanged, eEventSelChange, eSourceCombo);
    m_pList = new CVXListBoxField(eItemList);
    AddField(m_pList);
    m_pList->AddHandler(this, &CScrRptDataEdit::OnSelection, eEventSelChange, eItemList);
    m_pList->AddHandler(this, &CScrRptDataEdit::OnEdit, eEventDblClick, eItemList);
    struct SButton
    {
        int m_iId;
        int (CScrRptDataEdit::*m_pfn)(zEvent*);
    } const aButtons[] = {
        {eInsertTable, &CScrRptDataEdit::OnInsert},     {eInsertGraph, &CScrRptDataEdit::OnInsert},
        {eInsert1D, &CScrRptDataEdit::OnInsert},        {eInsert2D, &CScrRptDataEdit::OnInsert},
        {eInsertHistogram, &CScrRptDataEdit::OnInsert}, {eEditButton, &CScrRptDataEdit::OnEdit},
        {eDeleteButton, &CScrRptDataEdit::OnDelete},    {eUpButton, &CScrRptDataEdit::OnUp},
        {eDownButton, &CScrRptDataEdit::OnDown}};
    for (SButton const& b : aButtons)
    {
        auto* p = new CVXButtonField(b.m_iId);
        AddField(p);
        p->AddHandler(this, b.m_pfn, eEventClick, static_cast<std::uint32_t>(b.m_iId));
    }
}

CScrRptDataEdit::~CScrRptDataEdit() = default;

bool CScrRptDataEdit::BindFields()
{
    // False once it has set the focus itself, as the dialog's set-up answers.
    bool const fResult = CMessageFormDlg::BindFields();
    FillList(0);
    m_pSources->SelectText(m_report.m_sDataSource, true);
    return fResult;
}

int CScrRptDataEdit::Selection() const
{
    return m_pList->GetCurSel();
}

SScrRecTable const* CScrRptDataEdit::Source() const
{
    return m_list.Find(m_report.m_sDataSource);
}

void CScrRptDataEdit::FillList(int iSelect)
{
    m_pList->ResetContent();
    for (auto const& p : m_report.m_vItems)
        m_pList->AddItem(p->GetTitle());
    m_pList->AddItem(CStr());
    m_pList->SetSelection(iSelect, true);
    UpdateButtons();
}

void CScrRptDataEdit::UpdateButtons()
{
    int const s = Selection();
    bool const fItem = s >= 0 && static_cast<std::size_t>(s) < m_report.m_vItems.size();
    FindField(eEditButton)->Enable(fItem);
    FindField(eDeleteButton)->Enable(fItem);
}

int CScrRptDataEdit::OnSelection(zEvent*)
{
    UpdateButtons();
    return 0;
}

int CScrRptDataEdit::OnSourceChanged(zEvent*)
{
    int const i = m_pSources->GetCurSel();
    if (i >= 0)
        m_report.m_sDataSource = m_pSources->GetItemText(i);
    return 0;
}

int CScrRptDataEdit::OnInsert(zEvent* pEvent)
{
    int const s = Selection();
    if (s < 0 || static_cast<std::size_t>(s) > m_report.m_vItems.size())
        return 0;
    std::unique_ptr<CScrRptItem> pItem;
    if (pEvent->m_nId == static_cast<std::uint32_t>(eInsert1D))
        pItem = std::make_unique<CScrRpt1DStat>(m_report.m_iFamily);
    else if (pEvent->m_nId == static_cast<std::uint32_t>(eInsert2D))
        pItem = std::make_unique<CScrRpt2DStat>(m_report.m_iFamily);
    else if (pEvent->m_nId == static_cast<std::uint32_t>(eInsertTable))
        pItem = std::make_unique<CScrRptTable>(m_report.m_iFamily);
    else if (pEvent->m_nId == static_cast<std::uint32_t>(eInsertGraph))
        pItem = std::make_unique<CScrRptGraph>(m_report.m_iFamily);
    else if (pEvent->m_nId == static_cast<std::uint32_t>(eInsertHistogram))
        pItem = std::make_unique<CScrRptHistogram>(m_report.m_iFamily);
    if (!pItem || !EditScrRptItem(*pItem, GetWnd(), Source()))
        return 0;
    m_report.InsertItem(static_cast<std::size_t>(s), std::move(pItem));
    // The entry that was selected stays selected.
    FillList(s + 1);
    return 0;
}

int CScrRptDataEdit::OnEdit(zEvent*)
{
    int const s = Selection();
    if (s < 0 || static_cast<std::size_t>(s) >= m_report.m_vItems.size())
        return 0;
    if (EditScrRptItem(*m_report.m_vItems[static_cast<std::size_t>(s)], GetWnd(), Source()))
        FillList(s);
    return 0;
}

int CScrRptDataEdit::OnDelete(zEvent*)
{
    int const s = Selection();
    if (s >= 0 && m_report.DeleteItem(static_cast<std::size_t>(s)))
        FillList(s);
    return 0;
}

int CScrRptDataEdit::OnUp(zEvent*)
{
    int const s = Selection();
    if (s >= 0)
        FillList(static_cast<int>(m_report.MoveItemUp(static_cast<std::size_t>(s))));
    return 0;
}

int CScrRptDataEdit::OnDown(zEvent*)
{
    int const s = Selection();
    if (s >= 0)
        FillList(static_cast<int>(m_report.MoveItemDown(static_cast<std::size_t>(s))));
    return 0;
}

bool EditScrRptData(CScrRptData& report, CWnd* pParent, CScrRecTableList const& list)
{
    report.PushUndo();
    bool const fOk = CScrRptDataEdit(pParent, report, list).RunModal();
    if (!fOk && report.HasUndo())
        report.RestoreUndo();
    if (report.HasUndo())
        report.PopUndo();
    return fOk;
}
