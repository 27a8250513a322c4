// The combined report's page: one ticked line per entry of its own list, and a button that
// opens the selected entry's own page; entries without a page leave the button off.
#pragma once

#include "basereporteditor.h"

#include <functional>

class CContainer;
class CTabPanelContainer;
class CVXButtonField;
class CVXCheckListBoxField;

namespace NKyn
{
class CCombinedReportDataEdit;

// A report's settings page iTemplate in the container of the requesting editor (the sample's
// frame, also when the request comes from another report's page there): brought forward when
// it is open, else made by make on a new sub-frame. Nothing without a container or template.
void OpenReportPage(CVXBaseView* pOwner, int iTemplate,
                    std::function<void(CTabPanelContainer* pPage)> const& make);
class CReport4170;

class CCombinedReportEditor : public CBaseReportEditor
{
public:
    enum : int
    {
        eTemplate = 23006,
        eOpenButton = 1220,
        eList = 1221
    };

    CCombinedReportEditor(int iTemplateId, CCombinedReportDataEdit& report,
                          CTabPanelContainer* pHost);

    // The lines again, from the entries' names now; a line whose text is empty is left out,
    // the others keep their entry's index.
    void RefreshReportNames() override;

private:
    void FillList();
    CReport4170* SelectedEntry();
    int OnOpen(zEvent* pEvent);
    int OnCheckChange(zEvent* pEvent);
    int OnSelChange(zEvent* pEvent);

    CCombinedReportDataEdit& m_Report;
    CVXButtonField* m_pOpen = nullptr;
    CVXCheckListBoxField* m_pList = nullptr;
};
} // namespace NKyn
