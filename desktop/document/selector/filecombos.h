// The combo fields that let a form pick a document of one kind from a drop-down list: the
// files of the data kind's working folder (or of every folder of its library) by their
// display name, kept up to date when a folder changes, and a last entry that opens the file
// selector for any other file. CComboAddBrowseCtrl keeps the browse entry and the folder
// times, CFileSelectComboField lists the files of one pattern, CMethodCombo lists method
// documents with the type's default method first.
//
// The form creates the field and hands it to its view, which deletes it; the current file
// text and the selector settings belong to the caller and outlive the field.
#pragma once

#include "comboboxfield.h"
#include "cstr.h"
#include "datetime.h"
#include "filespec.h"

#include <cstdint>
#include <map>
#include <vector>

class CCoordSubset;
class CFileSelectorInfo;

// The document of the main frame's active document frame, or null; the main frame installs
// it (the browse entry's columns follow its type).
using TActiveDocumentHook = CCoordSubset* (*)();
void SetActiveDocumentHook(TActiveDocumentHook pfn);

class CComboAddBrowseCtrl : public CVXComboBoxField
{
public:
    enum : unsigned int
    {
        eBrowseText = 2840,
        eBrowseTitleText = 1613,
        eBrowseOkText = 2429,
        eBrowseMode = 4,
        eDisplayNameAttribute = 4
    };
    struct SAttributeFilter
    {
        bool m_fMustEqual = true;
        CStr m_sValue;
        std::uint16_t m_uwAttribute = 0;
    };

    CComboAddBrowseCtrl(int iControlId, CStr* pCurrentFile, CFileSelectorInfo* pInfo,
                        CStr const& sPattern);

    bool Attach(CVXBaseView* pView) override;
    CStr GetItemText(int iIndex) override;
    void OnEditChange() override;
    bool OnSelChangeHook() override { return true; }
    virtual bool GetSelectedFile(CFileSpec& file);
    virtual void UpdateList();

    void SetCurrentFile(CStr const& sName);
    CStr const& GetCurrentFile() const { return *m_pCurrentFile; }
    bool GetSelectedFileOrCurrent(CFileSpec& file);
    void AddAttributeFilter(SAttributeFilter const& filter) { m_Filters.push_back(filter); }
    void ShowBrowseEntry(bool fShow) { m_fShowBrowse = fShow; }
    std::vector<CStr> const& GetPaths() const { return m_Paths; }
    // The attribute column groups the last browse asked for.
    std::vector<int> const& GetBrowseColumnGroups() const { return m_LastColumnGroups; }

    // The selector the browse entry runs; tests put theirs in. True when a file was chosen.
    using TBrowseRunner = bool (*)(CComboAddBrowseCtrl& combo, CStr const& sInitialPath,
                                   CFileSpec& chosen);
    static void SetBrowseRunner(TBrowseRunner pfn);

protected:
    virtual void Rebuild(bool fForce);
    bool FolderChanged();
    void Browse(int iAttribute);
    void AppendBrowseEntry();
    bool IsBrowseItem(int iIndex);
    // The item's path index, -1 for special entries and the browse entry.
    int PathIndex(int iIndex);
    int AddFileItem(CStr const& sPath, CStr const& sName, bool fSelect);

    std::vector<CStr> m_Paths;
    CStr* m_pCurrentFile;
    CStr m_sBrowseText;
    CStr m_sPattern;
    CFileSelectorInfo* m_pInfo;
    bool m_fLibraryFolder = false;
    int m_iLastSelection = -1;
    std::map<CStr, TTime64> m_mapFolderTimes;
    bool m_fShowBrowse = true;
    std::vector<SAttributeFilter> m_Filters;
    std::vector<int> m_LastColumnGroups;
};

class CFileSelectComboField : public CComboAddBrowseCtrl
{
public:
    CFileSelectComboField(int iControlId, CFileSelectorInfo* pInfo, CStr* pCurrentFile,
                          CStr const& sPattern, bool fShowCurrentFile, CStr const& sCreatorFilter);

    void OnDropDown() override { Rebuild(true); }
    bool OnSelChangeHook() override;
    bool GetSelectedFile(CFileSpec& file) override;
    void UpdateList() override { Rebuild(false); }
    void Refresh() override { Rebuild(true); }
    virtual void FillList();
    virtual bool AcceptFile(CFileSpec const& /*file*/) { return true; }

    void SetEmptyEntry(CStr const& sText)
    {
        m_fAddEmptyEntry = true;
        m_sEmptyEntryText = sText;
    }

protected:
    void Rebuild(bool fForce) override;
    void ListFiles();

    bool m_fShowCurrentFile;
    CStr m_sCreatorFilter;
    bool m_fAddEmptyEntry = false;
    CStr m_sEmptyEntryText;
};

class CMethodCombo : public CFileSelectComboField
{
public:
    enum : unsigned int
    {
        eDefaultMethodText = 1833,
        eMethodKind = 3
    };

    CMethodCombo(int iControlId, CStr* pCurrentFile, int iDocumentType, CStr const& sCreatorFilter);

    void FillList() override;

protected:
    int m_iDocumentType;
};
