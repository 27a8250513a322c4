/*
 * Keeps, stores and reports one instrument's sample information: the general part, user
 * parameters, cup, material and geometry. Construction clears the parts and then loads what is
 * stored, and the body is read and written part by part in one fixed order, with 0 returned at the
 * first part that fails. The size calculation has to follow the same list of parts. For reports
 * the record fills a single table, whose rows depend on hidden flags, the density and volume
 * choices and an instrument option.
 */
#include "sampleinfo4170.h"
#include "samplepartfile.h"

#include "parametertable.h"
#include "storedform.h"
#include "subsetfile.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
using NKyn::CSampleInfo4170;

// The variable exists for its initializer, which registers the class and its members while static
// objects are set up. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] bool const s_fSampleInfoDescribed =
    NMeta::TClassRegistration<CSampleInfo4170>(NMeta::NameOf(3435))
        .Base<CSampleInformationBase>()
        .Elements(&CSampleInfo4170::m_UserParameters, NMeta::RecordKind<CUserParameter>(),
                  NMeta::NameOf(23956))
        .Pointer(&CSampleInfo4170::m_pCup, NMeta::NameOf(23957))
        .Record(&CSampleInfo4170::m_MaterialProperties, NMeta::NameOf(23958))
        .Record(&CSampleInfo4170::m_Geometry, NMeta::NameOf(23959))
        .Register();
} // namespace

namespace NKyn
{
CSampleInfo4170::CSampleInfo4170(CCoordSubset* pDocument)
    : CSampleInformationBase(pDocument), m_pCup(std::make_unique<CCupProperties>(this))
{
    // The cup must exist by now, as Clear calls into it. Clearing comes before loading so that a
    // document with nothing stored starts from the cleared values.
    CSampleInfo4170::Clear();
    ConnectAndLoadIfStored(*this);
}

CSampleInfo4170::~CSampleInfo4170() = default;

std::int16_t CSampleInfo4170::Reload(CSubsetFile* pFile)
{
    // A zero from the general part is passed on and the cup is left alone; otherwise the cup's
    // result is the result of the whole.
    std::int16_t const iRead = CSampleInformationBase::Reload(pFile);
    return iRead != 0 ? m_pCup->Reload(pFile) : iRead;
}

std::int16_t CSampleInfo4170::WriteSegment(CSubsetFile* pFile)
{
    return CSampleInformationBase::WriteSegment(pFile) != 0 ? m_pCup->WriteSegment(pFile) : 0;
}

void CSampleInfo4170::Clear()
{
    CSampleInformationBase::Clear();
    m_UserParameters.Clear();
    m_pCup->Clear();
    m_MaterialProperties.Clear();
    m_Geometry.Clear();
}

std::uint32_t CSampleInfo4170::GetSize()
{
    // The final 1 is the extension version byte that WriteBody puts out. A part added to the body
    // has to be added here too.
    return CSampleInformationBase::GetSize() + m_UserParameters.GetSize() + m_pCup->GetSize() +
           m_MaterialProperties.GetSize() + m_Geometry.GetSize() + 1;
}

std::int16_t CSampleInfo4170::ReadBody(std::istream& is)
{
    std::uint8_t ubExtension = 0;
    // The order must match WriteBody, as the stream has no marks here to find a part by. A failure
    // leaves the parts read so far in place.
    if (!CSampleInformationBase::ReadBody(is) || !NStored::ReadU8(is, ubExtension) ||
        !m_UserParameters.Read(is))
        return 0;
    // With version 1 the next bytes already belong to the material properties, so the cup is
    // cleared instead of read. With version 2 or higher the cup record is read first.
    if (ubExtension <= 1)
        m_pCup->Clear();
    else if (!m_pCup->Read(is))
        return 0;
    // The stream's state is tested as well, so a part that reports success on a stream gone bad
    // still gives 0.
    return m_MaterialProperties.Read(is) && m_Geometry.Read(is) && is.good() ? 1 : 0;
}

std::int16_t CSampleInfo4170::WriteBody(std::ostream& os)
{
    if (!CSampleInformationBase::WriteBody(os))
        return 0;
    // The cup record is written without condition below, so this byte must be above 1 or ReadBody
    // would take the cup's bytes for material properties.
    NStored::WriteU8(os, eExtensionVersion);
    return m_UserParameters.Write(os) && m_pCup->Write(os) && m_MaterialProperties.Write(os) &&
                   m_Geometry.Write(os)
               ? 1
               : 0;
}

CReportDataItemBase* CSampleInfo4170::AddReportParameters(CReportModel& model,
                                                          CReportTypeData* pReportType,
                                                          CExportOptions* /*pOptions*/,
                                                          CReportDataItemBase* pPrevious)
{
    // The labels follow the export options' labels flag once the options exist.
    return AddInfoTable(model, pReportType, true, pPrevious);
}

CReportDataItemBase* CSampleInfo4170::AddInfoTable(CReportModel& model,
                                                   CReportTypeData* pReportType, bool fShowLabels,
                                                   CReportDataItemBase* pPrevious)
{
    // A table without a report type would die with its writer.
    if (!pReportType)
        return pPrevious;
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fShowLabels, pReportType, &pLast, CStr(1821), 75, 775, model);
    // Shared by both layouts, so that a hidden line is left out of either one.
    auto const identification = [this, &table]
    {
        for (int n = 1; n <= 4; ++n)
            if (!IsInfoFieldHidden(n))
                table.AddRow(GetInfoFieldLabel(n), GetInfoFieldValue(n));
    };
    // The short layout ends here. It gives the status flag as a number, where the labelled table
    // turns it into one of two texts.
    if (!fShowLabels)
    {
        identification();
        table.AddRowById(eTextMassRow, GetMass().GetTextWithUnit(0));
        table.AddIntRow(eTextStatus, m_fStatusFlag);
        return table.GetTable();
    }
    if (!m_sMethod.IsEmpty())
        table.AddRowById(eTextMethod, m_sMethod);
    identification();
    for (CUserParameter const& parameter : m_UserParameters)
    {
        if (parameter.GetHiddenFlag() != 0)
            continue;
        CStr sLabel = parameter.GetName();
        // Ends the label with exactly one added colon where it is missing: "Width" becomes
        // "Width:", "Width:" stays, and an empty name becomes ":". The empty test must come first,
        // or GetAt would be asked for index -1.
        if (sLabel.IsEmpty() || sLabel.GetAt(sLabel.GetLength() - 1) != L':')
            sLabel.Append(L':');
        table.AddNumberRow(sLabel, 3, parameter.GetValue());
    }
    m_Mass.AddReportParameters(table);
    table.AddRowByIds(eTextStatus, m_fStatusFlag != 0 ? eTextStatusSet : eTextStatusClear);
    CSubsetFile* pRoot = GetRootFile();
    // Without a root file this row stays in the table with an empty text, while the next one is
    // dropped when its text is empty.
    table.AddRowById(eTextWrittenBy, pRoot ? pRoot->GetAttribute(0) : CStr());
    if (CStr const sOrigin = pRoot ? pRoot->GetAttribute(8) : CStr(); !sOrigin.IsEmpty())
        table.AddRowById(eTextFirstWrittenBy, sOrigin);
    table.AddRowById(eTextComments, m_sComments);

