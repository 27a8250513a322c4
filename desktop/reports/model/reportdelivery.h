// The single exit of every report: ShowReportAtDestination hands a finished model to the
// report window, which shows, prints or saves it as the destination says; OpenReportWindow
// shows a model read from a report file. The report window lives above this library, so
// the delivery is a hook: desktop/main installs the report window's; until then, and in
// tests, the default keeps what it is given.
#pragma once

#include "filespec.h"
#include "reportdest.h"
#include "reportmodel.h"
#include "winbase.h"

#include <memory>
#include <vector>

class IReportDelivery
{
public:
    virtual ~IReportDelivery() = default;
    // hParent: the main window, or 0. nameSpec: the file spec of the thing reported, whose
    // name part names the output. The delivery shares the model from then on.
    virtual void ShowReportAtDestination(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                                         CReportDest const& destination,
                                         CFileSpec const& nameSpec) = 0;
    // A model read from the report file at sPath, shown on the screen; false when no window
    // could be made.
    virtual bool OpenReportWindow(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                                  CStr const& sPath) = 0;
};

// The default delivery: keeps every call for tests to read.
class CKeptReportDelivery : public IReportDelivery
{
public:
    struct SDelivery
    {
        TWndHandle m_hParent = 0;
        std::shared_ptr<CReportModel> m_pModel;
        CReportDest m_Destination;
        CFileSpec m_NameSpec;
        CStr m_sPath;   // OpenReportWindow only
        bool m_bOpened; // true: OpenReportWindow; false: ShowReportAtDestination
    };

    void ShowReportAtDestination(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                                 CReportDest const& destination,
                                 CFileSpec const& nameSpec) override;
    bool OpenReportWindow(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                          CStr const& sPath) override;

    std::vector<SDelivery> m_Deliveries;
};

// The installed delivery (never null: the kept one unless another was installed). The
// installer keeps what it installs alive; null puts the kept one back.
IReportDelivery& GetReportDelivery();
void SetReportDelivery(IReportDelivery* pDelivery);
// The default delivery, for tests to read and empty.
CKeptReportDelivery& GetKeptReportDelivery();

// A model without a model does nothing.
void ShowReportAtDestination(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                             CReportDest const& destination, CFileSpec const& nameSpec);
// Reads the report file into a new model and, when it holds report types, shows it; false
// when the file could not be read or holds no report type (the caller tells the user).
bool OpenReportFile(TWndHandle hParent, CStr const& sPath);
