// The problem-diagnostic package. CProblemDiagnosticData keeps the five texts about the user
// and the problem in the unit's problem-diagnostic file, so that they are there next time;
// CProblemDiagnosticDlg edits them, lets the user choose sample files and writes one ZIP
// archive for support with a user-information text, those files, the settings, the unit's
// information file, its instrument log and its calibration file.
//
// The archive is written by libzip, which reads its sources when it closes the archive: the
// user information and the calibration copy wait in a private folder until then, and libzip
// writes the archive beside the chosen path and renames it only once complete, so a failure
// leaves no archive behind.
#pragma once

#include "coordsubset.h"
#include "cstr.h"
#include "filespec.h"
#include "formdialog.h"
#include "unitprobdiag.h"

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInstrumentSystemBase;
class CVXListBoxField;
class CVXTextEditField;

class CProblemDiagnosticData : public CCoordSubset, public CUnitProblemDiagnostics
{
public:
    enum : std::uint16_t
    {
        eType = 1617
    };
    enum : unsigned int
    {
        eUnreadableText = 1420
    };
    enum : std::size_t
    {
        eUserTexts = 5
    };

    // Bound to the file for edit and read from it; a file without the part gets it at once.
    CProblemDiagnosticData(CFileManager* pHub, CFileSpec const& path);
    // The record alone, without file.
    explicit CProblemDiagnosticData(CFileManager* pHub);

    std::int16_t GetSubsetId() override { return eType; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    bool ReloadFromFile() override;
    bool SaveToFile() override;
    bool Edit(CInstrumentSystemBase& system) override;

    std::array<CStr, eUserTexts> m_asUserText;
};

// The unit's part bound to its problem-diagnostic file, for the instrument system.
std::unique_ptr<CUnitProblemDiagnostics>
MakeProblemDiagnostics(std::shared_ptr<CInstConfigBase> const& pConfig);

// What a package takes from the unit; PackageUnitOf fills it from an instrument system.
struct SPackageUnit
{
    CStr m_sSerial;
    CFileSpec m_ini;
    CFileSpec m_info;
    CFileSpec m_log;
    CFileSpec m_cal;
    std::function<void()> m_fnWriteInfo; // rewrites m_info first
};
SPackageUnit PackageUnitOf(CInstrumentSystemBase& system);

enum : unsigned int
{
    eUserInfoFirstText = 2909, // to 2914: the headings of the user information's lines
    eArchiveNameText = 2916,
    eAddSamplesTitleText = 1613,
    eProblemDiagnosticsText = 30470
};

// The archive's name proposed for the serial on that day, safe as a file name.
CStr ProposedPackageName(CStr const& sSerial, std::tm const& date);
// The user information: UTF-16LE from the mark U+FEFF, each heading with its text on a line
// that ends in "\n" alone.
std::string BuildUserInformation(std::array<CStr, CProblemDiagnosticData::eUserTexts> const& asText,
                                 CStr const& sFreeText);

// Asks where the archive goes (the proposed name in the folder of data kind 17) and writes it
// there. False when cancelled or when it could not be written (a file error is shown then).
bool CreateProblemPackage(std::array<CStr, CProblemDiagnosticData::eUserTexts> const& asText,
                          CStr const& sFreeText, std::vector<CFileSpec> const& chosen,
                          SPackageUnit const& unit);

// The save selector's answer: the chosen path, or an empty one when cancelled. The program's
// file selector unless a test puts its own; the previous one back.
using TPackagePathChooser = CFileSpec (*)(CStr const& sFolder, CStr const& sProposed);
TPackagePathChooser SetPackagePathChooser(TPackagePathChooser pfn);

class CProblemDiagnosticDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1329,
        eFilesId = 2505,
        eAddId = 2510,
        eRemoveId = 2507,
        eRemoveAllId = 2509,
        eCreateId = 2504,
        eFreeTextId = 2508
    };

    CProblemDiagnosticDlg(CProblemDiagnosticData& data, CInstrumentSystemBase& system);

    bool OnInitDialog() override;
    std::vector<CFileSpec> const& GetFiles() const { return m_files; }

private:
    void FillList(int iSelect);
    void UpdateButtons();
    int OnSelChange(zEvent* pEvent);
    int OnAdd(zEvent* pEvent);
    int OnRemove(zEvent* pEvent);
    int OnRemoveAll(zEvent* pEvent);
    int OnCreate(zEvent* pEvent);

    CProblemDiagnosticData& m_data;
    CInstrumentSystemBase& m_system;
    std::vector<CFileSpec> m_files;
    CStr m_sFreeText;
    std::vector<CVXTextEditField*> m_texts;
    CVXListBoxField* m_pList = nullptr;
    CVXField* m_pRemove = nullptr;
    CVXField* m_pRemoveAll = nullptr;
};
