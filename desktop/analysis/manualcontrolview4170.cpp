/*
 * Shows the valves, pressure, temperature and cell data of one instrument as a schematic, and
 * passes valve operations back to it. The constructor makes prototypes, Build lays out the grid
 * from them, and the control getters then look for the placed clone, which a layout may lack.
 * Incoming readings change a clone and queue its repaint without flushing; unit selection changes
 * flush at once. The valves hold the instrument weakly, so the view does not keep it alive.
 */
#include "manualcontrolview4170.h"

#include "dialogfont.h"
#include "instconfig4170.h"
#include "instrumentquantities.h"
#include "units.h"

namespace
{
STextMetrics const& ManualMetrics()
{
    return GetDpiTextMetrics(GetScreenDpi());
}

// The clone with index 1 of a prototype, or null when the layout has none.
template <class T> T* Placed(T* pProto)
{
    if (!pProto)
        return nullptr;
    CMCControl* p = pProto->FindIndexed(1);
    // Getting the prototype itself back means that no clone was placed. Null is returned then, so
    // callers never change a control that is not on the schematic.
    return p == pProto ? nullptr : dynamic_cast<T*>(p);
}
} // namespace

CMCCtrlValve41::CMCCtrlValve41(std::weak_ptr<CInstrument> pInstrument, int iValve, bool fVertical,
                               char cKey)
    : CMCCtrlValve(fVertical, false, cKey), m_pInstrument(std::move(pInstrument)), m_iValve(iValve)
{
}

void CMCCtrlValve41::Open()
{
    // Does nothing once the instrument is gone. The picture is not changed here; it follows when
    // OnValve reports the new state.
    if (std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock())
        pUnit->OpenValve(m_iValve);
}

void CMCCtrlValve41::Close()
{
    if (std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock())
        pUnit->CloseValve(m_iValve);
}

CMCControl* CMCCtrlValve41::Clone(SPoint pt, char cSuffix) const
{
    // The clone gets the same instrument and valve number, so it operates the same valve;
    // CopyToClone fills in what the constructor does not take.
    auto* p = new CMCCtrlValve41(m_pInstrument, m_iValve, m_fVertical, GetKey());
    CopyToClone(*p, pt, cSuffix);
    return p;
}

void CMCCtrlValve41::Draw(IDeviceContext& dc)
{
    CMCCtrlBitmap::Draw(dc);
    // Only valves 0 to 3 have a name; others show just the bitmap. The name strings have
    // consecutive ids, so valve 2 uses eFirstNameText + 2.
    if (m_iValve < 0 || m_iValve > 3)
        return;
    std::wstring const sName = CStr(eFirstNameText + static_cast<unsigned int>(m_iValve)).Text();
    dc.SelectFont(ManualControlFont());
    dc.SetBkMode(eBkTransparent);
    dc.SetTextColor(0);
    int const cxText = dc.TextWidth(sName);
    // The name is centred under the valve: at x = 100, 20 wide, with a text of 30, it starts at
    // 100 + 10 - 15 = 95. Valve 3 has it on the left instead, starting at 100 - 30 - 3 = 67.
    int x = m_ptPos.m_x + m_size.m_cx / 2 - cxText / 2;
    int y = m_ptPos.m_y + m_size.m_cy;
    if (m_iValve == 3)
    {
        x = m_ptPos.m_x - cxText - 3;
        y = m_ptPos.m_y + 3;
    }
    dc.DrawText(SRect{x, y, x + cxText, y + dc.LineHeight()}, sName,
                eDtLeft | eDtSingleLine | eDtNoPrefix);
}

// ---------------------------------------------------------------------------------------

CManualControlView4170::CManualControlView4170(CVXViewFrame* pFrame, SRect const& rect,
                                               std::shared_ptr<CInstConfig4170> pConfig,
                                               std::weak_ptr<CInstrument> pUnit)
    : CManualControlViewGraph(pFrame, rect), CInstConfigNotify(pConfig),
      m_Protos(MakeSchematicPrototypes(
          [&pUnit](int iValve, bool fVertical, char cKey)
          { return std::make_unique<CMCCtrlValve41>(pUnit, iValve, fVertical, cKey); })),
      m_pConfig4170(std::move(pConfig)),
      m_eLayout(m_pConfig4170 ? ChooseGrid(m_pConfig4170->HasOptionBit1(),
                                           m_pConfig4170->IsLargeCellOrHighPressure())
                              : EManualLayout::eA)
{
    // Has to come first: the calls below select control 0 and write texts into placed clones,
    // which do not exist before the grid is built.
    Build(CManualControlGraph::PrepareGrid(ManualControlGrid(m_eLayout)), m_Protos.Pointers());
    OnUnitStateChanged(m_pConfig4170 ? m_pConfig4170->GetUnitState() : 0);
    // The pointer can be moved away now, since the prototype valves took their copies during
    // initialisation.
    CManualSnk::SetInstrument(std::move(pUnit));
    UpdateMaxPressureText();
    UpdateCellVolumeText();
    // Shown with the first paint, not left for the unit's next record.
    FlushPendingRepaints();
}

