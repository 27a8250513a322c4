/*
 * Lets the person edit the tag names of a fixed set of signals and keeps them in the application's
 * INI file. LoadSignals fills m_signals from the table of defaults and the file, the edit fields
 * write straight into those entries, and OnAccept joins each tag with its suffix and stores it.
 * The signals must therefore be loaded before the fields are made, and the vector must not be
 * resized while the dialog runs.
 */
#include "selectiveadssignaleditor.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "editfield.h"
#include "inifile.h"

namespace
{
CStr const s_sSection(L"Selective Adsorption");

struct SSignalRow
{
    wchar_t const* m_pszKey;
    wchar_t const* m_pszTag;
    wchar_t const* m_pszSuffix;
};

// The position in this table ties a signal to its controls: row 1, Gas1, has field 601 and label
// 701. Reordering rows moves signals to other controls, while the keys still find their stored
// values.
SSignalRow const s_aRows[CSelectiveAdsSignalEditor::eSignalCount] = {
    {L"Trigger", L"GC01", L"INJ"},       {L"Gas1", L"FIC01", L"PV"},
    {L"Gas2", L"FIC02", L"PV"},          {L"Gas3", L"FIC03", L"PV"},
    {L"Gas4", L"FIC04", L"PV"},          {L"Gas5", L"FIC05", L"PV"},
    {L"Gas6", L"FIC06", L"PV"},          {L"TotalFlow", L"FI09", L"PV"},
    {L"TemperatureIn", L"TIC02", L"PV"}, {L"TemperatureOut", L"TIA12", L"PV"},
    {L"Pressure", L"PIC01", L"PV"},      {L"Valve1", L"VRP01", L"STATE"},
    {L"Valve2", L"VRP02", L"STATE"},     {L"Valve3", L"VRP03", L"STATE"},
    {L"Valve4", L"VRP04", L"STATE"},     {L"Valve5", L"HB BLOW", L"STATE"},
};

CIniFile ApplicationIni()
{
    return CIniFile(CDefaults::Instance().GetApplicationIniFile());
}
} // namespace

CSelectiveAdsSignalEditor::CSelectiveAdsSignalEditor()
    : CMessageFormDlg(GetAppMainWnd(), eTemplateId)
{
    LoadSignals();
    for (int i = 0; i < eSignalCount; ++i)
    {
        auto* pField = new CVXTextEditField(
            eFirstFieldId + i, &m_signals[static_cast<std::size_t>(i)].m_sTag, eMaxTagLength,
            CVXEditField::eOptEmptyAllowed | CVXEditField::eOptPrintable, 0, 0);
        AddField(pField);
        if (i == 0)
            SetCurrentField(pField);
    }
    // The dialog runs inside the constructor, so BindFields and OnAccept of this class are called,
    // but overrides in a class derived from it would not be.
    m_fAccepted = RunModal();
}

CSelectiveAdsSignalEditor::~CSelectiveAdsSignalEditor() = default;

void CSelectiveAdsSignalEditor::LoadSignals()
{
    CIniFile const ini = ApplicationIni();
    ini.ReadString(s_sSection, CStr(L"SuffixSeparator"), m_sSeparator, eValueCapacity, CStr());
    // Sized once: the fields hold pointers into the tags.
    m_signals.clear();
    m_signals.reserve(eSignalCount);
    for (SSignalRow const& row : s_aRows)
    {
        SSignal signal{CStr(row.m_pszKey), CStr(row.m_pszTag), CStr(), CStr(row.m_pszSuffix)};
        ini.ReadString(s_sSection, signal.m_sKey, signal.m_sTag, eValueCapacity,
                       signal.m_sDefaultTag);
        // With "." as separator, a stored "FIC01.PV" becomes tag "FIC01" and suffix "PV". A value
        // without the separator keeps the suffix from the table.
        SplitTag(signal.m_sTag, signal.m_sSuffix, m_sSeparator);
        m_signals.push_back(std::move(signal));
    }
}

// The labels show the INI keys, so the template needs no text of its own for them; a missing label
// is passed over.
bool CSelectiveAdsSignalEditor::BindFields()
{
    bool const fBound = CMessageFormDlg::BindFields();
    if (CWnd* pWnd = GetWnd())
        for (int i = 0; i < eSignalCount; ++i)
            if (CWnd* pLabel = pWnd->GetDlgItem(eFirstLabelId + i))
                pLabel->SetWindowText(m_signals[static_cast<std::size_t>(i)].m_sKey.Text());
    return fBound;
}

// The base class goes first; when it refuses, nothing is written.
bool CSelectiveAdsSignalEditor::OnAccept()
{
    if (!CMessageFormDlg::OnAccept())
        return false;
    CIniFile const ini = ApplicationIni();
    for (SSignal& signal : m_signals)
    {
        // A separator typed into a tag moves what follows it into the suffix.
        SplitTag(signal.m_sTag, signal.m_sSuffix, m_sSeparator);
        ini.WriteString(s_sSection, signal.m_sKey,
                        JoinTag(signal.m_sTag, signal.m_sSuffix, m_sSeparator));
    }
    return true;
}

void CSelectiveAdsSignalEditor::SplitTag(CStr& sTag, CStr& sSuffix, CStr const& sSeparator)
{
    if (sSeparator.IsEmpty())
        return;
    int const iAt = sTag.Find(sSeparator);
    if (iAt < 0)
        return;
    // The suffix is taken before the tag is cut, as both come from the same string. "A.B.C" gives
    // "A" and "B.C".
    sSuffix = sTag.Mid(iAt + sSeparator.GetLength());
    sTag = sTag.Left(iAt);
}

CStr CSelectiveAdsSignalEditor::JoinTag(CStr const& sTag, CStr const& sSuffix,
                                        CStr const& sSeparator)
{
    // An emptied tag is stored as an empty value, without a lone separator and suffix.
    if (sTag.IsEmpty() || sSeparator.IsEmpty())
        return sTag;
    return sTag + sSeparator + sSuffix;
}
