/*
 * Turns the dicts a script hands back into controls, and the controls into form fields.
 * UpdateFromDict takes the kind from the dict's type text, finds the control by its id or makes
 * one with control ids of its own, and lets the control's Update read the rest. CreateFields then
 * stores the form and editor in the set and has the controls add their fields in the order their
 * ids first came in. A control reaches both through its m_pSet, so that pointer must be right
 * before CreateField is called. The questions about title and logo are answered by looking up
 * fixed ids in the same set.
 */
#include "boostpython.h"

#include "udrcontrols.h"

#include "baseview.h"
#include "buttonfield.h"
#include "checkfield.h"
#include "defaults.h"
#include "editfield.h"
#include "fileselector.h"
#include "filespec.h"
#include "listboxfield.h"
#include "numericeditfield.h"
#include "pyconvert.h"
#include "vxfield.h"

namespace bp = boost::python;

namespace
{
// The kinds' lists in the set, in their stored order.
constexpr int kListOf[] = {-1, 1, 0, 4, 5, 2, 3, 6, 7, 8, 9};
// FindControl's order of the lists: x-bars, static, file select, sample, numeric,
// sub-dialog, check box, list box, text, DFT model.
constexpr int kSearchOrder[] = {5, 3, 4, 0, 2, 6, 7, 8, 1, 9};

bool IsText(bp::object const& o)
{
    return PyUnicode_Check(o.ptr()) != 0;
}

// The dict's text under the key; empty when absent or no text.
CStr TextOf(bp::dict const& d, char const* pszKey)
{
    bp::object const o = d.get(pszKey);
    return IsText(o) ? PyToText(o) : CStr();
}

bool ToDouble(bp::object const& o, double& d)
{
    // An absent key arrives as None, so to the caller a missing number and one of the wrong type
    // are the same; d is then left as it was.
    if (o.is_none() || IsText(o))
        return false;
    bp::extract<double> const x(o);
    if (!x.check())
        return false;
    d = x();
    return true;
}

bool ToFlag(bp::object const& o)
{
    // The result is -1 when the object's own truth test raises; the error is cleared so that it
    // does not turn up in a later Python call, and the flag is false. None, 0 and empty containers
    // are false, but the text "no" is true because it is not empty.
    int const i = PyObject_IsTrue(o.ptr());
    if (i < 0)
        PyErr_Clear();
    return i > 0;
}

// UpdateFromDict uses the result unchecked, so a kind added to KindFromTypeName needs a case here
// and an entry in kListOf, and one in TakeIds if it shows fields.
std::unique_ptr<CUDRControl> MakeControl(int eKind)
{
    switch (eKind)
    {
    case eUDRText:
        return std::make_unique<CUDRTextField>();
    case eUDRSample:
        return std::make_unique<CUDRSample>();
    case eUDRFileSelect:
        return std::make_unique<CUDRFileSelect>();
    case eUDRGraphBars:
        return std::make_unique<CUDRGraphBars>();
    case eUDRNumeric:
        return std::make_unique<CUDRNumericField>();
    case eUDRStatic:
        return std::make_unique<CUDRStaticField>();
    case eUDRSubDialog:
        return std::make_unique<CUDRSubDialog>();
    case eUDRCheckBox:
        return std::make_unique<CUDRCheckBoxField>();
    case eUDRListBox:
        return std::make_unique<CUDRListBox>();
    case eUDRDFTModel:
        return std::make_unique<CUDRDFTModel>();
    default:
        return nullptr;
    }
}

// Each group counts up on its own, and ids are taken only when a control is made, so updates keep
// them. A text control and then a numeric one get edit 2550 for the first, and edit 2551 with
// units 2555 for the second: a control's two ids have no fixed distance. X-bars take none.
void TakeIds(SUDRControlSet& set, CUDRControl& c)
{
    using G = SUDRControlSet;
    switch (c.m_eKind)
    {
    case eUDRText:
        c.m_nCtrlId = set.TakeId(G::eEdits);
        break;
    case eUDRSample:
        c.m_nCtrlId = set.TakeId(G::eButtons);
        static_cast<CUDRSample&>(c).m_nDescCtrlId = set.TakeId(G::eTexts);
        break;
    case eUDRFileSelect:
        c.m_nCtrlId = set.TakeId(G::eButtons);
        static_cast<CUDRFileSelect&>(c).m_nDescCtrlId = set.TakeId(G::eTexts);
        break;
    case eUDRNumeric:
        c.m_nCtrlId = set.TakeId(G::eEdits);
        static_cast<CUDRNumericField&>(c).m_nUnitsCtrlId = set.TakeId(G::eUnits);
        break;
    case eUDRStatic:
        c.m_nCtrlId = set.TakeId(G::eTexts);
        break;
    case eUDRSubDialog:
        c.m_nCtrlId = set.TakeId(G::eButtons);
        break;
    case eUDRCheckBox:
        c.m_nCtrlId = set.TakeId(G::eChecks);
        break;
    case eUDRListBox:
        c.m_nCtrlId = set.TakeId(G::eLists);
        static_cast<CUDRListBox&>(c).m_nLabelCtrlId = set.TakeId(G::eTexts);
        break;
    case eUDRDFTModel:
    {
        // Both ids come from one group, so the order counts: the first model gets 2586 as
        // m_nFirstDftId and 2587 as m_nCtrlId, the next one 2588 and 2589.
        auto& m = static_cast<CUDRDFTModel&>(c);
        m.m_nFirstDftId = set.TakeId(G::eDfts);
        m.m_nCtrlId = set.TakeId(G::eDfts);
        m.m_nLabelId = set.TakeId(G::eTexts);
        break;
    }
    default:
        break;
    }
}

void ShowText(CVXBaseView& form, int iId, CStr const& sText)
{
    if (CVXField* p = form.FindField(iId))
        p->SetText(sText);
}
} // namespace

