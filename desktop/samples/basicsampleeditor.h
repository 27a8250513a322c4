// The basic editors: the one form per document kind on which an operator prepares a sample
// for an analysis (identification, method, mass, cup, material and geometry, conditions,
// the reports to print, and for methods and default samples the identifier settings). Each
// is a page of the document's editing frame, made with new and going with it, and listens
// to the balance while it lives. They own neither the document nor its parts.
#pragma once

#include "commbalance.h"
#include "editor.h"
#include "instrumentquantities.h"

class CContainer;
class CMethodCombo;
class CVXCheckListBoxField;
class CVXButtonField;
template <class T> class CVXNumericEditField;

namespace NKyn
{
class CSample4170;
class CSampleInfo4170;

class CBasicSampleEditor : public CVXIEditor, public CCommBalanceEvH
{
public:
    enum : int
    {
        eSampleTemplate = 23013,
        eDefaultSampleTemplate = 23014,
        eMethodTemplate = 23015,
        eLabel1 = 1000,
        eMethodCombo = 1169,
        eMassField = 1111,
        eMassCaption = 242,
        eMassUnits = 243,
        eCommentButton = 501,
        eReportCaption = 201,
        eReportList = 1221,
        eReportsSubEditor = 1216,
        eGeometryButton = 222,
        eImportButton = 1200
    };
    enum : unsigned int
    {
        eMethodLockBits = 39,
        eImportLockBits = 7
    };

    CBasicSampleEditor(int iTemplateId, CContainer* pFrame, CSample4170& document);
    ~CBasicSampleEditor() override;

    // The own mass value follows the record; the fields' events are muted meanwhile.
    void RefreshFields() override;
    void BalanceValueReceived(double dValue) override { OnBalanceReading(dValue); }
    virtual void OnBalanceReading(double dGrams);

    DKynSampleMass& GetMass() { return m_Mass; }
    CMethodCombo* GetMethodCombo() const { return m_pMethodCombo; }
    CVXCheckListBoxField* GetReportList() const { return m_pReportList; }

protected:
    CSample4170& m_Document;
    CSampleInfo4170& m_Info;

private:
    int OnMethodSelected(zEvent* pEvent);
    int OnMassCommitted(zEvent* pEvent);
    int OnCommentClicked(zEvent* pEvent);
    int OnReportChecked(zEvent* pEvent);
    int OnLoadSampleFile(zEvent* pEvent);
    void FillReportList();
    void RefreshFrame();

    DKynSampleMass m_Mass;
    // The method the record named before the combo wrote the user's choice into it.
    CStr m_sAppliedMethod;
    // The view's fields; null where the form has no control.
    CMethodCombo* m_pMethodCombo = nullptr;
    CVXNumericEditField<double>* m_pMassField = nullptr;
    CVXCheckListBoxField* m_pReportList = nullptr;
};

class CBasicMethodEditor : public CBasicSampleEditor
{
public:
    CBasicMethodEditor(CContainer* pFrame, CSample4170& document);
};

class CBasicDefaultMethodEditor : public CBasicSampleEditor
{
public:
    enum : int
    {
        eSequenceField = 1164,
        eFileNameTemplateField = 1165
    };
    CBasicDefaultMethodEditor(CContainer* pFrame, CSample4170& document);
};
} // namespace NKyn
