#include "editor.h"

#include "datacontainer.h"

Editor::Editor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pData, SRect const& rect)
    : CVXFormView(pHost ? pHost->GetContainerFrame() : nullptr, iTemplateId, rect), m_pHost(pHost),
      m_pData(pData), m_sErrorHint(eErrorHintText)
{
    AddTabSentinels();
    if (m_pHost)
        m_pHost->AddEditor(this);
}

Editor::~Editor()
{
    // Deleted before its window: the window goes in a base's destructor, where this part of
    // the editor is no longer there to tell it.
    if (GetSafeWnd())
        OnWindowGoing();
    if (m_pHost)
        m_pHost->CloseSubFramesOf(this);
    m_pSharedData.reset();
}

CDataContainer* Editor::GetData() const
{
    if (std::shared_ptr<CDataContainer> const p = m_pSharedData.lock())
        return p.get();
    return m_pData;
}

void Editor::SaveUndo()
{
    if (CDataContainer* p = GetData())
        p->PushUndo();
}

void Editor::DropUndo()
{
    CDataContainer* p = GetData();
    if (p && m_fUndoEnabled)
        p->ClearUndo();
}

bool Editor::CanUndo()
{
    CDataContainer* p = GetData();
    return m_fUndoEnabled && p && p->HasUndo();
}

void Editor::Undo()
{
    if (CanUndo())
        GetData()->RestoreUndo();
    RefreshFields();
}

void Editor::SetContentSize(SPoint const& size)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // A bar that comes or goes changes the client area: a second pass fits the pages to it.
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        SRect const client = pWnd->GetClientRect();
        for (int iBar : {int(eSbHorz), int(eSbVert)})
        {
            bool const fHorz = iBar == eSbHorz;
            SScrollInfo si = pWnd->GetScrollInfo(iBar);
            si.m_iMin = 0;
            si.m_iMax = (fHorz ? size.m_x : size.m_y) - 1;
            si.m_iPage = fHorz ? client.Width() : client.Height();
            si.m_iLine = si.m_iPage / 10; // the class library's line: a tenth of the page
            pWnd->GetModel().SetScrollInfo(pWnd->GetHandle(), iBar, si);
        }
        if (pWnd->GetClientRect() == client)
            break;
    }
}

void Editor::OnDestroyHook()
{
    OnWindowGoing();
}

void Editor::OnWindowGoing()
{
    if (m_fGone)
        return;
    m_fGone = true;
    DropUndo();
    FireEvent(this, eEventFrameClose, eGoingEvent);
}

void Editor::SetModified(bool fModified)
{
    CVXFormView::SetModified(fModified);
    if (m_pHost)
        m_pHost->UpdateButtons(this);
}

void Editor::SetStatusText(CStr const& sText)
{
    if (!m_pHost)
        return;
    m_pHost->SetStatusText(sText.IsEmpty() && HasFieldErrors() ? m_sErrorHint : sText);
}

void Editor::OnFieldInvalid(CVXField*)
{
    if (m_pHost)
        m_pHost->DisableButtons(this);
}

void Editor::OnFieldValid(CVXField*)
{
    if (m_pHost)
        m_pHost->UpdateButtons(this);
}

// ---------------------------------------------------------------------------------------

CVXIEditor::CVXIEditor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pData, Hub* pHub,
                       CStr const& sPath, SRect const& rect)
    : Editor(iTemplateId, pHost, pData, rect), m_Client(this, pHub)
{
    if (pHub && !sPath.IsEmpty())
        m_Key = pHub->Connect(&m_Client, 0, sPath, 1);
}

CVXIEditor::~CVXIEditor()
{
    m_LockList.clear();
    if (Hub* pHub = m_Client.GetHub())
        pHub->Disconnect(&m_Client, m_Key);
}

void CVXIEditor::OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    // Paths compare as the hub compares them: exactly.
    if (m_Key.IsEmpty() || key != m_Key || notification.m_lKind != eLockNotification ||
        notification.m_lPayload != CBaseRequest::ePayloadCode)
        return;
    if (auto const* pCode = dynamic_cast<CodeRequest const*>(&notification))
        ApplyLockMask(static_cast<std::uint16_t>(pCode->m_lCode), false);
}

int CVXIEditor::OnContainerRequest(SSubsetKey const&, CBaseRequest&)
{
    return CBaseRequest::eNotConcerned;
}

void CVXIEditor::AddLockField(CVXField* pField, unsigned int uLockBits)
{
    m_LockList.push_back(SLockEntry{pField, static_cast<std::uint16_t>(uLockBits)});
}

void CVXIEditor::ApplyLockMask(std::uint16_t uwMask, bool fKeepOthers)
{
    for (SLockEntry const& e : m_LockList)
    {
        if (!e.m_pField)
            continue;
        if (e.m_uwLockBits & uwMask)
            e.m_pField->Disable();
        else if (!fKeepOthers)
            e.m_pField->Enable(true);
    }
}