int KindFromTypeName(CStr const& sType)
{
    static constexpr std::pair<wchar_t const*, int> kNames[] = {
        {L"static", eUDRStatic},          {L"numeric", eUDRNumeric},   {L"text", eUDRText},
        {L"file select", eUDRFileSelect}, {L"xbar", eUDRGraphBars},    {L"sample", eUDRSample},
        {L"subdialog", eUDRSubDialog},    {L"checkbox", eUDRCheckBox}, {L"listbox", eUDRListBox},
        {L"dft model", eUDRDFTModel}};
    for (auto const& [psz, eKind] : kNames)
        if (sType.Text() == psz)
            return eKind;
    return eUDRNone;
}

void CUDRControl::Changed()
{
    // The form and editor are null until CreateFields stores them, and null again in a copied set,
    // so each is tested on its own.
    if (!m_pSet)
        return;
    if (m_pSet->m_pForm)
        m_pSet->m_pForm->SetModified(true);
    if (m_pSet->m_pEditor)
        m_pSet->m_pEditor->RefreshFields();
}

bool CUDRStringField::Update(bp::dict const& d)
{
    // A dict without a text under "value" empties the control; the old value is not kept.
    m_sValue = TextOf(d, "value");
    return true;
}

CVXField* CUDRTextField::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    // The field is handed the address of m_sValue, so the control must not move while the form
    // uses it. The set holds its controls by unique_ptr, so a growing list leaves them in place.
    auto* p = new CVXTextEditField(m_nCtrlId, &m_sValue, eMaxLength, 0x10020u, 0u, 0u);
    m_pSet->m_pForm->AddField(p);
    return p;
}

CVXField* CUDRStaticField::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* p = new CVXStaticField(m_nCtrlId);
    m_pSet->m_pForm->AddField(p);
    return p;
}

bool CUDRFileSelect::Update(bp::dict const& d)
{
    m_sValue = TextOf(d, "value");
    m_sLabel = TextOf(d, "label");
    m_sDefaultDescription = TextOf(d, "default description");
    return true;
}

CStr CUDRFileSelect::GetDisplayText() const
{
    return m_sValue.IsEmpty() ? m_sDefaultDescription
                              : CFileSpec(m_sValue).GetCompactText(eDisplayLength);
}

CVXField* CUDRFileSelect::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* pButton = new CVXButtonField(m_nCtrlId);
    m_pSet->m_pForm->AddField(pButton);
    pButton->AddHandler(this, &CUDRFileSelect::OnClickEvent, eEventClick,
                        static_cast<std::uint32_t>(m_nCtrlId));
    m_pSet->m_pForm->AddField(new CVXStaticField(m_nDescCtrlId));
    return pButton;
}

int CUDRFileSelect::OnClickEvent(zEvent*)
{
    CFileSpec const chosen = BrowseForEmfFile();
    // An empty path keeps the old value and does not mark the form as modified.
    if (chosen.GetPath().IsEmpty())
        return 1;
    m_sValue = chosen.GetPath();
    if (m_pSet && m_pSet->m_pForm)
        ShowText(*m_pSet->m_pForm, m_nDescCtrlId, GetDisplayText());
    Changed();
    return 1;
}

