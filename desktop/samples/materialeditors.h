// The material-properties and geometry pages of a sample's information and the two buttons
// of the sample forms that open them. A button shows the page when the editing frame has it
// already, else it opens the page as a sub-frame of the frame for the sample information.
// The pages are editors of the records (made with new, going with their windows); the
// buttons' sub-editors belong to the host form.
#pragma once

#include "baseview.h"
#include "editor.h"

class CContainer;
class CVXButtonField;
class CVXRadioField;

namespace NKyn
{
class CMaterialProperties;
class CSampleGeometry;
class CSampleInfo4170;

class CMaterialPropertiesEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 23020
    };

    // The page on the record, its fields bound; it takes an undo snapshot first.
    CMaterialPropertiesEditor(CTabPanelContainer* pHost, CMaterialProperties& record);

    CVXRadioField* GetTypeField() const { return m_pType; }

private:
    CMaterialProperties& m_Record;
    CVXRadioField* m_pType = nullptr; // the view's field
};

class CSampleGeometryEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 23022
    };

    CSampleGeometryEditor(CTabPanelContainer* pHost, CSampleGeometry& record);

private:
    CSampleGeometry& m_Record;
};

// The button of one page on a host form.
class CNovicePageSubEditor : public CSubEditor
{
public:
    CNovicePageSubEditor(Editor* pOwner, CSampleInfo4170& info, int iButtonId, int iTemplateId);
    ~CNovicePageSubEditor() override;

    CVXButtonField* GetButton() const { return m_pButton; }
    // Shows the page, or opens it; false without an editing frame.
    bool OpenPage();

protected:
    virtual void CreatePage(CTabPanelContainer* pHost) = 0;

    Editor* m_pEditor;
    CSampleInfo4170& m_Info;

private:
    int OnClicked(zEvent* pEvent);

    int m_iTemplateId;
    CVXButtonField* m_pButton = nullptr; // the host's field
};

class CNoviceMatParamSubEditor : public CNovicePageSubEditor
{
public:
    enum : int
    {
        eButtonId = 221
    };
    CNoviceMatParamSubEditor(Editor* pOwner, CSampleInfo4170& info);

protected:
    void CreatePage(CTabPanelContainer* pHost) override;
};

class CNoviceSampleGeomSubEditor : public CNovicePageSubEditor
{
public:
    enum : int
    {
        eButtonId = 222
    };
    CNoviceSampleGeomSubEditor(Editor* pOwner, CSampleInfo4170& info);

protected:
    void CreatePage(CTabPanelContainer* pHost) override;
};
} // namespace NKyn
