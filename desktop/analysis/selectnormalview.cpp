/*
 * Hosts the sub-editor for the samples and lets the wizard go forward only while no field is in
 * error and at least one sample is open. That condition is worked out again after each refresh and
 * whenever a field turns valid or invalid.
 */
#include "selectnormalview.h"

#include "analysissamplesdata.h"
#include "selectsubeditor.h"

CSelectNormalView::CSelectNormalView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                                     std::shared_ptr<CAnalysisSamplesData> pSamples)
    : CSelectSamplesStateView(pState, pFrame, eTemplateId), m_pSamples(std::move(pSamples))
{
    // Without samples or a window no editor is made, so the other methods test the pointer;
    // CanLeave then simply allows leaving.
    if (m_pSamples && GetSafeWnd())
        m_pEditor = new CSelectSubEditor(this, m_pSamples);
    BindFields();
}

CSelectNormalView::~CSelectNormalView() = default;

void CSelectNormalView::OnDestroyHook()
{
    SetStatusText(CStr());
    if (m_pEditor)
        m_pEditor->CommitAll();
}

bool CSelectNormalView::CanLeave()
{
    return m_pEditor ? m_pEditor->CanClose() : true;
}

void CSelectNormalView::Apply()
{
    if (m_pEditor)
        m_pEditor->CommitAll();
}

void CSelectNormalView::OnFieldInvalid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldInvalid(pField);
    UpdateForward();
}

void CSelectNormalView::OnFieldValid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldValid(pField);
    UpdateForward();
}

void CSelectNormalView::RefreshFields()
{
    // The base's refresh reloads the sub-editor's positions too.
    CSelectSamplesStateView::RefreshFields();
    UpdateForward();
}

void CSelectNormalView::UpdateForward()
{
    EnableForward(!HasFieldErrors() && m_pSamples && m_pSamples->CountOpenSamples() > 0);
}