void CUDRFileSelect::ApplyToEditor(CVXBaseView& form)
{
    ShowText(form, m_nDescCtrlId, GetDisplayText());
}

bool CUDRNumericField::Update(bp::dict const& d)
{
    double dValue = 0.0;
    // Tested first, so a rejected dict leaves the label, limits and value as they were.
    if (!ToDouble(d.get("value"), dValue))
        return false;
    double dMin = 0.0;
    double dMax = 0.0;
    // Limits count only as a pair. A dict with "min" 0 and no "max" gets -1000 to 1000, and the
    // limits of an earlier dict are not kept either.
    if (ToDouble(d.get("min"), dMin) && ToDouble(d.get("max"), dMax))
    {
        m_dMin = dMin;
        m_dMax = dMax;
    }
    else
    {
        m_dMin = -1000.0;
        m_dMax = 1000.0;
    }
    m_sLabel = TextOf(d, "label");
    m_dValue = dValue;
    return true;
}

CVXField* CUDRNumericField::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* p = new CVXNumericEditField<double>(m_nCtrlId, &m_dValue, 7, 3, 0, 0u,
                                              static_cast<unsigned>(m_nUnitsCtrlId), CQuantity());
    p->SetLimits(m_dMin, m_dMax);
    p->m_fCommitOnChange = true;
    m_pSet->m_pForm->AddField(p);
    // The handler only refreshes the editor, so it is left out without one. This relies on
    // CreateFields storing the editor before it makes the fields.
    if (m_pSet->m_pEditor)
        p->AddHandler(this, &CUDRNumericField::OnCommit, eEventCommit,
                      static_cast<std::uint32_t>(m_nCtrlId));
    return p;
}

int CUDRNumericField::OnCommit(zEvent*)
{
    if (m_pSet && m_pSet->m_pEditor)
        m_pSet->m_pEditor->RefreshFields();
    return 1;
}

void CUDRNumericField::ApplyToEditor(CVXBaseView& form)
{
    ShowText(form, m_nCtrlId, m_sLabel);
}

bool CUDRCheckBoxField::Update(bp::dict const& d)
{
    m_bValue = ToFlag(d.get("value"));
    return true;
}

CVXField* CUDRCheckBoxField::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* p = new CVXCheckField(m_nCtrlId, &m_bValue);
    m_pSet->m_pForm->AddField(p);
    return p;
}

bool CUDRListBox::Update(bp::dict const& d)
{
    bp::object const value = d.get("value");
    if (!PyList_Check(value.ptr()))
        return false;
    m_sLabel = TextOf(d, "label");
    m_vItems.clear();
    long const n = bp::len(value);
    for (long i = 0; i < n; ++i)
    {
        bp::object const e = value[i];
        // Entries that are not tuples of at least two are left out and the rest close up: [("A",
        // 1), "B", ("C", 0)] gives A checked at index 0 and C unchecked at index 1.
        if (!PyTuple_Check(e.ptr()) || bp::len(e) < 2)
            continue;
        m_vItems.push_back(SItem{PyToText(bp::str(e[0])), ToFlag(e[1])});
    }
    return true;
}

CVXField* CUDRListBox::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* p = new CVXCheckListBoxField(m_nCtrlId);
    m_pSet->m_pForm->AddField(p);
    p->AddHandler(this, &CUDRListBox::OnCheckChange, eEventCheckChange,
                  static_cast<std::uint32_t>(m_nCtrlId));
    auto* pLabel = new CVXStaticField(m_nLabelCtrlId);
    m_pSet->m_pForm->AddField(pLabel);
    // Rows go in only when the list has its window. They follow the order of m_vItems, which lets
    // OnCheckChange use the row number as an index.
    if (p->GetWnd())
        for (std::size_t i = 0; i < m_vItems.size(); ++i)
            p->AddItemData(m_vItems[i].m_sText, static_cast<std::uint32_t>(i),
                           m_vItems[i].m_fChecked);
    if (pLabel->GetWnd())
        pLabel->SetText(m_sLabel);
    m_pField = p;
    return p;
}

int CUDRListBox::OnCheckChange(zEvent*)
{
    int const k = m_pField ? m_pField->GetCurSel() : -1;
    if (k >= 0 && static_cast<std::size_t>(k) < m_vItems.size())
        m_vItems[static_cast<std::size_t>(k)].m_fChecked = m_pField->IsItemChecked(k);
    return 1;
}

