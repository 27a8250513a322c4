// The sample information forms: SmpInfoEditorBase, the form of identification texts,
// comments, method and mass of any sample information; the sample editor of this
// instrument on it (template 23000) and the default-sample and method editor (23016, 23017)
// on the identifier editor. Both instrument editors add the typed or weighed mass (1111),
// the user parameters, the import of a sample file (1200), the log comment (501), the cup
// and the material and geometry pages, and listen to the balance.
//
// The editors are pages of the document's editing frame and go with it (made with new);
// they own neither the document nor its records.
#pragma once

#include "commbalance.h"
#include "editor.h"
#include "instrumentquantities.h"
#include "sampleideditor.h"

#include <cstdint>

class CContainer;
class CMassFieldsSubEditor;
class CMethodCombo;
class CSampleBase;
class CSampleInformationBase;
class CVXButtonField;
template <class T> class CVXNumericEditField;

// The document's status through the hub, as any editor of the file asks it; false when
// nobody answered.
bool QueryDocumentStatus(CVXIEditor& editor, std::uint16_t& uwStatus);
// Asks the document to take the status; false when it refused.
bool RequestDocumentStatus(CVXIEditor& editor, std::uint16_t uwStatus);
// The method combo on 1169 for the information's document (its type and creating program),
// locked by bits 39; null without the control. The editor owns it.
CMethodCombo* AddMethodCombo(CVXIEditor& editor, CSampleInformationBase& info);
bool HasFormControl(CVXBaseView& view, int iId);
// The refresh with the fields' events muted: showing the record again is no choice of the
// user's (a combo filled again would otherwise apply its file once more).
void RefreshFieldsQuietly(CVXBaseView& view, void (*pfnRefresh)(CVXBaseView&));
// Whether the form template exists; a missing one is reported (text 1771).
bool FormTemplateExists(CContainer* pFrame, int iTemplateId);
// The sample file to import from, chosen by the user; tests put their own chooser in.
using TSampleFileChooser = bool (*)(CFileSpec& chosen);
void SetSampleFileChooser(TSampleFileChooser pfn);
bool ChooseSampleFile(CFileSpec& chosen);

class SmpInfoEditorBase : public CVXIEditor
{
public:
    enum : int
    {
        eMethodCombo = 1169,
        eInfoLabel1 = 1000,
        eInfoValue1 = 1012,
        eInfoLabel2 = 1031,
        eInfoValue2 = 1043,
        eInfoLabel3 = 1056,
        eInfoValue3 = 1066,
        eInfoLabel4 = 1224,
        eInfoValue4 = 1222,
        eComments = 1117,
        eHiddenA = 504,
        eHiddenB = 503
    };
    enum : unsigned int
    {
        eMethodLockBits = 39,
        eTextOptions = 0x10020,
        eCommentOptions = 0x10040,
        eTextStatusRefused = 1810,
        eTextStatusQuestion = 1820
    };

    SmpInfoEditorBase(int iTemplateId, CTabPanelContainer* pHost, CSampleInformationBase& info,
                      Hub* pHub, CStr const& sPath);

    void RefreshFields() override;
    // After the record's status flag may have changed: a change is confirmed or undone.
    virtual void OnStatusFlagChanged();
    virtual bool ConfirmStatusFlagChange(std::uint16_t uwFlag);
    virtual void OnMethodChanged();

    // The chosen method applied to the owning document; false and the file error when refused.
    bool ApplyChosenMethod(CFileSpec const& method);
    void RefreshLabels();
    CSampleInformationBase& GetInformation() const { return m_Info; }
    CMethodCombo* GetMethodCombo() const { return m_pMethodCombo; }
    CMassFieldsSubEditor* GetMassFields() const { return m_pMassFields; }

protected:
    // The base form, bound; the derived editor adds its own fields before or after.
    void AddInformationFields();
    void RefreshFrame();

