#include "scrdocumenteditors.h"

#include "checkfield.h"
#include "container.h"
#include "editfield.h"
#include "listboxfield.h"
#include "numericeditfield.h"
#include "sampleinfoeditors.h"
#include "scranalysiscond.h"
#include "scrreportopt.h"
#include "scrrptlistedit.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrscriptsubedit.h"

namespace
{
constexpr int s_iTitleChars = 41;

// Information fields 1 and 2 with their labels, the second one unless hidden.
void AddTestAndOperator(CVXIEditor& editor, CScrSampleInfo& info)
{
    struct SText
    {
        int m_iId, m_iCaption, m_iLength;
        CStr* m_psValue;
        CStr const* m_psLabel;
    };
    SText const texts[] = {
        {SmpInfoEditorBase::eInfoValue1, SmpInfoEditorBase::eInfoLabel1, 51, &info.m_sInfoValue1,
         &info.m_sInfoLabel1},
        {SmpInfoEditorBase::eInfoValue2, SmpInfoEditorBase::eInfoLabel2, 41, &info.m_sInfoValue2,
         &info.m_sInfoLabel2},
    };
    for (SText const& t : texts)
    {
        auto* pField =
            new CVXTextEditField(t.m_iId, t.m_psValue, t.m_iLength, SmpInfoEditorBase::eTextOptions,
                                 static_cast<unsigned>(t.m_iCaption), 0);
        pField->SetCaptionText(*t.m_psLabel);
        editor.AddField(pField);
    }
    editor.ShowControl(SmpInfoEditorBase::eInfoLabel2, info.m_fHideInfo2 == 0);
    editor.ShowControl(SmpInfoEditorBase::eInfoValue2, info.m_fHideInfo2 == 0);
}
} // namespace

CScrSimpleSampleEditor::CScrSimpleSampleEditor(CContainer* pFrame, CScrSample& document)
    : CVXIEditor(eTemplateId, pFrame, &document, document.GetFileManager(),
                 document.GetFileSpec().GetPath())
{
    CScrSampleInfo& info = document.GetInfo();
    AddTestAndOperator(*this, info);
    AddField(new CVXTextEditField(CScrSmpInfoEditor::ePrefix, &info.m_sShortText, ePrefixChars));
    BindFields();
}

CScrSmpInfoEditor::CScrSmpInfoEditor(CContainer* pFrame, CScrSampleInfo& info)
    : CVXIEditor(eTemplateId, pFrame, &info, info.GetFileManager(), info.GetFileSpec().GetPath())
{
    AddTestAndOperator(*this, info);
    AddField(new CVXTextEditField(ePrefix, &info.m_sShortText, ePrefixChars));
    AddField(new CVXTextEditField(eComments, &info.m_sComments, 512,
                                  SmpInfoEditorBase::eCommentOptions, 0, 0));
    AddField(new CVXCheckField(eSkippable, &info.m_wSkippable));
    auto* pNumber =
        new CVXNumericEditField<std::uint16_t>(eNumber, &info.m_wNumber, 5, 0, 0, 0, CQuantity());
    pNumber->SetLimits(CScrSampleInfo::eMinNumber, CScrSampleInfo::eMaxNumber);
    AddField(pNumber);
    BindFields();
}

int CScrPartTitleEditor::TemplateOf(CScrSegmentedPart const& part)
{
    return dynamic_cast<CScrAnalysisCond const*>(&part) ? eConditionsTemplate
                                                        : eReportOptionsTemplate;
}

CScrPartTitleEditor::CScrPartTitleEditor(CContainer* pFrame, CScrSegmentedPart& part)
    : CVXIEditor(TemplateOf(part), pFrame, &part, part.GetFileManager(),
                 part.GetFileSpec().GetPath())
{
    int const iTitle =
        TemplateOf(part) == eConditionsTemplate ? eConditionsTitle : eReportOptionsTitle;
    AddField(new CVXTextEditField(iTitle, &part.TitleText(), s_iTitleChars));
    if (auto* pOptions = dynamic_cast<CScrReportOpt*>(&part))
        m_pReports = new CScrRptListSubEdit(this, pOptions->GetList());
    auto* pConditions = dynamic_cast<CScrAnalysisCond*>(&part);
    if (pConditions)
        m_pSteps = new CScrAnlScriptSubedit(this, pConditions->GetScript(), part.IsEditable());
    BindFields();
    if (m_pSteps)
    {
        m_pSteps->FillLines();
        m_pSteps->Select(0);
    }
    if (m_pReports)
    {
        m_pReports->GetField()->Fill();
        m_pReports->UpdateButtons();
    }
}
