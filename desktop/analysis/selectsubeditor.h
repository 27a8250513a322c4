// CSelectSubEditor: the samples sub-editor of the normal selection view, with the mass and
// cup-mass fields of the first position (260, and 306 with its labels 305 and 307). What is
// typed reaches the sample only when the position is committed; the cup mass is written back
// only while its field is shown (option flag 27), since a cup weighs nothing otherwise. A
// sample made from a method in the combo is named by the method's own sample-ID generator.
//
// The view owns the sub-editor and its fields; the samples data is shared with the wizard.
#pragma once

#include "analysissamplessubeditor.h"
#include "formattednumeric.h"

#include <memory>

template <class T> class CVXNumericEditField;

namespace NKyn
{
class CSampleInfo4170;
}

// The sample information of this instrument's sample, or null.
NKyn::CSampleInfo4170* SampleInfo4170Of(CSampleBase* pSample);

class CSelectSubEditor : public CAnalysisSamplesSubEditor
{
public:
    enum : int
    {
        eMassFieldId = 260,
        eCupCaptionId = 305,
        eCupMassId = 306,
        eCupUnitsId = 307
    };
    enum : std::uint16_t
    {
        eSampleDocType = 1401,
        eMethodDocType = 1420
    };

    CSelectSubEditor(CVXBaseView* pOwner, std::shared_ptr<CAnalysisSamplesData> pSamples);
    ~CSelectSubEditor() override;

    void RefreshSlot(std::uint32_t i) override;
    void CommitSlot(std::uint32_t i) override;
    bool ValidateSlot(std::uint32_t i) override;
    void UpdateSlotFields(std::uint32_t i, bool fEditable, bool fBusy) override;
    void MakeNewSamplePath(CFileSpec& path, CFileSpec const& method) override;
    std::uint16_t GetMethodDocType() override { return eMethodDocType; }
    void ShowSlot(std::uint32_t i, bool fShow);

    CVXNumericEditField<double>* GetMassField() const { return m_pMassField; }
    CVXNumericEditField<double>* GetCupMassField() const { return m_pCupMassField; }

private:
    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    TFormattedNumeric<double> m_Mass;
    TFormattedNumeric<double> m_CupMass;
    CVXNumericEditField<double>* m_pMassField = nullptr;
    CVXNumericEditField<double>* m_pCupMassField = nullptr;
    bool m_fCupShown = false;
};

// The document-type name the selection accepts: that of this instrument's documents when
// the current document handler has their option, else the foam documents' name.
CStr SelectionTypeName();