CManualControlView4170::~CManualControlView4170() = default;

CMCCtrlValve41* CManualControlView4170::GetValveControl(int iValve) const
{
    // Guards the array index. The cast relies on the factory in the constructor, which makes each
    // valve a CMCCtrlValve41.
    if (iValve < 0 || iValve > 3)
        return nullptr;
    return Placed(static_cast<CMCCtrlValve41*>(m_Protos.m_apValves[iValve]));
}

CMCCtrlBorderText* CManualControlView4170::GetPressureControl() const
{
    return Placed(m_Protos.m_pPressure);
}

CMCCtrlBorderText* CManualControlView4170::GetTemperatureControl() const
{
    return Placed(m_Protos.m_pTemperature);
}

CMCCtrlText* CManualControlView4170::GetMaxPressureControl() const
{
    return Placed(m_Protos.m_pMaxPressure);
}

CMCCtrlText* CManualControlView4170::GetCellVolumeControl() const
{
    return Placed(m_Protos.m_pCellVolume);
}

void CManualControlView4170::OnValve(int iValve, bool fOpen)
{
    if (CMCCtrlValve41* p = GetValveControl(iValve))
    {
        p->SetState(fOpen ? 1 : 0);
        AddPendingRepaint(p);
    }
}

void CManualControlView4170::OnTemperature(float f)
{
    // The formatted text is compared, not the number, so a change too small to show causes no
    // repaint.
    if (CMCCtrlBorderText* p = GetTemperatureControl();
        p && p->SetTextIfChanged(DKynTemperature(static_cast<double>(f)).GetTextWithUnit(0)))
        AddPendingRepaint(p);
}

void CManualControlView4170::OnPressure(float f)
{
    if (CMCCtrlBorderText* p = GetPressureControl();
        p && p->SetTextIfChanged(DKynFillPressure(static_cast<double>(f)).GetTextWithUnit(0)))
        AddPendingRepaint(p);
}

void CManualControlView4170::OnUnitStateChanged(int nState)
{
    bool const fManual = nState != 0;
    // Activation selects the first usable control in tab order, then control 0 replaces it if it
    // can be selected. On state 0 the -1 selects nothing new: the index stays, but the inactive
    // view shows no focus look.
    SetActive(fManual);
    SetInteractive(fManual);
    SelectIfSelectable(fManual ? 0 : -1);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CManualControlView4170::UnitSelectionChanged(int iKind, std::int16_t)
{
    // A new gauge pressure unit has the readings sent again. The maximum pressure text is rebuilt
    // for any kind of unit.
    if (iKind == GaugePressure.GetIndex())
        CManualSnk::Refresh();
    UpdateMaxPressureText();
    // Not a manual record: what changed is shown now.
    FlushPendingRepaints();
}

void CManualControlView4170::UpdateMaxPressureText()
{
    CMCCtrlText* p = GetMaxPressureControl();
    if (!p || !m_pConfig4170)
        return;
    p->SetText(CStr(FormatFromStringId(eMaxPressureText) %
                    DKynFillPressure(m_pConfig4170->GetMaxPressure()).GetTextWithUnit(0).Text()));
    // Only queued; the constructor and UnitSelectionChanged flush after calling this.
    AddPendingRepaint(p);
}

void CManualControlView4170::UpdateCellVolumeText()
{
    CMCCtrlText* p = GetCellVolumeControl();
    if (!p || !m_pConfig4170)
        return;
    auto const v = static_cast<double>(m_pConfig4170->GetNominalCellVolume());
    // Below 1000 the volume is a whole number with the unit's label; from 1000 it is divided by
    // 1000 and shown in litres, so 1200 gives "1.2 L".
    if (v < 1000)
        p->SetText(CStr(boost::wformat(L"%.0f %s") % v % g_fmtKynCellVolume.GetUnitLabel().Text()));
    else
        p->SetText(CStr(boost::wformat(L"%.1f L") % (v / 1000)));
    AddPendingRepaint(p);
}

int CManualControlView4170::GetManualControlWindowWidth()
{
    // Measured in average characters of the font for the screen's DPI, so the window grows with
    // the text: 7 pixels each give 595.
    return 85 * ManualMetrics().m_iAveCharWidth;
}

int CManualControlView4170::GetManualControlWindowHeight()
{
    // Room for 27 text lines with their leading: a height of 16 and a leading of 1 give 27 * 17 =
    // 459.
    return 27 * (ManualMetrics().m_iHeight + ManualMetrics().m_iExternalLeading);
}