    CMaterialProperties const& m = m_MaterialProperties;
    table.AddRowById(23151, CStr());
    // Density 1 or density 2 is shown, by the chosen type; densities 3 and 4 follow in either
    // case.
    if (m.m_eDensityType != CMaterialProperties::eDensity1)
        table.AddRowById(23153, m.m_Density2.GetTextWithUnit(0));
    else
        table.AddRowById(23152, m.m_Density1.GetTextWithUnit(0));
    table.AddRowById(23154, m.m_Density3.GetTextWithUnit(0));
    table.AddRowById(23155, m.m_Density4.GetTextWithUnit(0));
    // The geometry rows belong to documents with this option; for others the table ends with the
    // densities.
    if (!IsOptionSet(&GetOptionSet(), g_lInstrumentDocumentOption))
        return table.GetTable();

    CSampleGeometry const& g = m_Geometry;
    auto const row = [&table](unsigned int uiLabel, auto const& value)
    { table.AddRowById(uiLabel, value.GetTextWithUnit(0)); };
    table.AddBlankRow();
    table.AddRowById(23156, CStr());
    table.AddRowByIds(23157, g.m_eComputeVolume != CSampleGeometry::eFromShape ? 23158 : 23159);
    // An entered volume is reported with its area, and the shape's dimensions are left out because
    // they play no part in it. Otherwise the shape is named and its own rows follow: a cylinder
    // gives text 23164, then diameter, length and skins.
    if (g.m_eComputeVolume == CSampleGeometry::eEntered)
    {
        row(23160, g.m_Volume);
        row(23161, g.m_Area);
    }
    else
    {
        table.AddRowByIds(23162, g.m_eShape == CSampleGeometry::eCube       ? 23163
                                 : g.m_eShape == CSampleGeometry::eCylinder ? 23164
                                                                            : 23165);
        if (g.m_eShape == CSampleGeometry::eCube)
        {
            row(23166, g.m_CubeSide);
            row(23167, g.m_CubeSkins);
        }
        else if (g.m_eShape == CSampleGeometry::eCylinder)
        {
            row(23168, g.m_CylinderDiameter);
            row(23169, g.m_CylinderLength);
            row(23167, g.m_CylinderSkins);
        }
        else if (g.m_eShape == CSampleGeometry::eBlock)
        {
            row(23170, g.m_BoxDim1);
            row(23173, g.m_BoxSkins1);
            row(23171, g.m_BoxDim2);
            row(23174, g.m_BoxSkins2);
            row(23172, g.m_BoxDim3);
            row(23175, g.m_BoxSkins3);
        }
    }
    table.AddBlankRow();
    if (g.m_eMeasureBy == CSampleGeometry::eMeasureLength1)
        row(23177, g.m_MeasuredLength1);
    else
        row(23176, g.m_MeasuredLength0);
    table.AddBlankRow();
    table.AddRowById(23178, CStr());
    return table.GetTable();
}

void CSampleInfo4170::SetSampleMass(DKynSampleMass const& mass)
{
    // The two mass types are distinct, so the bare number is carried over and the rest of m_Mass
    // is left alone.
    m_Mass.m_SampleMass = DSampleMass(mass.GetValue());
}
} // namespace NKyn
