/*
 * Builds two editor pages over a sample's records and the buttons that open them. The page
 * constructors take an undo snapshot, add the fields, link them to the radio choices that enable
 * them, and bind last. A click runs OnClicked and OpenPage, which shows the page if the frame has
 * it, or else adds a sub-frame and lets CreatePage of the derived class fill it. The editors hold
 * their record by reference, so it must outlive them.
 */
#include "materialeditors.h"

#include "buttonfield.h"
#include "container.h"
#include "materialproperties.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "samplegeometry.h"
#include "sampleinfo4170.h"

namespace NKyn
{
namespace
{
template <class T>
CVXNumericEditField<T>* AddNumber(CVXBaseView& view, int iId, TFormattedNumeric<T>& value,
                                  int iCaption = 0, int iUnits = 0)
{
    auto* pField = new CVXNumericEditField<T>(iId, value, static_cast<unsigned>(iCaption),
                                              static_cast<unsigned>(iUnits));
    view.AddField(pField);
    return pField;
}
} // namespace

CMaterialPropertiesEditor::CMaterialPropertiesEditor(CTabPanelContainer* pHost,
                                                     CMaterialProperties& record)
    : CVXIEditor(eTemplateId, pHost, &record, nullptr, CStr()), m_Record(record)
{
    SaveUndo();
    m_pType = new CVXRadioField(228, 229, &m_Record.m_eDensityType);
    AddField(m_pType);
    // Radio 228 enables field 230 and radio 229 enables field 232, so the two densities are open
    // for typing one at a time.
    m_pType->EnableWhenSelected(AddNumber<double>(*this, 230, m_Record.m_Density1, 231), 228);
    m_pType->EnableWhenSelected(AddNumber<double>(*this, 232, m_Record.m_Density2, 233), 229);
    // These two densities are tied to neither radio choice.
    AddNumber<double>(*this, 234, m_Record.m_Density3);
    AddNumber<double>(*this, 235, m_Record.m_Density4);
    BindFields();
}

CSampleGeometryEditor::CSampleGeometryEditor(CTabPanelContainer* pHost, CSampleGeometry& record)
    : CVXIEditor(eTemplateId, pHost, &record, nullptr, CStr()), m_Record(record)
{
    SaveUndo();
    auto* pCompute = new CVXRadioField(235, 236, &m_Record.m_eComputeVolume);
    AddField(pCompute);
    pCompute->EnableWhenSelected(AddNumber<double>(*this, 243, m_Record.m_Volume, 242, 244), 236);
    pCompute->EnableWhenSelected(AddNumber<double>(*this, 246, m_Record.m_Area, 245, 247), 236);
    auto* pShape = new CVXRadioField(237, 239, &m_Record.m_eShape);
    AddField(pShape);
    // The shape radio is itself a dependent of 235, so the choices nest: 235 opens the shape, and
    // the shape opens its own fields. Choice 236 opens the volume and area instead.
    pCompute->EnableWhenSelected(pShape, 235);
    struct SShapeField
    {
        int m_iId, m_iCaption, m_iUnits, m_iShape;
        DKynLength* m_pLength;
        TFormattedNumeric<unsigned short>* m_pCount;
    };
    // Each row fills exactly one of the two pointers, which decides the field's type below. The
    // row of 252 has no length, so it becomes a whole-number field with caption 251 and no units
    // id, enabled under shape 237. A new row must keep to this, since the count is dereferenced
    // whenever the length is null.
    SShapeField const fields[] = {
        {249, 248, 250, 237, &m_Record.m_CubeSide, nullptr},
        {252, 251, 0, 237, nullptr, &m_Record.m_CubeSkins},
        {254, 253, 255, 238, &m_Record.m_CylinderDiameter, nullptr},
        {257, 256, 258, 238, &m_Record.m_CylinderLength, nullptr},
        {260, 259, 0, 238, nullptr, &m_Record.m_CylinderSkins},
        {262, 261, 263, 239, &m_Record.m_BoxDim1, nullptr},
        {265, 264, 266, 239, &m_Record.m_BoxDim2, nullptr},
        {268, 267, 269, 239, &m_Record.m_BoxDim3, nullptr},
        {271, 270, 0, 239, nullptr, &m_Record.m_BoxSkins1},
        {273, 272, 0, 239, nullptr, &m_Record.m_BoxSkins2},
        {275, 274, 0, 239, nullptr, &m_Record.m_BoxSkins3},
    };
    for (SShapeField const& f : fields)
    {
        CVXField* pField =
            f.m_pLength ? static_cast<CVXField*>(AddNumber<double>(*this, f.m_iId, *f.m_pLength,
                                                                   f.m_iCaption, f.m_iUnits))
                        : static_cast<CVXField*>(
                              AddNumber<unsigned short>(*this, f.m_iId, *f.m_pCount, f.m_iCaption));
        pShape->EnableWhenSelected(pField, f.m_iShape);
    }
    pCompute->EnableWhenSelected(AddNumber<unsigned short>(*this, 277, m_Record.m_Pieces, 276),
                                 235);
    // This group stands apart from the volume choice: neither 235 nor 236 enables it.
    auto* pMeasure = new CVXRadioField(240, 241, &m_Record.m_eMeasureBy);
    AddField(pMeasure);
    pMeasure->EnableWhenSelected(AddNumber<double>(*this, 279, m_Record.m_MeasuredLength0, 0, 280),
                                 240);
    pMeasure->EnableWhenSelected(AddNumber<double>(*this, 282, m_Record.m_MeasuredLength1, 0, 283),
                                 241);
    BindFields();
}

CNovicePageSubEditor::CNovicePageSubEditor(Editor* pOwner, CSampleInfo4170& info, int iButtonId,
                                           int iTemplateId)
    : CSubEditor(pOwner), m_pEditor(pOwner), m_Info(info), m_iTemplateId(iTemplateId)
{
    m_pButton = new CVXButtonField(iButtonId);
    pOwner->AddField(m_pButton);
    AddField(m_pButton);
    m_pButton->AddHandler(this, &CNovicePageSubEditor::OnClicked, eEventClick, 0);
    pOwner->AddSubEditor(this);
}

CNovicePageSubEditor::~CNovicePageSubEditor()
{
    // The button belongs to the host and can outlive this object, so the handler that points here
    // has to go first.
    if (m_pButton)
        m_pButton->RemoveOwnerHandlers(this, eEventClick);
}

int CNovicePageSubEditor::OnClicked(zEvent*)
{
    OpenPage();
    return 1;
}

bool CNovicePageSubEditor::OpenPage()
{
    // Only a container can hold sub-frames; with any other host there is nowhere to open the page.
    auto* pFrame = dynamic_cast<CContainer*>(m_pEditor->GetHost());
    if (!pFrame)
        return false;
    // The lookup by template id keeps a second click from adding another page of the same kind.
    int iPage = pFrame->FindSubFrame(m_iTemplateId);
    if (iPage >= 0)
    {
        pFrame->ShowSubFrame(iPage, 1);
        return true;
    }
    iPage = pFrame->AddSubFrame(pFrame->GetEditorKey(m_pEditor), &m_Info);
    CContainer* pPage = pFrame->GetSubFrame(iPage);
    if (!pPage)
        return false;
    // The sub-frame has to exist before the page, which is created on it, and is activated only
    // once the page is there.
    CreatePage(pPage);
    pFrame->ActivateSubFrame(iPage);
    return true;
}

CNoviceMatParamSubEditor::CNoviceMatParamSubEditor(Editor* pOwner, CSampleInfo4170& info)
    : CNovicePageSubEditor(pOwner, info, eButtonId, CMaterialPropertiesEditor::eTemplateId)
{
}

void CNoviceMatParamSubEditor::CreatePage(CTabPanelContainer* pHost)
{
    new CMaterialPropertiesEditor(pHost, m_Info.m_MaterialProperties);
}

CNoviceSampleGeomSubEditor::CNoviceSampleGeomSubEditor(Editor* pOwner, CSampleInfo4170& info)
    : CNovicePageSubEditor(pOwner, info, eButtonId, CSampleGeometryEditor::eTemplateId)
{
}

void CNoviceSampleGeomSubEditor::CreatePage(CTabPanelContainer* pHost)
{
    new CSampleGeometryEditor(pHost, m_Info.m_Geometry);
}
} // namespace NKyn
