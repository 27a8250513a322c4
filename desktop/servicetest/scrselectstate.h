// CServiceTestSelectSamplesState: state 1 of the service-test wizards, where the operator
// chooses what the run works on, and the script is compiled once as a check before the run
// state. A service or degasser test assigns an existing document (form 1130); a user
// diagnostic picks a template and makes a new result document from it, named from the
// unit's serial number and the wizard's running number (form 1221).
//
// CServiceTestSelectSamplesStateView: the form of either kind. The wizard's view owns its
// window; the state and the view forget each other when either goes first.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "formview.h"
#include "wizzardstate.h"

#include <cstdint>
#include <memory>

class CAnalysisSamplesSubEditor;
class CFileSelectComboField;
class CInstConfigBase;
class CScrAnlScript;
class CScrSample;
class CServiceTestSamplesData;
class CServiceTestSelectSamplesStateView;
class CServiceTestWizard;

class CServiceTestSelectSamplesState : public CWizzardState
{
public:
    enum : int
    {
        eNextButton = 1,
        eNextEvent = 1,
        eCloseEvent = 3,
        eCommentChars = 41
    };
    enum : unsigned int
    {
        eNoStepsText = 2640,
        eOverflowText = 2385,
        eTooManyTablesText = 30423
    };
    enum : std::uint32_t
    {
        eProgramBytes = 1024000
    };

    CServiceTestSelectSamplesState(CServiceTestWizard& wizard,
                                   std::shared_ptr<CServiceTestSamplesData> pSamples,
                                   std::shared_ptr<CInstConfigBase> pUnit);
    ~CServiceTestSelectSamplesState() override;

    void OnButton1() override { Next(); }
    void OnButton3() override;
    void Start() override;
    void Stop() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override;

    // False when the state stays.
    bool Next();
    // The template chosen: the result's name and the comment shown, Next enabled.
    void TemplateChosen(CFileSpec const& file);
    // The comment into field 2 of unit 0's document.
    void UpdateComment();

    // The text the program keeps for as long as it runs: the operator's comment.
    static CStr& Comment();
    // What the builder says of a script: 0 it can be sent, else the text that says why not
    // (no steps, too large, too many tables).
    static unsigned int CheckScript(CScrAnlScript& script);

    CServiceTestWizard& GetWizard() const { return m_Wizard; }
    std::shared_ptr<CServiceTestSamplesData> const& GetSamples() const { return m_pSamples; }
    CFileSpec const& GetTemplate() const { return m_Template; }
    CFileSpec const& GetResultFile() const { return m_Result; }
    CScrSample* GetTemplateDocument() const { return m_pTemplateDocument.get(); }
    std::uint16_t GetRunningNumber() const { return m_wRunningNumber; }
    CServiceTestSelectSamplesStateView* GetView() const { return m_pView; }
    void SetView(CServiceTestSelectSamplesStateView* pView) { m_pView = pView; }

private:
    bool MakeResultDocument();

    std::uint16_t m_wRunningNumber;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    CServiceTestSelectSamplesStateView* m_pView = nullptr;
    CServiceTestWizard& m_Wizard;
    std::shared_ptr<CServiceTestSamplesData> m_pSamples;
    CFileSpec m_Template;
    CFileSpec m_Result;
    std::unique_ptr<CScrSample> m_pTemplateDocument;
};

class CServiceTestSelectSamplesStateView : public CVXFormView
{
public:
    enum : int
    {
        eSamplesTemplate = 1130,
        eTemplateTemplate = 1221,
        eDestinationsId = 1460,
        eTemplateComboId = 1668,
        eCommentId = 1043,
        eCommentLabelId = 1031,
        eResultNameId = 1141,
        eTemplateCommentId = 1117,
        eNumberId = 1670,
        eSkippableId = 1669,
        eDataKind = 5
    };
    enum : unsigned int
    {
        eSkippableText = 2168
    };

    CServiceTestSelectSamplesStateView(CServiceTestSelectSamplesState* pState, CVXViewFrame* pFrame,
                                       int iTemplateId);
    ~CServiceTestSelectSamplesStateView() override;

    void OnDestroyHook() override;
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;
    void RefreshFields() override;

    void OnFieldsChanged();
    int OnTemplateChosen(zEvent* pEvent = nullptr);
    int OnEditDestinations(zEvent* pEvent);
    // The fields read back; whether the form has the comment field.
    bool UpdateComment();
    void SetControlText(int iControlId, CStr const& sText);

    int GetTemplateId() const { return m_iTemplateId; }
    void ForgetState() { m_pState = nullptr; }
    CFileSelectComboField* GetTemplateCombo() const { return m_pCombo; }

private:
    CServiceTestSelectSamplesState* m_pState;
    int m_iTemplateId;
    CAnalysisSamplesSubEditor* m_pEditor = nullptr; // the view's
    CFileSelectComboField* m_pCombo = nullptr;      // the view's
    bool m_fHasComment = false;
    CStr m_sChosen;
};