    CSampleInformationBase& m_Info;
    std::uint16_t m_uwStatusFlag;
    CMethodCombo* m_pMethodCombo = nullptr; // the view's field
    // The method the record named before the combo wrote the user's choice into it.
    CStr m_sAppliedMethod;
    CMassFieldsSubEditor* m_pMassFields = nullptr; // the view's sub-editor

private:
    int OnMethodSelected(zEvent* pEvent);
};

namespace NKyn
{
class CSample4170;
class CSampleInfo4170;

// What the two instrument editors share: the own mass value on 1111, the import button,
// the log comment, the cup, the material and geometry buttons and the balance reading. It
// lives in the editor, which owns it; the fields are the editor's.
class CSampleInfo4170Fields
{
public:
    enum : int
    {
        eMassField = 1111,
        eMassCaption = 242,
        eMassUnits = 243,
        eImportButton = 1200,
        eCommentButton = 501,
        eMaterialButton = 221,
        eGeometryButton = 222
    };
    enum : unsigned int
    {
        eImportLockBits = 7
    };

    CSampleInfo4170Fields(CVXIEditor& editor, CSample4170& document, CSampleInfo4170& info);
    CSampleInfo4170Fields(CSampleInfo4170Fields const&) = delete;
    CSampleInfo4170Fields& operator=(CSampleInfo4170Fields const&) = delete;
    ~CSampleInfo4170Fields();

    // With lock bits the import button joins the editor's lock list.
    void AddFields(bool fLockable);
    // The own value and its field again from the record.
    void RefreshMass();
    // Only while 1111 has the focus; true when the reading was taken.
    bool TakeBalanceReading(double dGrams);

    DKynSampleMass& GetMass() { return m_Mass; }
    CVXNumericEditField<double>* GetMassField() const { return m_pMassField; }

private:
    int OnMassCommitted(zEvent* pEvent);
    int OnImportClicked(zEvent* pEvent);
    int OnCommentClicked(zEvent* pEvent);

    CVXIEditor& m_Editor;
    CSample4170& m_Document;
    CSampleInfo4170& m_Info;
    DKynSampleMass m_Mass;
    CVXNumericEditField<double>* m_pMassField = nullptr; // the editor's fields
    CVXButtonField* m_pImportButton = nullptr;
    CVXButtonField* m_pCommentButton = nullptr;
};

class CSampleInfo4170Editor : public SmpInfoEditorBase, public CCommBalanceEvH
{
public:
    enum : int
    {
        eTemplateId = 23000
    };

    CSampleInfo4170Editor(CContainer* pFrame, CSample4170& document);
    ~CSampleInfo4170Editor() override;

    void OnMethodChanged() override;
    // The own mass value follows the record first: the mass fields may have changed it.
    void RefreshFields() override;
    void BalanceValueReceived(double dValue) override { OnBalanceReading(dValue); }
    virtual void OnBalanceReading(double dGrams);

    CSampleInfo4170Fields& GetFields() { return m_Fields; }

private:
    int OnOwnMassCommitted(zEvent* pEvent);

    CSample4170& m_Document;
    CSampleInfo4170& m_Info4170;
    CSampleInfo4170Fields m_Fields;
};

class CDefSampleInfoEditor4170 : public SampleIDEditor, public CCommBalanceEvH
{
public:
    enum : int
    {
        eDefaultSampleTemplate = 23016,
        eMethodTemplate = 23017
    };

    CDefSampleInfoEditor4170(int iTemplateId, CContainer* pFrame, CSample4170& document,
                             NewSampleIDControl& control);
    ~CDefSampleInfoEditor4170() override;

    void RefreshFields() override;
    void BalanceValueReceived(double dValue) override { OnBalanceReading(dValue); }
    virtual void OnBalanceReading(double dGrams);

    CSampleInfo4170Fields& GetFields() { return m_Fields; }

private:
    CSampleInfo4170Fields m_Fields;
};
} // namespace NKyn
