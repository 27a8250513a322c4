// The steps of an analysis script: comments, recordings, repeats, waits and valve settings.
// Each step is a small record that compiles into records of the script program, gives its
// texts for the step list, the detail line and the report, knows where it may stand in a
// list and registers its recording in the script's table list. The script element writes
// each step with its kind number in front; new steps are clones of the family's catalogue.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "formattednumeric.h"
#include "instrumentquantities.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CScrRecTableList;
class CScrScriptBase;
class CWnd;

// A gauge pressure rate per minute, as the repeat and wait steps take it.
extern TFormatter<double> const g_fmtScr4170Slope;
class DScr4170Slope : public TKynQuantity<double, g_fmtScr4170Slope>
{
public:
    using TKynQuantity::TKynQuantity;
};

class CScrAnlStep : public CDataContainer
{
public:
    // What the step-list editor tells a step's editor: whether it may change anything, the
    // script's recording tables, whether the step is new, and the list and position it
    // stands at.
    struct SEditContext
    {
        bool m_fEditable = true;
        CScrRecTableList* m_pTables = nullptr;
        bool m_fNewStep = false;
        CScrAnlStep* const* m_ppSteps = nullptr;
        std::uint16_t m_nCount = 0;
        std::uint16_t m_uiPosition = 0;
    };

    enum EKind : std::uint16_t
    {
        eComment = 0,
        eRecordStart = 1,
        eRecordStop = 2,
        eStoreRecording = 3,
        eRepeatStart = 4,
        eRepeatStop = 5,
        eSetValves = 6,
        eWait = 7,
        eKinds = 8
    };

    virtual std::uint16_t GetKind() const = 0;
    virtual std::unique_ptr<CScrAnlStep> Clone() const = 0;
    virtual bool ValidateList(std::uint16_t /*nCount*/, CScrAnlStep* const* /*ppSteps*/,
                              std::uint16_t /*uiPosition*/) const
    {
        return true;
    }
    // The editors belong to a higher library, which installs them; without one nothing is
    // edited.
    bool Edit(CWnd* pParent) { return EditEx(pParent, SEditContext{}); }
    virtual bool EditEx(CWnd* pParent, SEditContext const& context);
    // Whether an editor is installed for this kind.
    bool HasEditor();
    virtual void RegisterTables(CScrRecTableList&) {}
    virtual void ReleaseTables(CScrRecTableList&) {}
    virtual bool IsTableCompatible(CScrRecTableList const&) const { return true; }
    virtual CStr GetName() const { return CStr(); }
    virtual CStr GetDescription() const = 0;
    virtual CStr GetSummaryText() const { return GetDescription(); }
    virtual CStr GetDetailText() const { return GetSummaryText(); }
    virtual CStr GetReportText() const { return GetSummaryText(); }
    virtual bool IsRecordStart() const { return false; }
    virtual bool IsRecordStop() const { return false; }
    virtual bool IsRepeatStart() const { return false; }
    virtual bool IsRepeatStop() const { return false; }
    virtual bool IsBlockStart() const { return false; }
    virtual bool IsBlockStop() const { return false; }
    virtual std::unique_ptr<CScrAnlStep> CreateEndStep() const { return nullptr; }
    virtual std::uint16_t CountsText() const { return 0; }
    virtual CStr GetOperatorText() const { return CStr(); }
    void Compile(CScrScriptBase& script, std::uint16_t uiTextIndex, CScrRecTableList& tables) const
    {
        CompileStep(script, uiTextIndex, tables);
    }
    virtual void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                             CScrRecTableList& tables) const = 0;

    // The upward editor: the step, its parent window and the context; true when accepted.
    using TEditor = bool (*)(CScrAnlStep& step, CWnd* pParent, SEditContext const& context);
    static void SetEditor(TEditor pfn);
};

