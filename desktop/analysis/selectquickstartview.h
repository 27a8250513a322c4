// CSelectQuickStartView: the selection view of the quick start (form 30010): one new sample
// made on the spot from a method, with its mass, cup mass and title. Choosing another method
// replaces the new sample (its file goes first); the method of the sample shown when the view
// closes is the one the next quick start begins with.
//
// Only files the quick start made itself are ever deleted: their names come from the
// method's sample-ID generator, which skips existing files.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "formattednumeric.h"
#include "selectsamplesstate.h"

#include <memory>

class CMethodCombo;
class CVXButtonField;
class CVXTextEditField;
template <class T> class CVXNumericEditField;

class CSelectQuickStartView : public CSelectSamplesStateView
{
public:
    enum : int
    {
        eTemplateId = 30010,
        eMassId = 260,
        eCupCaptionId = 305,
        eCupMassId = 306,
        eCupUnitsId = 307,
        eDiscardId = 700,
        eFileId = 750,
        eTitleId = 800,
        eMethodComboId = 1169,
        eTitleLength = 51,
        eCompactPathChars = 54
    };
    enum : unsigned int
    {
        eTextNoMethod = 1834
    };

    CSelectQuickStartView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                          std::shared_ptr<CAnalysisSamplesData> pSamples,
                          std::shared_ptr<CFileSpec> pQuickStartMethod);
    ~CSelectQuickStartView() override;

    void OnDestroyHook() override;
    bool CanLeave() override;
    void Apply() override;
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;
    void RefreshFields() override;

    int OnMethodChosen(zEvent* pEvent);
    int OnDiscard(zEvent* pEvent);
    // What a chosen method does: the previous new sample goes, one made from method comes.
    void ChooseMethod(CFileSpec const& method);

    CMethodCombo* GetMethodCombo() const { return m_pMethodCombo; }

private:
    void CreateQuickStartSample();
    void RememberMethodFile();
    void UpdateForward();

    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    std::shared_ptr<CFileSpec> m_pQuickStartMethod;
    TFormattedNumeric<double> m_Mass;
    TFormattedNumeric<double> m_CupMass;
    CStr m_MethodText;
    CStr m_SampleFileText;
    CStr m_Title;
    // Fields: the view's.
    CVXNumericEditField<double>* m_pMassField = nullptr;
    CVXNumericEditField<double>* m_pCupMassField = nullptr;
    CMethodCombo* m_pMethodCombo = nullptr;
    CVXTextEditField* m_pFileField = nullptr;
    CVXTextEditField* m_pTitleField = nullptr;
    CVXButtonField* m_pDiscardButton = nullptr;
};

// Deletes the quick start's new sample file, when it is one a quick start made, and empties
// the first position. Nothing without samples.
void DiscardQuickStartSample(CAnalysisSamplesData* pSamples);
