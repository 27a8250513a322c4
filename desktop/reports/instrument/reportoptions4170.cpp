/*
 * Holds the report choices of a sample (texts, logo, report list, overlay files) as a file part,
 * and produces from them finished reports, parameter tables and interactive pages. Construction
 * sets defaults first and loads afterwards. For a report, each selected list entry supplies
 * sections; a header filler writes the sample's data into each section's header before the entry
 * builds the body. Samples with a non-standard analysis use a foam list instead of the stored one.
 * The selection dialog edits the list in place and relies on an undo state that it opens and
 * closes itself.
 */
#include "reportoptions4170.h"

#include "accountinfo.h"
#include "analcond4170.h"
#include "baseapp.h"
#include "collecteddata4170.h"
#include "container.h"
#include "datetime.h"
#include "editorsupport.h"
#include "filemanager.h"
#include "foamgeometry.h"
#include "formtemplate.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "programpath.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reportoptseditor.h"
#include "reportstream.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "samplepartfile.h"
#include "subsetfile.h"
#include "typeregistration.h"
#include "winmenu.h"

#include <istream>
#include <ostream>

using NReportStream::ReadF64;
using NReportStream::ReadU16;
using NReportStream::WriteF64;
using NReportStream::WriteU16;

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextProvisional = 3658
};

CReportOptionsBase4170* CreatePart(CCoordSubset* pParent)
{
    return new CReportOptions4170(pParent);
}

// A bare file name; CSampleReportHeader::Fill completes such a name with the program's own path.
CStr DefaultLogoFile()
{
    return CStr(L"vtrlogo.emf");
}
} // namespace

// Initialising this constant is what makes the registration run, along with the other static
// objects of the program.
bool const CReportOptions4170::ms_fDescribed = CReportOptions4170::RegisterDescription();

bool CReportOptions4170::RegisterDescription()
{
    using NMeta::NameOf;
    using T = CReportOptions4170;
    return NMeta::TClassRegistration<T>(NameOf(eTextClass))
        .Text(&T::m_sDescription, NameOf(eTextDescription))
        .Text(&T::m_sHeaderText, NameOf(eTextHeaderText))
        .YesNo(&T::m_fShowHeaderText, NameOf(eTextHeaderText, eTextShown))
        .YesNo(&T::m_fShowLogo, NameOf(eTextLogo, eTextShown))
        .Text(&T::m_sLogoFile, NameOf(eTextLogo))
        .Quantity(&T::m_LogoHeight, NameOf(eTextLogo, eTextLogoHeight))
        .Quantity(&T::m_LogoWidth, NameOf(eTextLogo, eTextLogoWidth))
        .Pointer(&T::m_pReportList)
        .Record(&T::m_OverlayList, NameOf(eTextOverlays))
        .Register();
}

// Loading is deferred because virtual calls made inside the base constructor cannot reach this
// class, and m_pReportList does not exist yet. Init has to precede the load, since ReadBody
// dereferences the list.
CReportOptions4170::CReportOptions4170(CCoordSubset* pParent)
    : CReportOptionsBase4170(pParent, SDeferLoad())
{
    Init();
    ConnectAndLoadIfStored(*this);
}

