// The editor of a sample's identification and of its identifier control: the sequence field,
// in which the user types an identifier whose digits become the sequence and whose other
// characters the template, the file-name template field, which needs the "$" that stands for
// the identifier, and the editor that places them with the information texts. It is the base
// of the default-sample and method information editors. The view owns the fields; the editor
// owns neither the control nor the information record.
#pragma once

#include "editfield.h"
#include "editor.h"
#include "sampleidcontrol.h"

class CTabPanelContainer;
class CSampleInformationBase;

class CSampleSeqEditField : public CVXTextEditField
{
public:
    enum : unsigned int
    {
        eOptions = 0x10400 // empty allowed; letters, digits, blanks and the file-name marks
    };

    CSampleSeqEditField(int iControlId, NewSampleIDControl& control);

    // A valid text becomes the control's template and, for its own file, its sequence.
    bool Commit() override;
    // At least three digits (error 2, text 1811, else).
    int Validate() override;
    // The identifier the control builds now.
    void Refresh() override;
    void SetErrorText(int iErrorCode) override;

private:
    NewSampleIDControl& m_Control;
};

class CFileNameTemplateEditField : public CVXTextEditField
{
public:
    CFileNameTemplateEditField(int iControlId, NewSampleIDControl& control);

    // A "$" is required (error 7, text 1813).
    int Validate() override;
    void SetErrorText(int iErrorCode) override;
};

class SampleIDEditor : public CVXIEditor
{
public:
    enum : int
    {
        eSequence = 1164,
        eFileNameTemplate = 1165,
        eHideInfo2 = 1166,
        eHideInfo3 = 1167,
        eHideInfo4 = 1168,
        eUseFolder = 2400,
        eFolder = 2401,
        eAutoNumber = 2403,
        eInfoLabel1 = 1000,
        eInfoValue1 = 1012,
        eInfoLabel2 = 1031,
        eInfoValue2 = 1043,
        eInfoLabel3 = 1056,
        eInfoValue3 = 1066,
        eInfoLabel4 = 1224,
        eInfoValue4 = 1222,
        eComments = 1117
    };

    // The fields of the form's template that it has; the deriving editor binds them.
    SampleIDEditor(int iTemplateId, CTabPanelContainer* pHost, NewSampleIDControl& control,
                   CSampleInformationBase& info);
    ~SampleIDEditor() override;

    NewSampleIDControl& GetIdControl() const { return m_Control; }
    CSampleInformationBase& GetInformation() const { return m_Info; }
    CSampleSeqEditField* GetSequenceField() const { return m_pSequenceField; }

protected:
    NewSampleIDControl& m_Control;
    CSampleInformationBase& m_Info;
    CSampleSeqEditField* m_pSequenceField = nullptr; // the view's field
};
