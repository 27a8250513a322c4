// CContainer: the MDI child frame in which the user edits one document part. It hosts the
// part's record editors (under a row of tabs on the full editor page), switches between the
// basic editor page, the full editor page and one page per report, keeps a strip of buttons
// at its bottom (save, close, report, and the page combo of samples), owns frames opened for
// child parts, and follows the part's file through the data hub, so that a request to close
// the file under it asks to save first. It carries the save, discard and close decisions of
// the document, including, in sign-in mode, the save right of the signed-in role and the
// change log written into a sample's own log.
//
// Lifetime: made with new; the window takes the frame along (as every view frame). A
// document frame is registered with the main frame while it stands. The frame owns its part
// when told so, the tab row and the baseline description; editors, the strip and sub-frames
// are windows that go with the frame's window.
#pragma once

#include "editor.h"
#include "notifyvxi.h"
#include "tabpanel.h"
#include "typeregistry.h"
#include "viewframe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CCoordSubset;
class CVXButtonField;
class CVXView;
template <class T> class CVXComboBoxTypedField;

class CContainer : public CVXViewFrame, public CTabPanelContainer
{
public:
    enum : int
    {
        eViewFull = 0,
        eViewRestricted = 1,
        eViewSubFrame = 2
    };
    enum : int
    {
        eDocumentFrame = 0,
        eChildPartFrame = 1,
        ePlainChildFrame = 2
    };
    enum : int
    {
        eSaveButtonId = 1422,
        eCloseButtonId = 2,
        eReportButtonId = 1428,
        ePageComboId = 1474,
        eStatusHeight = 20
    };
    enum : unsigned int
    {
        eSaveChangesText = 1710,
        eCannotSaveWithErrorsText = 1711,
        eDiscardInvalidText = 1712,
        eSubFrameSaveText = 1716,
        eSaveText = 1717,
        eSaveNewText = 1718,
        eSubFrameCloseText = 1719,
        eCloseText = 1720,
        eFullEditorText = 1721,
        eBasicEditorText = 1722,
        eReportText = 1734,
        eCloseWithErrorsText = 2075,
        eSaveBeforeCloseText = 2076,
        eCreatedByText = 2161,
        eForeignFileText = 2391,
        eNewDocumentText = 2927,
        eMayNotSaveText = 3662,
        eChangeLogFailedText = 3663,
        eChangeLogHeaderText = 3669
    };
    enum : std::int32_t
    {
        eFrameNotifyKind = 10,
        eFileStateRequestKind = 5
    };

    // Told when a frame is set up and when it goes; the main frame fires the two others.
    class CListener
    {
    public:
        virtual ~CListener() = default;
        virtual void OnFrameSetUp(CContainer*) {}
        virtual void OnFrameGoing(CContainer*) {}
        virtual void OnFrameEvent(CContainer*, int /*iEvent*/) {}
    };

    // A plain child frame of the parent.
    explicit CContainer(CContainer* pParentFrame);
    // The frame of a child part.
    CContainer(CCoordSubset* pPart, CContainer* pParentFrame, bool fOwns);
    // A document frame.
    CContainer(CCoordSubset* pPart, bool fOwns);
    ~CContainer() override;

