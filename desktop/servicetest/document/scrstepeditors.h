// The dialogs in which a script's steps are edited: comment (30012), record start (30013),
// store recording (30014), repeat start (30015), wait (30016) and set valves (30017). Each
// binds its fields to the step itself, keeps a snapshot of the step from which Cancel
// restores it, and in read-only mode shows the values and accepts nothing. The recording
// editors keep the script's table list in step with the recording's name and signals.
#pragma once

#include "formdialog.h"
#include "scranlstep.h"

#include <array>
#include <cstdint>

class CVXRadioField;

class CScrStepEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eCommentTemplate = 30012,
        eRecordStartTemplate = 30013,
        eStoreRecordingTemplate = 30014,
        eRepeatStartTemplate = 30015,
        eWaitTemplate = 30016,
        eSetValvesTemplate = 30017
    };
    CScrStepEditor(CWnd* pParent, int iTemplateId, CScrAnlStep& step,
                   CScrAnlStep::SEditContext const& context);
    ~CScrStepEditor() override;

    bool BindFields() override;
    bool OnAccept() override;
    void OnCancel() override;

protected:
    // What OK adds in a dialog that may change the step; false keeps it open.
    virtual bool Accept() { return true; }
    virtual void Cancelled() {}

    CScrAnlStep& m_Step;
    CScrAnlStep::SEditContext m_Context;
};

class CScrAnlCommentEdit : public CScrStepEditor
{
public:
    enum : int
    {
        eText = 100
    };
    CScrAnlCommentEdit(CWnd* pParent, CScrAnlCommentStep& step,
                       CScrAnlStep::SEditContext const& context);
};

// Record start and store recording: 100 the name, 102 and 103 the signals, 101 the interval
// of a record start.
class CScrAnlRecordStartEdit : public CScrStepEditor
{
public:
    enum : int
    {
        eName = 100,
        eInterval = 101,
        eFirstSignal = 102
    };
    enum : unsigned int
    {
        eTextNoSignal = 30232,
        eTextOtherSignals = 30233
    };
    CScrAnlRecordStartEdit(CWnd* pParent, CScrAnlRecordingStep& step,
                           CScrAnlStep::SEditContext const& context);

protected:
    bool Accept() override;
    void Cancelled() override;

    CScrAnlRecordingStep& m_Recording;
    std::array<std::uint16_t, CScrAnlRecordData::ecSignals> m_auiSelected{};
};

class CScrAnlStoreRecordingEdit : public CScrAnlRecordStartEdit
{
public:
    using CScrAnlRecordStartEdit::CScrAnlRecordStartEdit;
};

class CScrAnlRepeatStartEditor : public CScrStepEditor
{
public:
    enum : int
    {
        eCount = 1600,
        eUntilStable = 1601,
        eCountField = 1100,
        eMaxPasses = 1602,
        eRate = 1608,
        eInterval = 1611,
        ePoints = 1614
    };
    CScrAnlRepeatStartEditor(CWnd* pParent, CScrAnlRepeatStart& step,
                             CScrAnlStep::SEditContext const& context);
};

class CWaitStepEditor : public CScrStepEditor
{
public:
    enum : int
    {
        eFirstType = 1300,
        eLastType = 1306,
        eMinutes = 1324,
        eSeconds = 1326,
        eMessage = 1328,
        eDirection3 = 1316,
        ePressure3 = 1309,
        eDirection4 = 1318,
        ePressure4 = 1310,
        eLimit4 = 1311,
        eLimit6 = 1312,
        eRate = 1314
    };
    CWaitStepEditor(CWnd* pParent, CScrAnlWaitStep& step, CScrAnlStep::SEditContext const& context);
};

class CScrSetValvesStepEdit : public CScrStepEditor
{
public:
    enum : int
    {
        eFirstButton = 1491, // three a valve: close, open, leave unchanged
        eCopyAbove = 1560,
        eCloseAll = 1561,
        eLeaveAll = 1562
    };
    CScrSetValvesStepEdit(CWnd* pParent, CScrSetValvesStep& step,
                          CScrAnlStep::SEditContext const& context);

private:
    int OnCopyAbove(zEvent* pEvent);
    int OnCloseAll(zEvent* pEvent);
    int OnLeaveAll(zEvent* pEvent);

    CScrSetValvesStep& m_Valves;
};

// The editor hook of the steps: runs the kind's dialog modally; true after OK.
bool EditScriptStep(CScrAnlStep& step, CWnd* pParent, CScrAnlStep::SEditContext const& context);
