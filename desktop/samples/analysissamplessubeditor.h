// CAnalysisSamplesSubEditor: the fields of a selection view through which the operator fills
// the slots of a CAnalysisSamplesData. Per slot: the file name, the sample title, and
// buttons for a new sample, browsing, editing and removing; on views that have them a
// method combo that makes the slots' samples from a chosen method, with buttons to edit that
// method (its presence is the method mode) and to remove every sample. It follows the
// editor windows in which the samples are created or edited, so that a sample saved there
// ends up in its slot.
//
// Removing or replacing a slot's sample deletes its file only when this sub-editor made the
// file from a method during this selection and the sample is still not analysed; a file
// the operator chose is released and kept.
//
// The view owns the sub-editor and its fields; the samples data belongs to the view's owner
// and outlives the sub-editor; the shared owner object is kept alive as long as the
// sub-editor.
#pragma once

#include "analysissamplesdata.h"
#include "baseview.h"
#include "container.h"
#include "cstr.h"
#include "filespec.h"
#include "hub.h"
#include "sampleevents.h"
#include "samplemass.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CMassFieldsSubEditor;
class CMethodCombo;
class CVXButtonField;
class CVXTextEditField;

class CAnalysisSamplesSubEditor : public CSubEditor,
                                  public CBaseVXI,
                                  public CSampleEvtNotify,
                                  public CContainer::CListener
{
public:
    enum : int
    {
        eNewSampleId = 550,
        eBrowseId = 600,
        eEditSampleId = 650,
        eRemoveId = 700,
        eFileNameId = 750,
        eTitleId = 800,
        eMassId = 260,
        eTareId = 270,
        eGrossId = 280,
        eDensityId = 290,
        eMethodComboId = 1169,
        eEditMethodId = 806,
        eRemoveAllId = 807,
        eCommentsId = 1117,
        eInfoValue2Id = 1043,
        eTitleLength = 51,
        eCompactPathChars = 54
    };
    enum : unsigned int
    {
        eTextNoMethod = 1834,
        eTextMethodDiffers = 3732,
        eSelectionChangedMessage = 1425
    };
    enum : std::int32_t
    {
        eKindAnnounce = 1,
        eKindStatusQuery = 4,
        eAnnounceCode = 2,
        eAnnounceCapacity = 10
    };

    CAnalysisSamplesSubEditor(CVXBaseView* pOwner, CAnalysisSamplesData* pData,
                              std::shared_ptr<void> pOwnerObject, bool fWithMass,
                              bool fComboBrowse);
    ~CAnalysisSamplesSubEditor() override;

    void Refresh() override;
    void Commit() override { CommitAll(); }
    virtual void CommitAll();
    virtual void RefreshSlot(std::uint32_t i);
    virtual void CommitSlot(std::uint32_t i);
    virtual bool CanClose();
    virtual void EnableSlot(std::uint32_t i, bool fEnable);
    virtual bool ValidateSlot(std::uint32_t i);
    virtual int OnBrowse(zEvent* pEvent);
    virtual int OnRemove(zEvent* pEvent);
    virtual int OnNewSample(zEvent* pEvent);
    virtual int OnEditSample(zEvent* pEvent);
    virtual void RemoveSample(std::uint32_t i);
    virtual void MakeNewSamplePath(CFileSpec& /*path*/, CFileSpec const& /*method*/) {}
    virtual void UpdateSlotFields(std::uint32_t i, bool fEditable, bool fBusy);
    virtual std::uint16_t GetMethodDocType() { return 0; }

    int RemoveAll(zEvent* pEvent = nullptr);
    int MethodChosen(zEvent* pEvent = nullptr);
    int EditMethod(zEvent* pEvent = nullptr);
    // What MethodChosen does with the combo's file: every slot gets a new sample made from
    // the method. False when a sample could not take the method.
    bool CreateSamplesFromMethod(CFileSpec const& method);
    void BrowseFrom(std::uint32_t i);

    // Hub client: in method mode a status query is answered by the announcement.
    void OnNotify(SSubsetKey const& /*key*/, CBaseRequest& /*notification*/) override {}
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    // A sample document was written: path is the document's file, pFile the one written.
    void OnSampleSaved(CFileSpec const& path, CSubsetFile* pFile) override;
    void OnSampleSavedAs(CFileSpec const& oldPath, CFileSpec const& newPath);

    // The document windows' events.
    void OnFrameSetUp(CContainer* pFrame) override { OnWindowCreated(pFrame); }
    void OnFrameGoing(CContainer* pFrame) override { OnWindowClosed(pFrame); }
    void OnFrameEvent(CContainer* pFrame, int iEvent) override;
    virtual void OnWindowCreated(CContainer* pFrame);
    virtual void OnWindowClosed(CContainer* pFrame);
    virtual void OnDocumentSaved(CContainer* pFrame);
    virtual void OnNewWindowShown(CContainer* pFrame);
    virtual void OnWindowReplaced(CContainer* pOld, CFileSpec const& newFile);

    bool IsMethodMode() const { return m_fMethodMode; }
    bool HasCombo() const { return m_pCombo != nullptr; }
    CFileSpec const& GetEditorPath(std::uint32_t i) const { return m_Slots.at(i).m_EditorPath; }
    CFileSpec const& GetSavedPath(std::uint32_t i) const { return m_Slots.at(i).m_SavedPath; }
    CStr const& GetFileNameText(std::uint32_t i) const { return m_Slots.at(i).m_sFileName; }
    CStr const& GetTitleText(std::uint32_t i) const { return m_Slots.at(i).m_sTitle; }
    CSampleMass& GetMass(std::uint32_t i) { return m_Slots.at(i).m_Mass; }
    CStr const& GetComboText() const { return m_sMethodName; }
    // Whether this sub-editor made the file from a method during this selection.
    bool IsMadeHere(CFileSpec const& path) const { return m_MadeFiles.count(path.GetPath()) != 0; }

protected:
    // The slots' buttons and the method combo to their handlers.
    void ListenToFields();

    struct SSlot
    {
        CStr m_sFileName;
        CStr m_sTitle;
        CFileSpec m_EditorPath;
        CFileSpec m_SavedPath;
        CVXButtonField* m_pNew = nullptr;
        CVXButtonField* m_pBrowse = nullptr;
        CVXButtonField* m_pEdit = nullptr;
        CVXButtonField* m_pRemove = nullptr;
        CVXTextEditField* m_pFileName = nullptr;
        CVXTextEditField* m_pTitle = nullptr;
        CSampleMass m_Mass;
        CMassFieldsSubEditor* m_pMass = nullptr; // owned by the view
    };

    bool HasControl(int iControlId) const;
    std::uint32_t SlotOf(zEvent const* pEvent, int iFirstId) const;
    bool IsShownInWindow(CFileSpec const& path) const;
    bool AnySlotShown() const;
    void Listen(CContainer* pFrame);
    void StopListening(CContainer* pFrame);
    void UpdateMethodButtons();
    void EnableMethodButtons(bool fEnable);
    void ShowSampleDetails(CSampleBase const& sample);
    void AdoptMethod(CSampleBase& sample);
    void Announce(SSubsetKey const& key);
    // The slot's file goes only when it is one this sub-editor made and it holds no results.
    void DeleteIfMadeHere(CFileSpec const& path, std::uint16_t uwStatus);
    void SelectionChanged();
    CFileSpec CurrentMethodFile() const;

    CAnalysisSamplesData* m_pData;
    std::shared_ptr<void> m_pOwnerObject;
    std::vector<SSlot> m_Slots;
    CMethodCombo* m_pCombo = nullptr;
    CVXButtonField* m_pEditMethod = nullptr;
    CVXButtonField* m_pRemoveAll = nullptr;
    CStr m_sMethodName;
    CStr m_sNoneText;
    bool m_fMethodMode = false;
    std::set<CStr> m_MadeFiles;
    std::vector<CContainer*> m_Listened;
    // The last save under another name: a window replaced by the saved one follows it.
    CFileSpec m_LastSavedFrom;
    CFileSpec m_LastSavedTo;
};
