// The cup's editors: the full form of a cup part (the cup file it came from, its mass and
// density), the sub-editor by which a host form (the sample editors, the calibration views)
// chooses its cup from the cup library, and the modal dialog that edits a cup and undoes its
// changes when cancelled. Cups count only while option flag 27 is on; without it a host shows
// no cup controls. The views own their fields and sub-editors; nobody here owns the cup.
#pragma once

#include "baseview.h"
#include "cupproperties.h"
#include "editor.h"
#include "formdialog.h"

class CTabPanelContainer;
class CFileSelectComboField;
class CVXButtonField;

class CCupPropertiesEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 23018,
        eFileCombo = 302,
        eMass = 306,
        eDensity = 308
    };
    enum : unsigned int
    {
        eCupLibraryGroup = 10
    };

    CCupPropertiesEditor(CTabPanelContainer* pHost, CCupProperties* pCup);
    ~CCupPropertiesEditor() override;

    bool BindFields() override;

private:
    int OnFileChosen(zEvent* pEvent);

    CCupProperties* m_pCup; // not owned
    CStr m_sCurrentFile;
    CFileSelectComboField* m_pFileCombo = nullptr; // the view's field
};

class CCupSelector : public CSubEditor
{
public:
    enum : int
    {
        eCaption = 301,
        eFileCombo = 302,
        eEditButton = 303,
        eMassCaption = 305,
        eMass = 306,
        eMassUnits = 307
    };

    // Makes the host's cup fields (none without option flag 27: the cup controls are
    // hidden then) and binds them.
    CCupSelector(CVXBaseView* pHost, CCupProperties* pCup);
    ~CCupSelector() override;

    void Refresh() override;
    void EnableFields() override;
    void DisableFields() override;

    CFileSelectComboField* GetCombo() const { return m_pCombo; }
    CVXButtonField* GetEditButton() const { return m_pEditButton; }

private:
    int OnFileChosen(zEvent* pEvent);
    int OnEditClicked(zEvent* pEvent);
    void EnableControls(bool fEnable);

    CCupProperties* m_pCup; // not owned
    CStr m_sCurrentFile;
    CFileSelectComboField* m_pCombo = nullptr; // the host's fields
    CVXButtonField* m_pEditButton = nullptr;
};

class CCupPropertiesModalEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 23019,
        eName = 304,
        eMass = 306,
        eDensity = 308
    };
    enum : unsigned int
    {
        eMaxName = 41
    };

    // Takes a snapshot of the cup to fall back on; the fields write into it as they change.
    CCupPropertiesModalEditor(CWnd* pOwner, CCupProperties* pCup);
    ~CCupPropertiesModalEditor() override;

    bool BindFields() override;
    // Puts the cup back as it was when the dialog opened.
    bool OnCancelQuery() override;
    void OnDestroyHook() override;

private:
    void DropSnapshot();

    CCupProperties* m_pCup; // not owned
    bool m_fSnapshot = false;
};
