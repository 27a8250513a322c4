#include "scrstepeditors.h"

#include "buttonfield.h"
#include "checkfield.h"
#include "editfield.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "scrrectablelist.h"

#include <cwctype>
#include <memory>

namespace
{
constexpr double s_dMinTime = 0.01;
constexpr double s_dMaxTime = 99999.99;

// The text of a comment or an operator message: printable characters but the braces,
// which the script program reserves, and the white space of several lines.
class CScrCommentTextField : public CVXTextEditField
{
public:
    CScrCommentTextField(int iControlId, CStr* pBound)
        : CVXTextEditField(iControlId, pBound, 0x7FFF, eOptPrintable, 0, 0)
    {
    }
    bool IsValidChar(wchar_t c) override
    {
        if (c == L'{' || c == L'}')
            return false;
        return c == L'\n' || c == L'\r' || c == L'\t' || std::iswprint(static_cast<wint_t>(c));
    }
};

// Enabled while the group's choice is one of a set.
struct SChoiceIn : NVXActionField::SEnableIf
{
    SChoiceIn(CVXRadioField& group, unsigned uMask) : m_Group(group), m_uMask(uMask) {}
    int Evaluate() override
    {
        int const i = m_Group.GetValue();
        return Code(true, i >= 0 && i < 32 && (m_uMask >> i & 1U) != 0);
    }
    CVXRadioField& m_Group;
    unsigned m_uMask;
};

template <class T>
CVXNumericEditField<T>* Unsigned(CScrStepEditor& editor, int iId, T* pValue, int iWidth, T minimum,
                                 T maximum, int iCaption = 0, int iUnits = 0)
{
    auto* p = new CVXNumericEditField<T>(iId, pValue, iWidth, 0, static_cast<unsigned>(iCaption),
                                         static_cast<unsigned>(iUnits), CQuantity());
    p->SetLimits(minimum, maximum);
    editor.AddField(p);
    return p;
}

CVXNumericEditField<double>* Minutes(CScrStepEditor& editor, int iId, double* pValue,
                                     int iCaption = 0)
{
    auto* p = new CVXNumericEditField<double>(iId, pValue, 8, 2, static_cast<unsigned>(iCaption), 0,
                                              CQuantity());
    p->SetLimits(s_dMinTime, s_dMaxTime);
    editor.AddField(p);
    return p;
}

int RecordingTemplate(CScrAnlStep const& step)
{
    return step.GetKind() == CScrAnlStep::eRecordStart ? CScrStepEditor::eRecordStartTemplate
                                                       : CScrStepEditor::eStoreRecordingTemplate;
}
} // namespace

CScrStepEditor::CScrStepEditor(CWnd* pParent, int iTemplateId, CScrAnlStep& step,
                               CScrAnlStep::SEditContext const& context)
    : CMessageFormDlg(pParent, iTemplateId), m_Step(step), m_Context(context)
{
    m_Step.PushUndo();
}

CScrStepEditor::~CScrStepEditor()
{
    m_Step.PopUndo();
}

bool CScrStepEditor::BindFields()
{
    bool const fBound = CMessageFormDlg::BindFields();
    for (SFieldEntry const& entry : GetFieldEntries())
        if (auto* pNumber = dynamic_cast<CVXNumericEditField<std::uint16_t>*>(entry.m_pField))
            pNumber->ClampToLimits();
    if (!m_Context.m_fEditable)
        for (SFieldEntry const& entry : GetFieldEntries())
            if (entry.m_pField && entry.m_pField != GetOkField() &&
                entry.m_pField != GetCancelField())
                entry.m_pField->Disable();
    return fBound;
}

bool CScrStepEditor::OnAccept()
{
    if (!m_Context.m_fEditable)
    {
        m_Step.RestoreUndo();
        Cancelled();
        return true;
    }
    return CMessageFormDlg::OnAccept() && Accept();
}

void CScrStepEditor::OnCancel()
{
    if (!OnCancelQuery())
        return;
    m_Step.RestoreUndo();
    Cancelled();
    CMessageFormDlg::OnCancel();
}

CScrAnlCommentEdit::CScrAnlCommentEdit(CWnd* pParent, CScrAnlCommentStep& step,
                                       CScrAnlStep::SEditContext const& context)
    : CScrStepEditor(pParent, eCommentTemplate, step, context)
{
    SetCurrentField(AddField(new CScrCommentTextField(eText, &step.m_sText)).m_pField);
}