    bool SetupFrame() override;
    void OnCloseHook() override;
    bool CanClose() override;
    void OnSizeHook(unsigned int uType, int iWidth, int iHeight) override;
    void OnMoveHook(int x, int y) override;
    virtual void ArrangeSubFrames();
    virtual void OnShow(bool fShow);
    // 1 saved (or nothing to save), 0 not.
    virtual std::int16_t SaveDocument(int iSaveAs);
    // Non-zero: the frame may close.
    virtual std::int16_t QuerySave();

    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int iIndex, bool fFocus) override;
    void AddEditor(Editor* pEditor) override;
    void UpdateButtons(CVXBaseView* pView) override;
    void DisableButtons(CVXBaseView* pView) override;
    void CloseSubFramesOf(Editor* pEditor) override;
    void SetStatusText(CStr const& sText) override;

    // The window; the set-up runs in it. An empty rectangle takes the default place. When the
    // set-up fails the frame is gone, and *pfGone says so.
    bool Create(SRect const& rect = SRect{}, bool* pfGone = nullptr);
    Editor* GetCurrentEditor() const;
    // Index of the new sub-frame, -1 when its window could not be made.
    int AddSubFrame(int iKey, CCoordSubset* pPart);
    CContainer* GetSubFrame(int iIndex) const;
    int FindSubFrame(int iId) const;
    void ShowSubFrame(int iIndex, int iShow);
    void ActivateSubFrame(int iIndex);
    void CloseSubFramesOf(int iKey);
    // The key under which an editor of this frame opens its sub-frames.
    int GetEditorKey(Editor const* pEditor) const;
    void SetModified(bool fModified);
    bool IsModified();
    bool HasErrors();
    void SetPage(int iPage);
    void RefreshAll();
    void UpdateTitle(CStr const& sText = CStr());
    void SetNewDocument(bool fNew);
    void SetCloseAfterSave(bool f) { m_fCloseAfterSave = f; }
    void SetOwnsSubset(bool f) { m_fOwnsSubset = f; }
    void AddListener(CListener* pListener);
    void RemoveListener(CListener* pListener);
    bool Close(bool fSynchronous);
    void CloseWithQuery();
    bool IsForeignApplicationFile();
    bool IsReportCapable();
    // Whether the window is this frame's or one of its sub-frames'.
    bool IsOwnFrame(TWndHandle hWnd) const { return FindFrameOf(hWnd) != nullptr; }
    // This frame or the sub-frame (at any depth) whose window it is; null when none.
    CContainer* FindFrameOf(TWndHandle hWnd) const;
    // The document frame at the top of this one's parents (itself for a document frame).
    CContainer* GetDocumentFrame();
    void FireListenerEvent(int iEvent);

    void OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification);
    int OnContainerRequest(SSubsetKey const& key, CBaseRequest& request);

    // The part's editors say how large a report page wants to be and hear of each resize.
    void SetSizeHint(std::function<SRect()> fn) { m_fnSizeHint = std::move(fn); }
    void SetLayoutHint(std::function<void(SRect const&)> fn) { m_fnLayoutHint = std::move(fn); }

    CCoordSubset* GetSubset() const { return m_pSubset; }
    int GetViewKind() const { return m_eViewKind; }
    int GetFrameKind() const { return m_eFrameKind; }
    int GetPage() const { return m_nPage; }
    int GetShownPage() const { return m_nShownPage; }
    int GetCurrentIndex() const { return m_nCurrent; }
    CContainer* GetParentFrame() const { return m_pParentFrame; }
    std::vector<Editor*> const& GetEditors() const { return m_vecEditors; }
    std::size_t GetSubFrameCount() const { return m_vecSubFrames.size(); }
    CTabPanel* GetTabs() const { return m_pTabs.get(); }
    CVXView* GetStrip() const { return m_pStrip; }
    CVXButtonField* GetSaveButton() const { return m_pSaveButton; }
    CVXButtonField* GetCloseButton() const { return m_pCloseButton; }
    CVXButtonField* GetReportButton() const { return m_pReportButton; }
    CVXComboBoxTypedField<int>* GetPageCombo() const { return m_pPageCombo; }
    int GetStripHeight() const { return m_nStripHeight; }
    int GetTabHeight() const { return m_nTabHeight; }
    unsigned int GetIconId() const { return m_uiIconId; }
    bool IsNewDocument() const { return m_fNewDocument; }
    NMeta::STypeValue const* GetBaseline() const { return m_pBaseline.get(); }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    struct SSubFrame
    {
        CContainer* m_pFrame;
        int m_iKey;
    };

    void Init(CCoordSubset* pPart, CContainer* pParent, bool fOwns, int eViewKind, int eFrameKind);
    bool Build();
    bool BuildPage(bool fResize);
    void CreateStrip();
    CVXButtonField* AddStripButton(int iId, unsigned int uiTextId, bool fEnabled, int iKind);
    // fOnlyChanged: left alone when its entries read the same.
    void FillPageCombo(bool fOnlyChanged = false);
    void DestroyPageContent();
    void LayOut(bool fResize);
    void PlaceChildren(int iWidth, int iHeight);
    bool IsReportPage(int iPage) const;
    void ChooseIcon();
    void BringToTop();
    void ClearModified() { SetModified(false); }
    void Discard();
    void RefreshFrame();
    void SaveButtonPressed();
    void ReportButtonPressed();
    int OnStripEvent(zEvent* pEvent);
    int OnPageChosen(zEvent* pEvent);
    int OnEditorGoing(zEvent* pEvent);
    void SubFrameGone(CContainer* pFrame);
    bool IsSample();
    bool IsSignInMode() const;
    void LeaveLists();
    void PostClose();

    std::unique_ptr<CTabPanel> m_pTabs;
    CVXView* m_pStrip = nullptr; // a window of the frame's
    int m_nTabHeight = 0;
    int m_nStripHeight = 0;
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
    std::vector<Editor*> m_vecEditors;
    std::vector<SRect> m_vecEditorRects;
    int m_nCurrent = -1;
    int m_eViewKind = eViewFull;
    int m_eFrameKind = eDocumentFrame;
    int m_nPage = -1;
    int m_nShownPage = -1;
    CVXComboBoxTypedField<int>* m_pPageCombo = nullptr; // the strip's field
    std::vector<SSubFrame> m_vecSubFrames;
    CContainer* m_pParentFrame = nullptr;
    CVXButtonField* m_pSaveButton = nullptr; // the strip's fields
    CVXButtonField* m_pCloseButton = nullptr;
    CVXButtonField* m_pReportButton = nullptr;
    int m_nCascadeX = 0;
    int m_nCascadeY = 0;
    bool m_fModified = false;
    bool m_fTitleFromPart = true;
    bool m_fNewDocument = false;
    NotifyVXI<CContainer> m_Link;
    SSubsetKey m_LinkKey;
    std::vector<CListener*> m_vecListeners;
    CCoordSubset* m_pSubset = nullptr;
    bool m_fCloseAfterSave = false;
    bool m_fOwnsSubset = false;
    std::function<SRect()> m_fnSizeHint;
    std::function<void(SRect const&)> m_fnLayoutHint;
    std::unique_ptr<NMeta::STypeValue> m_pBaseline;

    unsigned int m_uiIconId = 200;
    bool m_fArranging = false; // moves of our own do not change the cascade offset
    bool m_fTornDown = false;  // the sub-frames, editors and lists are left already
    bool* m_pfGone = nullptr;  // set when the frame goes during its Create
};

// Without a baseline there is nothing to log (true). Writes the changes of the part since the
// baseline into the sample's log, under text 3669 with the signed-in user; the baseline then
// becomes the part's present description. False when the part is no sample or its log would not
// take the entry.
bool LogChangesOnSave(NMeta::STypeValue* pBaseline, CCoordSubset& part);
