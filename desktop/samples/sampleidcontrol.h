// NewSampleIDControl: the part of a sample, method or default sample (type 250) that makes
// identifiers and file names for new samples: a sequence number shown through an identifier
// template whose "~" are digit places ("~~~-~~~" and 42 give 000-042), a file-name template
// whose "$" stands for the identifier, and whether new files go to a folder of their own
// and are numbered from this control. The document decides which control a new sample
// consults and when its sequence advances; the control is edited inside the sample
// information editors.
//
// Stored image, version 4 (little-endian; "text" is the CStr stored form):
//
//   u8 version 4   u32 sequence   text identifier template   text file-name template
//   u16 auto-number flag   u16 own-folder flag   text folder
//
// Version 1 holds the sequence and a 9-byte narrow template followed by 133 bytes of old
// texts, versions 2 and 3 the sequence and the template text (2 with three old texts
// after it); they leave the file-name template "$", the flags 0 and the folder default.
#pragma once

#include "coordsubset.h"
#include "cstr.h"
#include "filespec.h"

#include <cstdint>
#include <map>

class CFileNameTemplateEditField;
class CSampleSeqEditField;
class CVXBaseView;

class NewSampleIDControl : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eSubsetType = 250
    };
    enum : std::uint8_t
    {
        eVersion = 4
    };
    enum : int
    {
        eErrorSequenceText = 2,  // a typed identifier without its sequence
        eErrorTemplateNoMark = 7 // a file-name template without "$"
    };
    enum : unsigned int
    {
        eTextBadSequence = 1811,
        eTextSequenceWrapped = 1812,
        eTextTemplateNoMark = 1813,
        eMaxSequenceChars = 25,
        eMaxFileNameTemplateChars = 51
    };

    // A part of the document: connects and loads its segment (cleared when that fails).
    explicit NewSampleIDControl(CCoordSubset* pParent);
    // A control of no document, with the cleared settings.
    NewSampleIDControl();
    // A control of no document with another's stored settings.
    explicit NewSampleIDControl(NewSampleIDControl const& other);
    NewSampleIDControl& operator=(NewSampleIDControl const&) = delete;
    ~NewSampleIDControl() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetType); }
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    // Keeps the sequence this control has reached.
    int LoadFrom(CFileSpec const& path, int iMode) override;
    CContainer* OpenEditor() override { return nullptr; }

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return eVersion; }

    // The sequence's low digits in the template's "~" places.
    CStr BuildSampleId() const;
    // The next sequence; one that needs more digits than the template has places starts
    // again at 0, which the user is told (text 1812).
    void Advance();
    // The name of a new sample's file: the template's "$" (or " $" appended where there is
    // none) replaced by the identifier; an empty text means the stored template. Always one
    // file name: whatever a template from a file holds, the name cannot leave its folder.
    CStr BuildFileName(CStr const& sTemplate) const;
    CStr NextFileName(bool fAdvance, CStr const& sTemplate);
    CStr GetDefaultFileName() const { return BuildFileName(m_sFileNameTemplate); }
    // The control's own file sets the sequence; another file's first value stays in force
    // for the control's lifetime. Returns the sequence now in force.
    std::uint32_t SetSequence(CFileSpec const& file, std::uint32_t ulSequence);
    bool HasSequenceFor(CFileSpec const& file) const;
    void CopySettings(NewSampleIDControl const& other);
    CStr const& GetIdTemplate() const { return m_sIdTemplate; }
    void SetIdTemplate(CStr const& sTemplate) { m_sIdTemplate = sTemplate; }
    void ResetFolder();
    // The folder new sample files go to when the control has one of its own; a folder that
    // sign-in does not allow gives the program's data folder.
    CStr GetNewSampleFolder() const;

    // The sequence field's rules on a typed identifier: error 2 (text 1811) unless it has
    // at least three digits that make a 32-bit number; 0 when valid.
    static int ValidateTypedId(CStr const& sText);
    // A valid typed identifier becomes the template (its digits as "~") and, for the
    // control's own file, the sequence.
    void CommitTypedId(CStr const& sText);
    // Error 7 (text 1813) for a template without "$", else 0.
    static int ValidateFileNameTemplate(CStr const& sText);

    // The control's fields in an editor, which owns them: with a folder control (2401) the
    // sequence, folder and numbering fields with their rules, else the sequence field alone;
    // then the file-name template field where the form has one (1165).
    void AddSequenceFields(CVXBaseView& editor);
    CSampleSeqEditField* AddSequenceField(CVXBaseView& editor, int iControlId);
    CFileNameTemplateEditField* AddFileNameTemplateField(CVXBaseView& editor, int iControlId);

    CStr m_sNextId; // the identifier the sequence field shows; not stored
    std::uint32_t m_nSequence = 0;
    CStr m_sIdTemplate;
    CStr m_sFileNameTemplate;
    std::uint16_t m_fAutoNumber = 0;
    std::uint16_t m_fUseFolder = 0;
    CStr m_sFolder;

private:
    std::map<CFileSpec, std::uint32_t> m_mapSequences; // other files' sequences; not stored
};

// The folder of the sample file selector: the default of a control's own folder.
CStr GetDefaultSampleFolder();
// The folder new samples go to and sample selectors open on: the sample selector's last
// folder, else the data folder.
CStr CurrentSampleFolder();
