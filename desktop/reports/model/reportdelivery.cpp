/*
 * Passes finished report models to one replaceable delivery, falling back to a recorder that only
 * stores its calls. Both entry points look the delivery up at the moment of the call, so
 * installing another one affects the reports that follow. The installed delivery is held as a
 * plain pointer and is not owned.
 */
#include "reportdelivery.h"

#include "hookregistry.h"
#include "utf8.h"

#include <fstream>

namespace
{
IReportDelivery*& Installed()
{
    // Made on first use, so the registration below can take its address during static
    // initialization, whatever order the source files are initialized in.
    static IReportDelivery* p = nullptr;
    return p;
}

NHooks::CRegistration const s_hookReportDelivery("SetReportDelivery", &Installed());
} // namespace

void CKeptReportDelivery::ShowReportAtDestination(TWndHandle hParent,
                                                  std::shared_ptr<CReportModel> pModel,
                                                  CReportDest const& destination,
                                                  CFileSpec const& nameSpec)
{
    m_Deliveries.push_back({hParent, std::move(pModel), destination, nameSpec, CStr(), false});
}

bool CKeptReportDelivery::OpenReportWindow(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                                           CStr const& sPath)
{
    m_Deliveries.push_back({hParent, std::move(pModel), CReportDest(), CFileSpec(), sPath, true});
    return true;
}

CKeptReportDelivery& GetKeptReportDelivery()
{
    static CKeptReportDelivery kept;
    return kept;
}

IReportDelivery& GetReportDelivery()
{
    IReportDelivery* const p = Installed();
    return p ? *p : GetKeptReportDelivery();
}

void SetReportDelivery(IReportDelivery* pDelivery)
{
    Installed() = pDelivery;
}

void ShowReportAtDestination(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                             CReportDest const& destination, CFileSpec const& nameSpec)
{
    if (!pModel)
        return;
    GetReportDelivery().ShowReportAtDestination(hParent, std::move(pModel), destination, nameSpec);
}

bool OpenReportFile(TWndHandle hParent, CStr const& sPath)
{
    std::ifstream is(ToUtf8(sPath.Text()), std::ios::binary);
    if (!is)
        return false;
    auto pModel = std::make_shared<CReportModel>();
    pModel->ReadReportFile(is);
    // The test is on the report types that were added, so a file without the magic, or with
    // nothing but a title, gives false and opens no window.
    if (pModel->GetReportTypes().empty())
        return false;
    return GetReportDelivery().OpenReportWindow(hParent, std::move(pModel), sPath);
}