CScrAnlRecordStartEdit::CScrAnlRecordStartEdit(CWnd* pParent, CScrAnlRecordingStep& step,
                                               CScrAnlStep::SEditContext const& context)
    : CScrStepEditor(pParent, RecordingTemplate(step), step, context), m_Recording(step)
{
    // An existing recording lets go of its table, so that its name or signals may change.
    if (m_Context.m_fEditable && !m_Context.m_fNewStep && m_Context.m_pTables)
        m_Recording.ReleaseTables(*m_Context.m_pTables);
    CScrAnlRecordData& record = m_Recording.m_Record;
    SetCurrentField(AddField(new CVXTextEditField(eName, &record.NameText(), 0x7FFF,
                                                  CVXEditField::eOptPrintable, 0, 0))
                        .m_pField);
    for (std::uint32_t i = 0; i < CScrAnlRecordData::ecSignals; ++i)
    {
        m_auiSelected[i] = record.IsSelected(i) ? 1 : 0;
        AddField(new CVXCheckField(eFirstSignal + static_cast<int>(i), &m_auiSelected[i]));
    }
    if (auto* pStart = dynamic_cast<CScrAnlRecordStart*>(&step))
    {
        auto* p = new CVXNumericEditField<double>(eInterval, &pStart->m_dInterval, 6, 2, 0, 0,
                                                  CQuantity());
        p->SetLimits(0.01, 999.99);
        AddField(p);
    }
}

bool CScrAnlRecordStartEdit::Accept()
{
    CScrAnlRecordData& record = m_Recording.m_Record;
    for (std::uint32_t i = 0; i < CScrAnlRecordData::ecSignals; ++i)
        record.Select(i, m_auiSelected[i] != 0);
    if (record.GetSelectedIds().empty())
    {
        CMsgBox().Show(eTextNoSignal, GetWnd());
        return false;
    }
    if (m_Context.m_pTables && !m_Recording.IsTableCompatible(*m_Context.m_pTables))
    {
        CMsgBox().Show(eTextOtherSignals, GetWnd());
        return false;
    }
    // A new step registers its table when the list takes it.
    if (m_Context.m_pTables && !m_Context.m_fNewStep)
        m_Recording.RegisterTables(*m_Context.m_pTables);
    return true;
}

void CScrAnlRecordStartEdit::Cancelled()
{
    // The restored recording takes its table back.
    if (m_Context.m_fEditable && !m_Context.m_fNewStep && m_Context.m_pTables &&
        !m_Recording.m_Record.GetSelectedIds().empty() &&
        m_Recording.IsTableCompatible(*m_Context.m_pTables))
        m_Recording.RegisterTables(*m_Context.m_pTables);
}

CScrAnlRepeatStartEditor::CScrAnlRepeatStartEditor(CWnd* pParent, CScrAnlRepeatStart& step,
                                                   CScrAnlStep::SEditContext const& context)
    : CScrStepEditor(pParent, eRepeatStartTemplate, step, context)
{
    auto* pType = new CVXRadioField(eCount, eUntilStable, &step.m_uiType);
    AddField(pType);
    pType->EnableWhenSelected(
        Unsigned<std::uint16_t>(*this, eCountField, &step.m_uiCount, 4, 1, 9999), eCount);
    pType->EnableWhenSelected(
        Unsigned<std::uint16_t>(*this, eMaxPasses, &step.m_uiMaxPasses, 4, 1, 9999), eUntilStable);
    auto* pRate = new CVXNumericEditField<double>(eRate, step.m_Rate, 1607, 1609);
    AddField(pRate);
    pType->EnableWhenSelected(pRate, eUntilStable);
    pType->EnableWhenSelected(
        Unsigned<std::uint16_t>(*this, eInterval, &step.m_uiInterval, 4, 1, 1000, 1610, 1612),
        eUntilStable);
    pType->EnableWhenSelected(
        Unsigned<std::uint16_t>(*this, ePoints, &step.m_uiPoints, 2, 11, 99, 1613), eUntilStable);
}