bool CUDRSample::Update(bp::dict const& d)
{
    CStr const sSubtype = TextOf(d, "subtype");
    // The first subtype that is not empty stays for good. It is taken before the value is tested,
    // so even a rejected dict can set it.
    if (m_sSubtype.IsEmpty())
        m_sSubtype = sSubtype;
    bp::object const value = d.get("value");
    if (!PyDict_Check(value.ptr()))
        return false;
    m_sSamplePath.Clear();
    m_sLabel = TextOf(d, "label");
    m_sDescription = TextOf(d, "default description");
    m_mapNumbers.clear();
    m_mapTexts.clear();
    m_mapLists.clear();
    bp::list const items = bp::dict(value).items();
    long const n = bp::len(items);
    for (long i = 0; i < n; ++i)
    {
        bp::object const key = items[i][0];
        bp::object const v = items[i][1];
        if (!IsText(key))
            continue;
        std::string const sKey = bp::extract<std::string>(key);
        double dValue = 0.0;
        // The type picks the map: {"a": "x", "b": [1, 2], "c": 3} puts a in the texts, b in the
        // lists and c in the numbers. A value of another type, such as None, is dropped.
        if (IsText(v))
            m_mapTexts[sKey] = PyToText(v).Text();
        else if (PyList_Check(v.ptr()))
        {
            try
            {
                m_mapLists[sKey] = ListToDoubles(v);
            }
            catch (bp::error_already_set const&)
            {
                // A bad list costs only its own key. Without the clearing, the error would still
                // be pending at the next Python call.
                PyErr_Clear();
            }
        }
        else if (ToDouble(v, dValue))
            m_mapNumbers[sKey] = dValue;
    }
    // A description inside the value wins over the outer default, unless it is empty, so this has
    // to follow the loop.
    if (std::wstring const s = GetText("sample description"); !s.empty())
        m_sDescription = CStr(s);
    return true;
}

double CUDRSample::GetNumber(std::string const& sName) const
{
    auto const it = m_mapNumbers.find(sName);
    return it == m_mapNumbers.end() ? 0.0 : it->second;
}

std::wstring CUDRSample::GetText(std::string const& sName) const
{
    auto const it = m_mapTexts.find(sName);
    return it == m_mapTexts.end() ? std::wstring() : it->second;
}

CVXField* CUDRSample::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* pButton = new CVXButtonField(m_nCtrlId);
    m_pSet->m_pForm->AddField(pButton);
    m_pSet->m_pForm->AddField(new CVXStaticField(m_nDescCtrlId));
    return pButton;
}

void CUDRSample::ApplyToEditor(CVXBaseView& form)
{
    ShowText(form, m_nCtrlId, m_sLabel);
    ShowText(form, m_nDescCtrlId, m_sDescription);
}

bool CUDRSubDialog::Update(bp::dict const& d)
{
    m_sLabel = TextOf(d, "label");
    m_sControls = TextOf(d, "controls");
    return true;
}

CVXField* CUDRSubDialog::CreateField()
{
    if (!m_pSet || !m_pSet->m_pForm)
        return nullptr;
    auto* pButton = new CVXButtonField(m_nCtrlId);
    m_pSet->m_pForm->AddField(pButton);
    if (m_pSet->m_pEditor)
        m_pParent = m_pSet->m_pEditor;
    return pButton;
}

void CUDRSubDialog::ApplyToEditor(CVXBaseView& form)
{
    ShowText(form, m_nCtrlId, m_sLabel);
}

bool CUDRGraphBars::Update(bp::dict const& d)
{
    bp::object const value = d.get("value");
    // A value that is not a tuple, is empty or does not start with a number keeps the bars as they
    // were, yet the dict counts as accepted.
    if (!PyTuple_Check(value.ptr()) || bp::len(value) < 1)
        return true;
    double dFirst = 0.0;
    if (!ToDouble(value[0], dFirst))
        return true;
    double dSecond = 0.0;
    if (bp::len(value) >= 2 && ToDouble(value[1], dSecond))
    {
        // The ends may come in either order: (5, 2) gives low 2 and high 5.
        m_dLow = std::min(dFirst, dSecond);
        m_dHigh = std::max(dFirst, dSecond);
        m_eBars = eRange;
    }
    else
    {
        // With one usable number, as in (5,) or (5, None), m_dHigh keeps its old value, so it has
        // a meaning only with eRange.
        m_dLow = dFirst;
        m_eBars = eOneBar;
    }
    return true;
}

