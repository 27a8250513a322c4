/*
 * Builds the posted message's form and keeps it on its log interface's list from constructor to
 * destructor. A null owner means no list, and the window works without one.
 */
#include "messagepost.h"

#include "appmainwnd.h"

CMessagePost::CMessagePost(CStr const& sText, CLogUI* pOwner, bool fPostStyle)
    : CVXFormDialog(GetAppMainWnd(), fPostStyle ? ePostTemplate : eLargeTemplate),
      m_pTextField(new CVXStaticField(eTextId)), m_sText(sText), m_pOwner(pOwner)
{
    SetCaption(GetApplicationName());
    m_pTextField->SetText(m_sText);
    AddField(m_pTextField);
    if (m_pOwner)
        m_pOwner->AddPost(this);
}

CMessagePost::~CMessagePost()
{
    if (m_pOwner)
        m_pOwner->RemovePost(this);
}

void CMessagePost::SetText(CStr const& sText)
{
    m_sText = sText;
    m_pTextField->SetText(m_sText);
}
