// CSelectNormalView: the selection view of the normal analysis (form 30009): the samples
// sub-editor with the first position's mass fields. Leaving closes the samples' editor
// windows after their save question and saves the chosen samples; closing the view commits
// what was typed.
#pragma once

#include "selectsamplesstate.h"

#include <memory>

class CSelectSubEditor;

class CSelectNormalView : public CSelectSamplesStateView
{
public:
    enum : int
    {
        eTemplateId = 30009
    };

    CSelectNormalView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                      std::shared_ptr<CAnalysisSamplesData> pSamples);
    ~CSelectNormalView() override;

    void OnDestroyHook() override;
    bool CanLeave() override;
    void Apply() override;
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;
    void RefreshFields() override;

    CSelectSubEditor* GetEditor() const { return m_pEditor; }

private:
    void UpdateForward();

    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    CSelectSubEditor* m_pEditor = nullptr; // the view's, as its sub-editor
};