// Options opened from a file of their own, with no parent sample. The order is the same as above:
// defaults first, then the binding to the file.
CReportOptions4170::CReportOptions4170(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CReportOptionsBase4170(pHub, path, iMode, SDeferLoad())
{
    Init();
    BindPartToFile(*this, path);
}

CReportOptions4170::~CReportOptions4170() = default;

// The list is created before Clear, which dereferences it. Clear is named with its class because
// this runs inside the constructors.
void CReportOptions4170::Init()
{
    m_pReportList = std::make_unique<CReportListStandard>();
    CReportOptions4170::Clear();
}

void CReportOptions4170::Clear()
{
    m_OverlayList.SetTypeAndFlags(eOverlayKind, eOverlayFlags);
    m_sDescription = CStr(static_cast<unsigned int>(eTextDefaultDescription));
    m_sHeaderText = CStr();
    m_fShowHeaderText = 1;
    m_fShowLogo = 1;
    m_sLogoFile = DefaultLogoFile();
    m_LogoHeight = DBitmapHeight();
    m_LogoWidth = DBitmapWidth();
    m_pReportList->Clear();
    m_OverlayList.Clear();
}

// The 21 fixed bytes are 1 for the version, 2 x 2 for the two show flags and 2 x 8 for the logo's
// height and width. The strings, the list and the overlays add their own stored sizes. A field
// added to WriteBody has to be counted here too.
std::uint32_t CReportOptions4170::GetSize()
{
    return 21 +
           static_cast<std::uint32_t>(m_sDescription.GetStoredSize() +
                                      m_sHeaderText.GetStoredSize() + m_sLogoFile.GetStoredSize()) +
           m_pReportList->GetSize() + m_OverlayList.GetSize();
}

std::int16_t CReportOptions4170::Read(std::istream& is)
{
    return CDataContainer::Read(is);
}

std::int16_t CReportOptions4170::Write(std::ostream& os)
{
    return CDataContainer::Write(os);
}

std::int16_t CReportOptions4170::ReadBody(std::istream& is)
{
    // From version 2 on the strings are read by CStr::Read; older data holds them as ANSI text
    // whose length comes from the constants. The field order is the same in both forms and has to
    // match WriteBody, with the logo's file name between the flags and the sizes.
    if (m_ubVersion >= 2)
    {
        m_sDescription.Read(is);
        m_sHeaderText.Read(is);
    }
    else
    {
        m_sDescription.ReadAscii(is, eAnsiDescription);
        m_sHeaderText.ReadAscii(is, eAnsiHeaderText);
    }
    double dHeight = 0;
    double dWidth = 0;
    if (!ReadU16(is, m_fShowHeaderText) || !ReadU16(is, m_fShowLogo))
        return 0;
    if (m_ubVersion >= 2)
        m_sLogoFile.Read(is);
    else
        m_sLogoFile.ReadAscii(is, eAnsiLogoFile);
    // Both numbers go into locals first, so a read that fails here leaves the logo size as it was.
    if (!ReadF64(is, dHeight) || !ReadF64(is, dWidth))
        return 0;
    m_LogoHeight = DBitmapHeight(dHeight);
    m_LogoWidth = DBitmapWidth(dWidth);
    // A damaged list or overlay list goes back to its defaults by itself; the stream decides.
    m_pReportList->Read(is);
    m_OverlayList.Read(is);
    return is.good() ? 1 : 0;
}

// Writes the current layout only; the older ANSI form can be read but is not produced.
std::int16_t CReportOptions4170::WriteBody(std::ostream& os)
{
    m_sDescription.Write(os);
    m_sHeaderText.Write(os);
    WriteU16(os, m_fShowHeaderText);
    WriteU16(os, m_fShowLogo);
    m_sLogoFile.Write(os);
    WriteF64(os, m_LogoHeight.GetValue());
    WriteF64(os, m_LogoWidth.GetValue());
    if (m_pReportList->Write(os) == 0 || m_OverlayList.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

std::int16_t CReportOptions4170::Reload(CSubsetFile* pFile)
{
    std::int16_t const iRead = CReportOptionsBase4170::Reload(pFile);
    // Only a failed read (0) of a part marked as loaded, with a file at hand, goes on to the
    // fallback. Anything else passes the base result through.
    if (iRead != 0 || !m_fLoaded || !pFile)
        return iRead;
    // The run, the log and the status of the sample must not go with its report choice.
    Clear();
    CMsgBox().Log(CStr(FormatFromStringId(eTextUnreadable) % pFile->GetPath().GetPath().Text()));
    // Reports success although the stored options were lost, so that the caller carries on with
    // the defaults set above.
    return 1;
}

std::int16_t CReportOptions4170::WriteSegment(CSubsetFile* pFile)
{
    std::int16_t const iWritten = CCoordSubset::WriteSegment(pFile);
    // Only options without a parent name their own file, taking the title from the description.
    // Inside a sample the file is not theirs to name. The result is that of the segment write
    // alone.
    if (!GetParent() && pFile)
    {
        SetTitle(m_sDescription);
        NamePartFile(*this, pFile, eType, L"ROpts");
    }
    return iWritten;
}

CReportDataItemBase* CReportOptions4170::AddReportParameters(CReportModel& model,
                                                             CReportTypeData* pReportType,
                                                             CExportOptions* pOptions,
                                                             CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    CReportDataItemBase* pLast = pPrevious;
    auto* pSample = dynamic_cast<CSample4170*>(GetParent());
    // Options without a sample count as standard, so a stand-alone options file lists its reports
    // and overlays. A foam sample omits both, because it does not use the stored list.
    bool const fList = !pSample || pSample->IsStandardAnalysis();
    {
        CParameterTable table(pReportType, &pLast, CStr(), CReport4170::eLeft, CReport4170::eRight,
                              model);
        table.AddRowById(eTextDescriptionRow, m_sDescription);
        table.AddYesNoRowById(CReportOptionsBase::eTextShowHeader, m_fShowHeaderText != 0);
        if (m_fShowHeaderText != 0)
            table.AddRow(CStr(), m_sHeaderText);
        table.AddYesNoRowById(CReportOptionsBase::eTextShowLogo, m_fShowLogo != 0);
        if (m_fShowLogo != 0)
        {
            table.AddValueRow(CStr(static_cast<unsigned int>(CReportOptionsBase::eTextLogoHeight)),
                              m_LogoHeight);
            table.AddValueRow(CStr(static_cast<unsigned int>(CReportOptionsBase::eTextLogoWidth)),
                              m_LogoWidth);
        }
        if (fList)
        {
            // The first overlay shares the row with the label and the others follow under an empty
            // label: three files give one labelled row and two unlabelled ones. Element 0 is
            // touched only when the count is above zero.
            std::uint16_t const uwOverlays = m_OverlayList.GetCount();
            table.AddRowById(CReportOptionsBase::eTextOverlayFile,
                             uwOverlays > 0 ? m_OverlayList.m_asFile[0]
                                            : CStr(static_cast<unsigned int>(eTextNoOverlay)));
            for (std::uint16_t i = 1; i < uwOverlays; ++i)
                table.AddRow(CStr(), m_OverlayList.m_asFile[i]);
        }
        // The report list's items are to follow this table, so the table becomes the predecessor
        // passed on below.
        pLast = table.GetTable();
    }
    if (fList)
        pLast = m_pReportList->AddReportParameters(model, pReportType, pOptions, pLast);
    return pLast;
}

// This and the next two methods take an index into the stored list, not the foam list. GetItem
// returns null for an absent entry or a bad index, which gives an empty name, "not selected" or no
// change.
CStr CReportOptions4170::GetReportItemName(int i) const
{
    CReport4170* const p = m_pReportList->GetItem(i);
    return p ? p->GetName() + m_pReportList->GetItemName(i) : CStr();
}

bool CReportOptions4170::IsReportSelected(int i) const
{
    CReport4170* const p = m_pReportList->GetItem(i);
    return p && p->m_wInclude != 0;
}

void CReportOptions4170::SetReportSelected(int i, bool fSelected)
{
    if (CReport4170* const p = m_pReportList->GetItem(i))
        p->m_wInclude = fSelected ? 1 : 0;
}

bool CReportOptions4170::RunReportListDialog(CWnd* pParent)
{
    CReportListDlg dialog(pParent, *m_pReportList);
    return dialog.RunModal();
}

// Returns the number of sections made, not of entries: two selected entries with one and three
// sections give 4. A run without collected cycles has nothing to report and gives 0.
int CReportOptions4170::GenerateReports(CSample4170& sample, CReportModel& model, bool fMayAsk)
{
    if (sample.GetCollected().GetCycleCount() == 0)
        return 0;
    // Owns the foam list until the function returns, while pList merely points at whichever list
    // applies. A new foam list has its single entry selected.
    std::unique_ptr<CReportListSpumex> pFoam;
    CReportList4170* pList = m_pReportList.get();
    if (!sample.IsStandardAnalysis())
    {
        pFoam = std::make_unique<CReportListSpumex>();
        pList = pFoam.get();
    }
    CSampleReportHeader const filler(sample, *this);
    int nMade = 0;
    for (int i = 0; i < pList->GetCount(); ++i)
    {
        CReport4170* const pEntry = pList->GetItem(i);
        if (!pEntry || pEntry->m_wInclude == 0)
            continue;
        // Done once per entry and before the sections are counted, so the count comes from the
        // prepared entry. fMayAsk is only passed through to the entry.
        if (pEntry->NeedsPreparation())
            pEntry->Prepare(sample, fMayAsk);
        for (int j = 0; j < pEntry->GetSectionCount(); ++j)
        {
            CStr sName;
            pEntry->GetSectionName(sName, j);
            // The list's number is appended so that two entries of equal name do not yield equal
            // section names.
            sName = sName + pList->GetItemName(i);
            CReportTypeData* const pType = model.AddReportType(sName);
            // The cast is unchecked and relies on AddHeaderItem creating a CReportHeaderData.
            auto* pHeader = static_cast<CReportHeaderData*>(pType->AddHeaderItem());
            filler.Fill(*pHeader);
            // After the options' own text, which would hide that the report is provisional.
            if (model.IsPreliminary())
            {
                pHeader->SetHeaderText(CStr(FormatFromStringId(eTextProvisional) % sName.Text()));
                // Fill may have switched the text off by the user's option, and the provisional
                // notice has to appear regardless.
                pHeader->m_bShowText = 1;
            }
            pEntry->BuildReportItems(j, sample, pType, model, nullptr);
            ++nMade;
        }
    }
    return nMade;
}

// --- the report-list dialog -----------------------------------------------------------------

CReportListDlg::CReportListDlg(CWnd* pParent, CReportList4170& list)
    : CVXFormDialog(pParent, eTemplate), m_List(list)
{
    // Saves the state before the first change. The dialog works on the caller's list, so this is
    // what cancelling goes back to; the destructor drops it however the dialog ends.
    m_List.PushUndo();
    m_pCheckList = new CVXCheckListBoxField(eList);
    AddField(m_pCheckList);
    m_pCheckList->AddHandler(this, &CReportListDlg::OnCheckChange, eEventCheckChange, 0);
}

CReportListDlg::~CReportListDlg()
{
    m_List.PopUndo();
}

bool CReportListDlg::OnInitDialog()
{
    bool const fBound = CVXFormDialog::OnInitDialog();
    // Each row carries its list index as item data. Absent entries get no row, so row and index
    // can differ: with entry 1 absent, entry 2 sits in the second row.
    for (int i = 0; i < m_List.GetCount(); ++i)
        if (CReport4170* const p = m_List.GetItem(i))
            m_pCheckList->AddItemData(p->GetName() + m_List.GetItemName(i),
                                      static_cast<std::uint32_t>(i), p->m_wInclude != 0);
    return fBound;
}

bool CReportListDlg::OnCancelQuery()
{
    // Only restores the saved state and leaves its removal to the destructor, so that PushUndo and
    // PopUndo stay paired.
    if (m_List.HasUndo())
        m_List.RestoreUndo();
    return true;
}

// Writes the tick into the entry at once, so accepting the dialog has nothing left to copy. The
// row is translated to a list index through the item data, and without a current row nothing
// changes.
int CReportListDlg::OnCheckChange(zEvent* /*pEvent*/)
{
    int const k = m_pCheckList->GetCurSel();
    if (k < 0)
        return 1;
    if (CReport4170* const p = m_List.GetItem(static_cast<int>(m_pCheckList->GetItemData(k))))
        p->m_wInclude = m_pCheckList->IsItemChecked(k) ? 1 : 0;
    return 1;
}

// Returns 1 when an editor was made, and 0 when the frame lacks the form template it needs.
int CReportOptions4170::CreateEditors(CContainer* pFrame)
{
    if (!HasFormTemplate(pFrame, CReportOptsEditor::eTemplateId))
        return 0;
    new CReportOptsEditor(pFrame, *this);
    return 1;
}

// Gives null for a missing host or one without the file combo, which the sub-editor needs.
CSubEditor* CReportOptions4170::CreateNoviceSubEditor(CVXBaseView* pHost)
{
    if (!pHost || !HasControl(*pHost, CNoviceReportsSubEditor::eFileCombo))
        return nullptr;
    return new CNoviceReportsSubEditor(pHost, *this);
}

// --- the report header ----------------------------------------------------------------------

void CSampleReportHeader::AddFoamPairs(CReportHeaderData& header, std::uint16_t uMethod) const
{
    // Method 0 adds nothing. Any other adds density and geometric volume, and method 1 continues
    // with cut surface and cell size, plus the skins if the volume is computed from the shape.
    if (uMethod == 0)
        return;
    CSampleGeometry const& geometry = m_Sample.GetInfo().m_Geometry;
    SFoamGeometry g;
    // Pi is an input of the calculation and has to be in the structure before the call; the same
    // holds for the second structure below.
    g.m_dPi = 3.141592653589793;
    m_Sample.ComputeGeometricVolume(g);
    header.AddParameterById(
        eDensityText,
        m_Sample.GetAnalysisConditions().GetData().m_ExpectedDensity.GetTextWithUnit(0));
    header.AddParameterById(eGeometricVolumeText, DKynVolume(g.m_dVolume).GetTextWithUnit(0));
    if (uMethod != 1)
        return;
    SFoamGeometry cut;
    cut.m_dPi = 3.141592653589793;
    m_Sample.ComputeCutSurface(cut);
    header.AddParameterById(eCutSurfaceText, DKynActiveArea(cut.m_dCutArea).GetTextWithUnit(0));
    if (geometry.m_eMeasureBy == CSampleGeometry::eMeasureLength0)
        header.AddParameterById(eCellSize0Text, geometry.m_MeasuredLength0.GetTextWithUnit(0));
    else
        header.AddParameterById(eCellSize1Text, geometry.m_MeasuredLength1.GetTextWithUnit(0));
    if (geometry.m_eComputeVolume != CSampleGeometry::eFromShape)
        return;
    // A block has three skin values and the other shapes one. Any shape that is neither block nor
    // cube is shown with the cylinder's value.
    if (geometry.m_eShape == CSampleGeometry::eBlock)
    {
        header.AddParameterById(eBoxSkins1Text, geometry.m_BoxSkins1.FormatUnpadded());
        header.AddParameterById(eBoxSkins2Text, geometry.m_BoxSkins2.FormatUnpadded());
        header.AddParameterById(eBoxSkins3Text, geometry.m_BoxSkins3.FormatUnpadded());
    }
    else
        header.AddParameterById(eSkinsText, geometry.m_eShape == CSampleGeometry::eCube
                                                ? geometry.m_CubeSkins.FormatUnpadded()
                                                : geometry.m_CylinderSkins.FormatUnpadded());
}

// Copies the options' texts and logo first, then the run, sample and condition data. Optional
// pairs are skipped, not added empty: operator and user without the sign-in option, the set name
// when there is none, the cup when its mass shows as zero.
void CSampleReportHeader::Fill(CReportHeaderData& header) const
{
    header.m_bShowText = m_Options.m_fShowHeaderText != 0 ? 1 : 0;
    header.SetHeaderText(m_Options.m_sHeaderText);
    CFileSpec logo(m_Options.m_sLogoFile);
    // A logo given without a full path is looked for under the program's path: its name replaces
    // the file name in the program's own file specification.
    if (!logo.IsComplete())
    {
        logo = GetProgramFileSpec();
        logo.SetFileName(m_Options.m_sLogoFile);
    }
    header.SetLogoFile(logo.GetPath());
    header.m_bShowLogo = m_Options.m_fShowLogo != 0 ? 1 : 0;
    header.SetLogoSize(m_Options.m_LogoHeight.GetValue(), m_Options.m_LogoWidth.GetValue());
    CBaseApp const* pApp = GetBaseApp();
    header.SetTopCell1(GetReportHeaderAppName(pApp ? pApp->m_sAppName : CStr()));
    CCollectedData4170 const& run = m_Sample.GetCollected();
    // Only a run that began names its instrument.
    std::uint16_t const uStatus = m_Sample.GetStatus();
    bool const fRun =
        uStatus == CSampleBase::eStatusAnalysed || uStatus == CSampleBase::eStatusAnalysing;
    CStr sSerial;
    // The letter T is appended to the serial number when the run's flag is set. Without a run the
    // serial stays empty and the unit passed below is 0.
    if (fRun)
        sSerial = run.GetSerial() + (run.GetFlag() != 0 ? CStr(L"T") : CStr());
    header.SetTopCell2Numbers(run.GetHeaderText(), sSerial, fRun ? run.GetUnit() : 0, 0);
    header.SetTopCell3Number(1);

    CSampleInfo4170 const& info = m_Sample.GetInfo();
    // Info fields are numbered from 1 to 4; hidden ones leave out their row altogether.
    for (int i = 1; i <= 4; ++i)
        if (!info.IsInfoFieldHidden(i))
            header.AddSecondTableRow(info.GetInfoFieldLabel(i), info.GetInfoFieldValue(i));
    header.AddFileRow(m_Sample.GetFileSpec(), CStr());

    CAnalCond4170Data const& conditions = m_Sample.GetAnalysisConditions().GetData();
    bool const fSignIn = IsOptionKey(eOptionSignIn);
    header.AddParameterById(eRunDescriptionText, conditions.m_sSecondText);
    header.AddParameterById(eStartText, run.GetStartTimeText());
    if (fSignIn)
        header.AddParameterById(eOperatorText, run.GetUser());
    header.AddParameterById(eCreatedText, SDateTime().GetDateTimeText());
    if (fSignIn)
        header.AddParameterById(eUserText, GetCurrentUserText());
    header.AddParameterById(eEndText, run.GetEndTimeText());
    header.AddParameterById(eMassText, info.GetMass().GetTextWithUnit(0));
    // Only the criterion in force is shown: the rate when equilibrating by rate, otherwise the
    // time.
    if (conditions.m_uEquilMode == eEquilByRate)
        header.AddParameterById(eEquilRateText, conditions.m_EquilRate.GetTextWithUnit(0));
    else
        header.AddParameterById(eEquilTimeText, conditions.m_EquilTime.GetTextWithUnit(0));
    header.AddParameterById(eTemperatureText,
                            DKynTemperature(run.GetMeanTemperature()).GetTextWithUnit(0));
    header.AddParameterById(eExpansionText,
                            DKynVolume(run.GetExpansionVolume().GetValue()).GetTextWithUnit(0));
    header.AddParameterById(ePurgesText, conditions.m_NumPurges.FormatUnpadded());
    header.AddParameterById(eCellText,
                            DKynVolume(run.GetCellVolume().GetValue()).GetTextWithUnit(0));
    if (CStr const sSet = run.GetSelectedSetName(); !sSet.IsEmpty())
        header.AddParameterById(eSetText, sSet);
    // The cup's mass counts only where cups are offered; a zero mass is left out.
    DKynSampleMass cup = info.m_pCup->GetMass();
    if (!IsOptionKey(eOptionCupProperties))
        cup.SetValue(0.0);
    // Compares the formatted texts, not the numbers, so a mass too small to show in the displayed
    // digits is left out like a true zero. Setting it to 0.0 above uses the same path to hide the
    // cup.
    if (CStr const sCup = cup.GetTextWithUnit(0); !(sCup == DKynSampleMass(0.0).GetTextWithUnit(0)))
        header.AddParameterById(eCupText, sCup);
    AddFoamPairs(header, run.GetAnalysisType());
    header.SetNoteText(info.m_sComments);
}
} // namespace NKyn

// Opens options as a document of their own, bound to the document file manager and without a
// parent sample.
CCoordSubset* CreateReportOptions4170(CFileSpec const& path, int iMode)
{
    return new NKyn::CReportOptions4170(GetDocumentFileManager(), path, iMode);
}

// Installs both ways of making the options: as a part under a parent, and as a document from a
// path. It has to run before either is asked for.
void InstallReportOptions4170()
{
    NKyn::SReportOptionsFactories4170 factories;
    factories.m_pfnCreatePart = &NKyn::CreatePart;
    factories.m_pfnCreateDocument = &CreateReportOptions4170;
    NKyn::SetReportOptionsFactories4170(factories);
}

namespace NKyn
{
CReportList4170& CReportOptions4170::PageList()
{
    auto* pSample = dynamic_cast<CSample4170*>(GetParent());
    if (!pSample || pSample->IsStandardAnalysis())
        return *m_pReportList;
    // A foam-method sample reports its method's list, which is not stored.
    if (!m_pFoamList)
        m_pFoamList = std::make_unique<CReportListSpumex>();
    return *m_pFoamList;
}

// Absent entries add no pages. Selection is not considered here, so deselected entries keep
// theirs.
int CReportOptions4170::GetInteractivePageCount()
{
    CReportList4170& list = PageList();
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* p = list.GetItem(i))
            n += p->GetPageCount();
    return n;
}

namespace
{
// The entry that holds page iPage of the list, and the page's index within it.
CReport4170* FindPageEntry(CReportList4170& list, int& iPage)
{
    // Subtracts the page counts of the entries passed. With counts 2, 0 and 3, page 3 becomes 1
    // after the first entry, stays 1 after the second and is returned as page 1 of the third. A
    // negative page skips the loop and gives null.
    for (int i = 0; i < list.GetCount() && iPage >= 0; ++i)
        if (CReport4170* p = list.GetItem(i))
        {
            if (iPage < p->GetPageCount())
                return p;
            iPage -= p->GetPageCount();
        }
    return nullptr;
}
} // namespace

CStr CReportOptions4170::GetInteractivePageName(int iPage)
{
    // FindPageEntry changes iPage from a page of the whole list into a page of the found entry,
    // which is what GetPageTitle then receives.
    CReport4170* p = FindPageEntry(PageList(), iPage);
    return p ? p->GetPageTitle(iPage) : CStr();
}

bool CReportOptions4170::OpenInteractivePage(CContainer* pFrame, CSample4170& sample, int iPage)
{
    CReport4170* p = FindPageEntry(PageList(), iPage);
    // False if no entry holds the page; otherwise the result is the entry's own.
    return p && p->OpenInteractiveEditor(pFrame, sample, iPage);
}

// Returns how many menu items were inserted, so a caller can shift later positions: 2 for the
// entry and its separator, 0 if nothing was done. A negative position counts as 0 and one equal to
// the item count appends; beyond that nothing is inserted.
int AddReportSettingItem(CMenu& menu, int iPosition, CBaseReport const& report)
{
    auto const nPos = static_cast<std::size_t>(std::max(iPosition, 0));
    if (nPos > menu.GetItemCount())
        return 0;
    menu.InsertItem(nPos, eCmdReportSetting, CStr(eReportSettingText).Text());
    menu.CheckItemAt(nPos, report.m_wInclude != 0);
    menu.InsertSeparator(nPos + 1);
    return 2;
}

// True means the command was this one and has been handled; false leaves it for other handlers.
// Any non-zero m_wInclude turns into 0, and 0 into 1.
bool ToggleReportSetting(unsigned int uCommand, CBaseReport& report)
{
    if (uCommand != eCmdReportSetting)
        return false;
    report.m_wInclude = report.m_wInclude == 0 ? 1 : 0;
    return true;
}
} // namespace NKyn
