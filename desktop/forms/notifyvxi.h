// NotifyVXI<T>: a hub client that belongs to an object that is no hub client itself (an
// editor, a document frame) and hands what the hub tells it on to that object's
// OnContainerNotify and OnContainerRequest. It is a member of its owner; as any client, it
// leaves the hub when it goes.
#pragma once

#include "hub.h"

template <class T> class NotifyVXI : public CBaseVXI
{
public:
    NotifyVXI(T* pOwner, Hub* pHub) : CBaseVXI(pHub), m_pOwner(pOwner) {}

    void OnNotify(SSubsetKey const& key, CBaseRequest& notification) override
    {
        m_pOwner->OnContainerNotify(key, notification);
    }
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override
    {
        return m_pOwner->OnContainerRequest(key, request);
    }

    T* GetOwner() const { return m_pOwner; }

private:
    T* m_pOwner;
};