CWaitStepEditor::CWaitStepEditor(CWnd* pParent, CScrAnlWaitStep& step,
                                 CScrAnlStep::SEditContext const& context)
    : CScrStepEditor(pParent, eWaitTemplate, step, context)
{
    auto* pType = new CVXRadioField(eFirstType, eLastType, &step.m_uiType);
    AddField(pType);
    auto const when = [pType](CVXField* pField, unsigned uMask)
    { pType->AddRule(pField, std::make_shared<SChoiceIn>(*pType, uMask)); };
    using W = CScrAnlWaitStep;
    when(Minutes(*this, eMinutes, &step.m_dMinutes, 1325), 1U << W::eMinutes);
    when(Minutes(*this, eSeconds, &step.m_dSeconds, 1327), 1U << W::eSeconds);
    when(AddField(new CScrCommentTextField(eMessage, &step.m_sMessage)).m_pField,
         1U << W::eOperator);
    auto* pDirection3 = new CVXRadioField(eDirection3, eDirection3 + 1, &step.m_uiDirection3);
    when(AddField(pDirection3).m_pField, 1U << W::ePressure);
    when(AddField(new CVXNumericEditField<double>(ePressure3, step.m_Pressure3)).m_pField,
         1U << W::ePressure);
    auto* pDirection4 = new CVXRadioField(eDirection4, eDirection4 + 1, &step.m_uiDirection4);
    when(AddField(pDirection4).m_pField, 1U << W::ePressureLimited);
    when(AddField(new CVXNumericEditField<double>(ePressure4, step.m_Pressure4)).m_pField,
         1U << W::ePressureLimited);
    when(Minutes(*this, eLimit4, &step.m_dLimit4), 1U << W::ePressureLimited);
    when(Minutes(*this, eLimit6, &step.m_dLimit6), 1U << W::eStableLimited);
    when(AddField(new CVXNumericEditField<double>(eRate, step.m_Rate, 1313, 1315)).m_pField,
         1U << W::eStable | 1U << W::eStableLimited);
}

CScrSetValvesStepEdit::CScrSetValvesStepEdit(CWnd* pParent, CScrSetValvesStep& step,
                                             CScrAnlStep::SEditContext const& context)
    : CScrStepEditor(pParent, eSetValvesTemplate, step, context), m_Valves(step)
{
    for (std::size_t i = 0; i < step.m_auiState.size(); ++i)
    {
        int const iFirst = eFirstButton + 3 * static_cast<int>(i);
        AddField(new CVXRadioField(iFirst, iFirst + 2, &step.m_auiState[i]));
    }
    struct SButton
    {
        int m_iId;
        int (CScrSetValvesStepEdit::*m_pfn)(zEvent*);
    };
    for (SButton const& b : {SButton{eCopyAbove, &CScrSetValvesStepEdit::OnCopyAbove},
                             SButton{eCloseAll, &CScrSetValvesStepEdit::OnCloseAll},
                             SButton{eLeaveAll, &CScrSetValvesStepEdit::OnLeaveAll}})
    {
        auto* pButton = new CVXButtonField(b.m_iId);
        AddField(pButton);
        pButton->AddHandler(this, b.m_pfn, eEventClick, 0);
    }
}

int CScrSetValvesStepEdit::OnCopyAbove(zEvent*)
{
    std::uint16_t i = std::min(m_Context.m_uiPosition, m_Context.m_nCount);
    while (m_Context.m_ppSteps && i-- > 0)
        if (auto const* pAbove = dynamic_cast<CScrSetValvesStep const*>(m_Context.m_ppSteps[i]);
            pAbove && pAbove != &m_Valves)
        {
            m_Valves.m_auiState = pAbove->m_auiState;
            RefreshFields();
            break;
        }
    return 1;
}

int CScrSetValvesStepEdit::OnCloseAll(zEvent*)
{
    m_Valves.m_auiState.fill(CScrSetValvesStep::eClose);
    RefreshFields();
    return 1;
}

int CScrSetValvesStepEdit::OnLeaveAll(zEvent*)
{
    m_Valves.m_auiState.fill(CScrSetValvesStep::eUnchanged);
    RefreshFields();
    return 1;
}

bool EditScriptStep(CScrAnlStep& step, CWnd* pParent, CScrAnlStep::SEditContext const& context)
{
    std::unique_ptr<CScrStepEditor> pEditor;
    if (auto* p = dynamic_cast<CScrAnlCommentStep*>(&step))
        pEditor = std::make_unique<CScrAnlCommentEdit>(pParent, *p, context);
    else if (auto* p = dynamic_cast<CScrAnlStoreRecording*>(&step))
        pEditor = std::make_unique<CScrAnlStoreRecordingEdit>(pParent, *p, context);
    else if (auto* p = dynamic_cast<CScrAnlRecordStart*>(&step))
        pEditor = std::make_unique<CScrAnlRecordStartEdit>(pParent, *p, context);
    else if (auto* p = dynamic_cast<CScrAnlRepeatStart*>(&step))
        pEditor = std::make_unique<CScrAnlRepeatStartEditor>(pParent, *p, context);
    else if (auto* p = dynamic_cast<CScrAnlWaitStep*>(&step))
        pEditor = std::make_unique<CWaitStepEditor>(pParent, *p, context);
    else if (auto* p = dynamic_cast<CScrSetValvesStep*>(&step))
        pEditor = std::make_unique<CScrSetValvesStepEdit>(pParent, *p, context);
    if (!pEditor)
        return false;
    return pEditor->RunModal() && context.m_fEditable;
}
