// CAnalysisSamplesData: the sample documents chosen for a run, one slot per analysis
// position. Each slot holds the path of its sample file, the open sample document and the
// values the run keeps per position (the prompt value its dialogs bind to a check box and
// the run state). A file is taken only when its status allows a run and no other slot holds
// it. The record stores the slot paths so that a selection survives.
//
// With a single slot every per-slot operation acts on the selected slot only; any other
// slot answers an empty path, no document, 0.
//
// Stored image:
//
//   0  u8    version, 1
//   1  u8    1
//   2  u16   ready flag
//   4  ...   n slot paths (CFileSpec)
//
// The owner (the analysis controller, the service-test wizard) keeps it for the life of its
// window; the sub-editor of the selection views edits it.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "filespec.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CContainer;
class CSampleBase;

class CAnalysisSamplesData : public CDataContainer
{
public:
    enum : unsigned int
    {
        eTextNotOpened = 1397,
        eTextStatusRefused = 1518,
        eTextChooseTitle = 1626,
        eTextOpenElsewhere = 1773,
        eTextAlreadyAssigned = 2604,
        eTextTooManyFiles = 2605,
        eTextFolderMissing = 2646,
        eTextNotWritable = 2647,
        eTextIncompletePath = 3147
    };
    enum : int
    {
        eModeReadOnly = 3,
        eModeEdit = 4,
        eModeRun = 5,
        eCompactPathChars = 54
    };

    CAnalysisSamplesData(std::uint16_t uwDocType, std::uint32_t ulSlots, std::uint32_t ulRunMask,
                         std::uint32_t ulSelectMask);
    ~CAnalysisSamplesData() override;
    CAnalysisSamplesData(CAnalysisSamplesData const&) = delete;
    CAnalysisSamplesData& operator=(CAnalysisSamplesData const&) = delete;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }
    bool IsEditable() override { return true; }

    // Kept by the service-test samples; nothing here.
    virtual void SetOneValue(std::uint8_t /*ub*/) {}
    // Asks every editor window of a slot's file to close; false at the first refusal.
    virtual bool CloseOpenWindows();
    // Opens the slot's document from path when it holds none.
    virtual void OpenSample(std::uint32_t i, CFileSpec const& path, int iMode, bool fOnlyExisting,
                            std::uint16_t uwDocType);
    // Lets the user pick sample files and assigns them from slot f on.
    virtual bool ChooseSampleFiles(std::uint32_t f, bool fSeveral);
    // False, with text 2604, when another slot already holds path.
    virtual bool CanAssignFile(std::uint32_t i, CFileSpec const& path);
    virtual bool OnMethodApplied(std::uint32_t /*i*/) { return false; }

    // Per slot.
    CFileSpec GetFileSpec(std::uint32_t i) const;
    std::shared_ptr<CSampleBase> GetSample(std::uint32_t i) const;
    CContainer* FindOpenWindow(std::uint32_t i) const;
    std::uint16_t GetUnitState(std::uint32_t i) const;
    void SetUnitState(std::uint32_t i, std::uint16_t uw);
    bool HasUnitValue(std::uint32_t i) const;
    void SetUnitValue(std::uint32_t i, std::uint16_t uw);
    std::uint16_t* GetUnitValueRef(std::uint32_t i);
    bool SetSampleFile(std::uint32_t i, CFileSpec const& path);
    void SetSample(std::uint32_t i, std::shared_ptr<CSampleBase> pSample);
    void OpenSlot(std::uint32_t i, int iMode, bool fOnlyExisting, std::uint16_t uwDocType);
    void ReleaseSample(std::uint32_t i);
    void OpenInEditor(std::uint32_t i);
    bool IsAssigned(std::uint32_t i) const;
    void ClearAssigned(std::uint32_t i);

    // Whole selection.
    std::uint16_t RefreshAll(int iMode);
    void ReleaseAll();
    bool CanCloseWindowOf(CFileSpec const& path);
    std::uint32_t CountOpenSamples() const;
    void SetSecondTextOfAll(CStr const& sText);
    void AddTypeName(CStr const& sName) { m_TypeNames.insert(sName); }
    std::set<CStr> const& GetTypeNames() const { return m_TypeNames; }
    std::uint32_t GetSelectedSlot() const { return m_ulSelected; }
    std::uint16_t IsReady() const { return m_uwReady; }
    void SetReady(std::uint16_t uw) { m_uwReady = uw; }

    std::uint32_t GetSlotCount() const { return m_ulSlots; }
    bool IsSingleSlot() const { return m_fSingle; }
    std::uint16_t GetDocType() const { return m_uwDocType; }
    std::uint32_t GetRunMask() const { return m_ulRunMask; }
    std::uint32_t GetSelectMask() const { return m_ulSelectMask; }
    CStr const& GetHandlerName() const { return m_sHandler; }
    void SetHandlerName(CStr const& s) { m_sHandler = s; }
    CFileSpec const& GetMethodFile() const { return m_MethodFile; }
    CFileSpec& GetMethodFile() { return m_MethodFile; }
    // The temporary method path is always complete; a method is there only once saved.
    bool HasMethodFile() const { return m_MethodFile.IsComplete() && m_MethodFile.FileExists(); }

    // Several files are offered only when asked, from slot 0, with more than one slot.
    bool AllowsSeveral(std::uint32_t f, bool fAsked) const
    {
        return fAsked && f == 0 && m_ulSlots > 1;
    }
    // What ChooseSampleFiles does with the selector's choice: files from slot f on, the
    // proposed new sample's name advancing the default document's sequence.
    bool AssignChosenFiles(std::uint32_t f, std::vector<CFileSpec> const& files,
                           CFileSpec const& proposed);

    // The status a file's cached attribute 3 gives: none counts as 8.
    static std::uint32_t ReadCachedStatus(CFileSpec const& path);

protected:
    bool IsValidSlot(std::uint32_t i) const;
    void ResetSlots();
    void MakeMethodFile();

    std::uint32_t m_ulRunMask = 0;
    std::uint32_t m_ulSelectMask = 0;
    std::uint32_t m_ulSlots = 0;
    std::vector<CFileSpec> m_Paths;
    std::vector<std::shared_ptr<CSampleBase>> m_Samples;
    std::vector<std::uint16_t> m_PromptValues;
    std::vector<std::uint16_t> m_RunStates;
    std::vector<bool> m_Assigned;
    std::vector<std::uint32_t> m_Values1;
    std::vector<std::uint32_t> m_Values2;
    std::uint16_t m_uwReady = 0;
    CStr m_sHandler;
    std::set<CStr> m_TypeNames;
    std::uint16_t m_uwDocType = 0;
    bool m_fSingle = false;
    std::uint32_t m_ulSelected = 0;
    CFileSpec m_MethodFile;
};