// The recording of a record-start or store-recording step: its name, which names the
// recorded table, and which of the family's signals it records.
class CScrAnlRecordData : public CDataContainer
{
public:
    explicit CScrAnlRecordData(CStr const& sDefaultName);

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    static constexpr std::uint32_t ecSignals = 2;
    CStr const& GetName() const { return m_sName; }
    void SetName(CStr const& s) { m_sName = s; }
    CStr& NameText() { return m_sName; }
    bool IsSelected(std::uint32_t i) const { return i < ecSignals && m_vSelected[i] == 1; }
    void Select(std::uint32_t i, bool f);
    // The ids of the selected signals in signal order.
    std::vector<std::uint16_t> GetSelectedIds() const;
    // The older stored forms: the name in a 64-byte ANSI field and two flags.
    bool ReadAnsi(std::istream& is, bool fWithInterval, double* pdInterval);
    CStr GetSignalNames() const;

private:
    std::uint32_t m_iFamily = 0;
    std::uint16_t const* m_puiSignalIds;
    CStr m_sDefaultName;
    CStr m_sName;
    std::vector<std::uint16_t> m_vSelected;
};

class CScrAnlCommentStep : public CScrAnlStep
{
public:
    CScrAnlCommentStep() { Clear(); }
    std::uint16_t GetKind() const override { return eComment; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    std::uint8_t GetVersion() override { return 2; }
    void Clear() override { m_sText = L"REM "; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetDescription() const override;
    CStr GetSummaryText() const override { return m_sText; }
    std::uint16_t CountsText() const override { return 1; }
    CStr GetOperatorText() const override { return m_sText; }
    void CompileStep(CScrScriptBase&, std::uint16_t, CScrRecTableList&) const override {}

    CStr m_sText;
};

// What the two recording steps share: the recording and its table.
class CScrAnlRecordingStep : public CScrAnlStep
{
public:
    explicit CScrAnlRecordingStep(CStr const& sDefaultName) : m_Record(sDefaultName) {}
    void RegisterTables(CScrRecTableList& tables) override;
    void ReleaseTables(CScrRecTableList& tables) override;
    bool IsTableCompatible(CScrRecTableList const& tables) const override;
    CStr GetName() const override { return m_Record.GetName(); }
    CStr GetReportText() const override { return GetDetailText(); }

    CScrAnlRecordData m_Record;

protected:
    // Table count, set-up and the index of the recording's table.
    std::uint16_t CompileSetup(CScrScriptBase& script, CScrRecTableList& tables) const;
};

class CScrAnlRecordStart : public CScrAnlRecordingStep
{
public:
    CScrAnlRecordStart();
    std::uint16_t GetKind() const override { return eRecordStart; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    std::uint8_t GetVersion() override { return 4; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    bool ValidateList(std::uint16_t nCount, CScrAnlStep* const* ppSteps,
                      std::uint16_t uiPosition) const override;
    CStr GetDescription() const override;
    CStr GetSummaryText() const override;
    CStr GetDetailText() const override;
    bool IsRecordStart() const override { return true; }
    std::unique_ptr<CScrAnlStep> CreateEndStep() const override;
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;

    double m_dInterval = 1.0; // s
};

class CScrAnlStoreRecording : public CScrAnlRecordingStep
{
public:
    CScrAnlStoreRecording();
    std::uint16_t GetKind() const override { return eStoreRecording; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    std::uint8_t GetVersion() override { return 4; }
    void Clear() override { m_Record.Clear(); }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetDescription() const override;
    CStr GetSummaryText() const override;
    CStr GetDetailText() const override;
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;
};

// Record stop and repeat stop: nothing but their kind.
class CScrAnlStopStep : public CScrAnlStep
{
public:
    explicit CScrAnlStopStep(std::uint16_t uiKind) : m_uiKind(uiKind) {}
    std::uint16_t GetKind() const override { return m_uiKind; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    void Clear() override {}
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream&) override { return 1; }
    std::int16_t WriteBody(std::ostream&) override { return 1; }
    bool IsEditable() override { return false; }
    bool ValidateList(std::uint16_t, CScrAnlStep* const*, std::uint16_t) const override
    {
        return false;
    }
    CStr GetDescription() const override;
    bool IsRecordStop() const override { return m_uiKind == eRecordStop; }
    bool IsRepeatStop() const override { return m_uiKind == eRepeatStop; }
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;

private:
    std::uint16_t m_uiKind;
};

class CScrAnlRecordStop : public CScrAnlStopStep
{
public:
    CScrAnlRecordStop() : CScrAnlStopStep(eRecordStop) {}
};

class CScrAnlRepeatStop : public CScrAnlStopStep
{
public:
    CScrAnlRepeatStop() : CScrAnlStopStep(eRepeatStop) {}
};

class CScrAnlRepeatStart : public CScrAnlStep
{
public:
    enum EType : std::uint16_t
    {
        eCount = 0,
        eUntilStable = 1
    };
    CScrAnlRepeatStart() { Clear(); }
    std::uint16_t GetKind() const override { return eRepeatStart; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    std::uint8_t GetVersion() override { return 2; }
    void Clear() override;
    std::uint32_t GetSize() override { return 19; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetDescription() const override;
    CStr GetSummaryText() const override;
    bool IsRepeatStart() const override { return true; }
    std::unique_ptr<CScrAnlStep> CreateEndStep() const override;
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;

    std::uint16_t m_uiType = eCount;
    DScr4170Slope m_Rate;
    std::uint16_t m_uiCount = 1;
    std::uint16_t m_uiMaxPasses = 1;
    std::uint16_t m_uiInterval = 1; // s
    std::uint16_t m_uiPoints = 11;
};

class CScrSetValvesStep : public CScrAnlStep
{
public:
    enum ESetValveState : std::uint16_t
    {
        eClose = 0,
        eOpen = 1,
        eUnchanged = 2
    };
    CScrSetValvesStep() { Clear(); }
    std::uint16_t GetKind() const override { return eSetValves; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    void Clear() override { m_auiState.fill(eUnchanged); }
    std::uint32_t GetSize() override { return 9; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetDescription() const override;
    CStr GetDetailText() const override;
    CStr GetReportText() const override;
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;

    std::array<std::uint16_t, 4> m_auiState{};
};

class CScrAnlWaitStep : public CScrAnlStep
{
public:
    enum EWaitType : std::uint16_t
    {
        eMinutes = 0,
        eSeconds = 1,
        eOperator = 2,
        ePressure = 3,
        ePressureLimited = 4,
        eStable = 5,
        eStableLimited = 6
    };
    enum EWaitCondType : std::uint16_t
    {
        eAtOrBelow = 0,
        eAtOrAbove = 1
    };
    CScrAnlWaitStep() { Clear(); }
    std::uint16_t GetKind() const override { return eWait; }
    std::unique_ptr<CScrAnlStep> Clone() const override;
    std::uint8_t GetVersion() override { return 2; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetDescription() const override;
    CStr GetSummaryText() const override;
    std::uint16_t CountsText() const override { return 1; }
    CStr GetOperatorText() const override { return m_sMessage; }
    void CompileStep(CScrScriptBase& script, std::uint16_t uiTextIndex,
                     CScrRecTableList& tables) const override;

    std::uint16_t m_uiType = eMinutes;
    double m_dSeconds = 1.0;
    double m_dMinutes = 1.0;
    std::uint16_t m_uiDirection3 = eAtOrBelow;
    std::uint16_t m_uiDirection4 = eAtOrBelow;
    double m_dLimit4 = 1.0; // min
    double m_dLimit6 = 1.0; // min
    DKynFillPressure m_Pressure3;
    DKynFillPressure m_Pressure4;
    DScr4170Slope m_Rate;
    CStr m_sMessage;
};

// Builds family 0's catalogue and variables; at start-up, when the instrument manager
// registers the model.
void RegisterScriptCatalogue();