bool CUDRDFTModel::Update(bp::dict const& d)
{
    if (!PyDict_Check(d.get("value").ptr()))
        return false;
    m_sSampleId = TextOf(d, "sample id");
    return true;
}

// The lists hold unique_ptrs, which cannot be copied, so the copy is made by the assignment, which
// clones each control.
SUDRControlSet::SUDRControlSet(SUDRControlSet const& other)
{
    *this = other;
}

SUDRControlSet& SUDRControlSet::operator=(SUDRControlSet const& other)
{
    // The loop clears each list before reading the other set's, which on the same set would
    // destroy the controls to be cloned.
    if (this == &other)
        return *this;
    // With the counters copied, a control made later in the copy gets ids after those the clones
    // already carry.
    m_anNext = other.m_anNext;
    m_vOrder = other.m_vOrder;
    for (std::size_t i = 0; i < m_aLists.size(); ++i)
    {
        m_aLists[i].clear();
        for (auto const& p : other.m_aLists[i])
        {
            m_aLists[i].push_back(p->Clone());
            // A clone still points to the set it came from and would otherwise add its fields to
            // that set's form.
            m_aLists[i].back()->m_pSet = this;
        }
    }
    m_sSetId = other.m_sSetId;
    m_pForm = nullptr;
    m_pEditor = nullptr;
    return *this;
}

bool SUDRControlSet::UpdateFromDict(bp::dict const& d)
{
    int const eKind = KindFromTypeName(TextOf(d, "type"));
    if (eKind == eUDRNone)
        return false;
    CStr const sId = TextOf(d, "id");
    // A missing id reads as an empty text, so dicts without an id all share one control.
    CUDRControl* pControl = FindControl(sId);
    bool const fNew = pControl == nullptr;
    if (fNew)
    {
        std::unique_ptr<CUDRControl> p = MakeControl(eKind);
        p->m_sId = sId;
        p->m_pSet = this;
        TakeIds(*this, *p);
        pControl = p.get();
        m_aLists[static_cast<std::size_t>(kListOf[eKind])].push_back(std::move(p));
    }
    // A dict whose type differs from the kind already held under its id changes nothing but still
    // returns true.
    if (pControl->m_eKind == eKind && !pControl->Update(d))
        return false;
    if (fNew)
        m_vOrder.push_back(sId);
    return true;
}

CUDRControl* SUDRControlSet::FindControl(CStr const& sId) const
{
    for (int iList : kSearchOrder)
        for (auto const& p : m_aLists[static_cast<std::size_t>(iList)])
            if (p->m_sId.Compare(sId) == 0)
                return p.get();
    return nullptr;
}

void SUDRControlSet::CreateFields(CVXBaseView* pForm, CVXBaseView* pEditor)
{
    // The first form stays the set's form; a call with another one is ignored as a whole, its
    // editor included.
    if (pForm && !m_pForm)
        m_pForm = pForm;
    if (pForm && pForm != m_pForm)
        return;
    if (pEditor)
        m_pEditor = pEditor;
    for (CStr const& sId : m_vOrder)
        if (CUDRControl* p = FindControl(sId))
            p->CreateField();
}

CStr SUDRControlSet::GetReportTitle() const
{
    // An id held by a control of another kind fails FindAs's cast and counts as absent.
    auto const* p = FindAs<CUDRTextField>(L"report title");
    return p ? p->m_sValue : CStr();
}

bool SUDRControlSet::IsShowTitle() const
{
    auto const* p = FindAs<CUDRCheckBoxField>(L"show title");
    return p && p->m_bValue;
}

bool SUDRControlSet::IsShowBitmap() const
{
    auto const* p = FindAs<CUDRCheckBoxField>(L"show bitmap");
    return p && p->m_bValue;
}

CStr SUDRControlSet::GetBitmapPath() const
{
    auto const* p = FindAs<CUDRFileSelect>(L"bitmap button");
    if (!p)
        return CStr();
    if (CFileSpec(p->m_sValue).IsComplete())
        return p->m_sValue;
    return CDefaults::Instance().m_strProgramFolder + p->m_sValue;
}

double SUDRControlSet::GetBitmapWidth() const
{
    auto const* p = FindAs<CUDRNumericField>(L"bitmap width");
    return p ? p->m_dValue : 2.0;
}

double SUDRControlSet::GetBitmapHeight() const
{
    auto const* p = FindAs<CUDRNumericField>(L"bitmap height");
    return p ? p->m_dValue : 0.25;
}
