// Editor: a form view that edits one record of a document (a CDataContainer) under the frame
// that hosts the document's sub-editors. It reports its modified and error states to the host,
// which sets the save button and the editor's tab by them, and keeps undo through the record's
// own snapshots: a derived editor saves one before it changes the record for the user, and the
// snapshots are dropped when the window goes. Kind 11 with id 16 on the editor's own server
// tells its listeners that it goes.
//
// CVXIEditor: an editor that also listens on the data hub under its document's file, so that
// whoever uses the document elsewhere (a running analysis) can lock groups of its fields: a
// kind-10 code notification on that key is a lock mask, and every field listed with lock bits
// that share a bit with it is disabled.
//
// Both are made with new and delete themselves with their windows; neither owns its host or
// its record. An editor without a host has no window: it only keeps its states.
#pragma once

#include "formview.h"
#include "notifyvxi.h"
#include "tabpanelcontainer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDataContainer;

class Editor : public CVXFormView
{
public:
    enum : unsigned int
    {
        eErrorHintText = 1713
    };
    enum : std::uint32_t
    {
        eGoingEvent = 16 // id of kind 11, fired when the window goes
    };

    // An empty rectangle takes the template's size.
    Editor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pData,
           SRect const& rect = SRect{});
    ~Editor() override;

    virtual void SaveUndo();
    virtual void DropUndo();
    virtual bool CanUndo();
    // Restores the last snapshot, when there is one; the fields are loaded again either way.
    virtual void Undo();
    // Scroll sizes for content of that size: a page is the client area.
    virtual void SetContentSize(SPoint const& size);

    void OnDestroyHook() override;
    void SetModified(bool fModified) override;
    void SetStatusText(CStr const& sText) override;
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

    // The shared record while it is alive, else the plain one.
    CDataContainer* GetData() const;
    // A record that someone else owns and may let go of while the editor lives.
    void SetSharedData(std::shared_ptr<CDataContainer> const& pData) { m_pSharedData = pData; }
    void SetData(CDataContainer* pData) { m_pData = pData; }
    CTabPanelContainer* GetHost() const { return m_pHost; }
    CStr const& GetErrorHint() const { return m_sErrorHint; }
    bool IsUndoEnabled() const { return m_fUndoEnabled; }
    void EnableUndo(bool fEnable) { m_fUndoEnabled = fEnable; }

protected:
    CTabPanelContainer* m_pHost;
    std::weak_ptr<CDataContainer> m_pSharedData;
    CDataContainer* m_pData;
    CStr m_sErrorHint;
    bool m_fUndoEnabled = true;

private:
    void OnWindowGoing();

    bool m_fGone = false; // the window's going was told
};

class CVXIEditor : public Editor
{
public:
    enum : std::int32_t
    {
        eLockNotification = 10 // the kind of a code notification that carries a lock mask
    };
    struct SLockEntry
    {
        CVXField* m_pField = nullptr; // owned by the view
        std::uint16_t m_uwLockBits = 0;
    };

    // With a path, the editor listens on the hub under {0, path}, the whole document file.
    CVXIEditor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pData, Hub* pHub,
               CStr const& sPath, SRect const& rect = SRect{});
    ~CVXIEditor() override;

    // Interactive report editors use it.
    virtual void ReservedEditorHook() {}
    virtual void OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification);
    virtual int OnContainerRequest(SSubsetKey const& key, CBaseRequest& request);

    void AddLockField(CVXField* pField, unsigned int uLockBits) override;
    // Disables the listed fields whose bits share one with the mask; enables the others,
    // unless they are to be kept as they are.
    void ApplyLockMask(std::uint16_t uwMask, bool fKeepOthers);

    SSubsetKey const& GetKey() const { return m_Key; }
    std::vector<SLockEntry> const& GetLockList() const { return m_LockList; }
    CBaseVXI& GetHubClient() { return m_Client; }

protected:
    SSubsetKey m_Key; // empty when not connected
    std::vector<SLockEntry> m_LockList;
    NotifyVXI<CVXIEditor> m_Client;
};
