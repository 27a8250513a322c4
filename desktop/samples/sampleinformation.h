// CSampleInformationBase: the sample information part of every sample document: four
// labelled identification texts (the first is the sample's title), the comments, the name
// of the method the sample was made from, the user's status flag and the mass record. Each
// instrument derives its own part with its type code and further fields; the document that
// holds it owns it, takes the title and the method for its file's attributes 4 and 9 and
// replaces the "$" of fields 1 to 3 by a new sample's identifier.
//
// Stored image, version 19 (little-endian; "text" is the CStr stored form):
//
//   u8  version 19        u16 status flag       4 texts: values 1-4
//   3 x u16: hide flags of fields 2-4            4 texts: labels 1-4
//   text comments          CSampleMass (37 bytes) u16 item 3444
//   text short text        text method
//
// Every older version back to 1 is read (sampleinformation.cpp has the differences); the
// fields an older version lacks keep their values.
#pragma once

#include "coordsubset.h"
#include "cstr.h"
#include "samplemass.h"

#include <cstdint>

class CSubEditor;
class CVXBaseView;

class CSampleInformationBase : public CCoordSubset
{
public:
    enum : std::uint8_t
    {
        eVersion = 19
    };
    enum : unsigned int
    {
        eTextLabel1 = 1678, // labels 1-4: 1678-1681
        eTextDefaultMethod = 1833,
        eTextMethod = 3090,
        eTextStatus = 1824,
        eTextStatusClear = 1825,
        eTextStatusSet = 1828,
        eTextComments = 1829,
        eTextWrittenBy = 1831,
        eTextFirstWrittenBy = 1832
    };

    explicit CSampleInformationBase(CCoordSubset* pParent);
    ~CSampleInformationBase() override;

    CStr const& GetTitle() override { return m_sInfoValue1; }
    void SetTitle(CStr const& sText) override { m_sInfoValue1 = sText; }

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return eVersion; }
    // One parameter table: the method, the shown fields, the mass, the status, the
    // programs that wrote the file and the comments. Nothing without a report type.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // The same table with its labels shown or hidden.
    CReportDataItemBase* AddParameterTable(CReportModel& model, CReportTypeData* pReportType,
                                           bool fShowLabels, CReportDataItemBase* pPrevious);

    // Fields 1-4; any other number gives the empty text.
    CStr const& GetInfoFieldValue(int n) const;
    CStr const& GetInfoFieldLabel(int n) const;
    // Field 1 never is, a field number outside 1-4 always is.
    bool IsInfoFieldHidden(int n) const;
    // Fields 1-3 only.
    void SetInfoFieldValue(int n, CStr const& sText);
    // Every "$" of field n (1-3) becomes the identifier; 0, or nonzero for another n.
    int ReplaceIdPlaceholder(int n, CStr const& sIdentifier);
    DSampleMass const& GetMass() const { return m_Mass.m_SampleMass; }
    // Labels 1 (1000) and 2 (1031, when the form has it): an edit control edits the label,
    // a static one shows it. The view owns the fields; they join the sub-editor too.
    void AddInfoLabelFields(CVXBaseView* pView, CSubEditor* pSubEditor);

    std::uint16_t m_nItem3444 = 0; // kept and stored, never interpreted
    std::uint16_t m_fStatusFlag = 0;
    std::uint16_t m_fHideInfo2 = 0;
    std::uint16_t m_fHideInfo3 = 0;
    std::uint16_t m_fHideInfo4 = 1;
    CStr m_sInfoValue1;
    CStr m_sInfoValue2;
    CStr m_sInfoValue3;
    CStr m_sInfoValue4;
    CStr m_sInfoLabel1;
    CStr m_sInfoLabel2;
    CStr m_sInfoLabel3;
    CStr m_sInfoLabel4;
    CStr m_sComments;
    CStr m_sShortText; // kept and stored, neither shown nor described
    CStr m_sMethod;
    CSampleMass m_Mass;

private:
    std::int16_t ReadWideForm(std::istream& is, std::uint8_t ubVersion);
    std::int16_t ReadNarrowForm(std::istream& is, std::uint8_t ubVersion);
};
