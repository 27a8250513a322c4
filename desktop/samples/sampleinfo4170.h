// The sample information of this instrument (type 1402): the general part with the three
// user parameters, the sample cup, the material's densities and the sample geometry. The
// sample, method and default-sample documents hold it; it owns its cup, a child part whose
// record is stored twice: inside this body and as the cup's own segment.
//
// Stored body (after the version byte, 19): the general body, u8 extension version 2, the
// user-parameter list, the cup record, the material properties and the geometry, each in
// its own stored form. Extension version 1 has no cup record.
#pragma once

#include "cupproperties.h"
#include "materialproperties.h"
#include "samplegeometry.h"
#include "sampleinformation.h"
#include "userparameter.h"

#include <memory>

class CContainer;
class CSubEditor;
class CVXBaseView;
class NewSampleIDControl;

namespace NKyn
{
class CSample4170;

class CSampleInfo4170 : public CSampleInformationBase
{
public:
    enum : std::uint16_t
    {
        eType = 1402
    };
    enum : std::uint8_t
    {
        eExtensionVersion = 2
    };
    enum : unsigned int
    {
        eTextMassRow = 3091 // the mass of a table without labels
    };

    explicit CSampleInfo4170(CCoordSubset* pDocument);
    ~CSampleInfo4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    // The cup part follows only when the information itself was read or written.
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The information's one table after the previous item; nothing without a report type.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // The table with its labels shown or hidden (a hidden-label table holds only the
    // identification, the sample mass and the status flag).
    CReportDataItemBase* AddInfoTable(CReportModel& model, CReportTypeData* pReportType,
                                      bool fShowLabels, CReportDataItemBase* pPrevious);

    // The information's editor pages in the frame (templates 23000, 23016, 23017); false
    // when the template is missing or a reference is null.
    bool CreateSampleEditor(CContainer* pFrame, CSample4170* pSample);
    bool CreateDefaultSampleEditor(CContainer* pFrame, CSample4170* pDocument,
                                   NewSampleIDControl* pControl);
    bool CreateMethodEditor(CContainer* pFrame, CSample4170* pDocument,
                            NewSampleIDControl* pControl);
    // The basic editor's identification (1012) and labels; the view owns it and its fields.
    CSubEditor* CreateBasicSubEditor(CVXBaseView* pView);

    CCupProperties& GetCup() { return *m_pCup; }
    // Taken as given, not held to the sample-mass limits (a balance reading).
    void SetSampleMass(DKynSampleMass const& mass);

    CUserParameterList m_UserParameters;
    std::unique_ptr<CCupProperties> m_pCup;
    CMaterialProperties m_MaterialProperties;
    CSampleGeometry m_Geometry;
};
} // namespace NKyn
