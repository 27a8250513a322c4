// CSelectiveAdsSignalEditor: the tag names under which an outside process-control system
// knows the sixteen signals of the selective adsorption equipment. Kept in the
// application's INI file, section "Selective Adsorption", one key per signal; a stored
// value is tag + separator + suffix, the separator being the section's "SuffixSeparator"
// (empty: the tag alone). The person edits the tags; the suffixes stay. Making the editor
// runs it modally under the main window before the constructor returns.
#pragma once

#include "formdialog.h"

#include <vector>

class CSelectiveAdsSignalEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1386,
        eFirstFieldId = 600,
        eFirstLabelId = 700,
        eMaxTagLength = 25,
        eSignalCount = 16,
        eValueCapacity = 128
    };

    struct SSignal
    {
        CStr m_sKey; // the INI key, shown as the field's label
        CStr m_sDefaultTag;
        CStr m_sTag;
        CStr m_sSuffix;
    };

    CSelectiveAdsSignalEditor();
    ~CSelectiveAdsSignalEditor() override;

    bool BindFields() override;
    bool OnAccept() override;

    std::vector<SSignal> const& GetSignals() const { return m_signals; }
    CStr const& GetSeparator() const { return m_sSeparator; }
    // True when the dialog ended with OK.
    bool IsAccepted() const { return m_fAccepted; }

    // What follows the separator's first occurrence in the tag moves into the suffix.
    static void SplitTag(CStr& sTag, CStr& sSuffix, CStr const& sSeparator);
    // tag + separator + suffix when the tag and the separator are both there, else the tag.
    static CStr JoinTag(CStr const& sTag, CStr const& sSuffix, CStr const& sSeparator);

private:
    void LoadSignals();

    std::vector<SSignal> m_signals;
    CStr m_sSeparator;
    bool m_fAccepted = false;
};
