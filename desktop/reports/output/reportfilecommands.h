// The unit menu's commands that report files the user chooses: a list of service-test
// files, their reports, the reports of sample files, and report files reopened in their
// windows. Each starts from a fresh screen destination; with several files the reports of
// service-test and sample files first ask where they go and what they hold (form 1128),
// and Cancel there ends the command. The choice of files goes through a function that
// tests replace; the service-test documents are reached through an interface that their
// library installs (until then their pattern is "*.ZEZ" and none of them loads).
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <vector>

class CReportDest;
class CReportModel;

class IServiceTestReports
{
public:
    virtual ~IServiceTestReports() = default;
    // The file pattern of the family's documents.
    virtual CStr GetServiceTestPattern(int iFamily) = 0;
    // Opens the file as a service-test sample and builds its reports into the model; false
    // when it does not load.
    virtual bool BuildServiceTestReports(int iFamily, CFileSpec const& file,
                                         CReportModel& model) = 0;
};

// The installer keeps it alive; null puts the default back.
void SetServiceTestReports(IServiceTestReports* pReports);
// The families' document patterns while no reports are installed, from the script families'
// table (installed by the service tests; without it "*.ZEZ").
using TServiceTestPattern = CStr (*)(int iFamily);
void SetServiceTestPatterns(TServiceTestPattern pfn);
IServiceTestReports& GetServiceTestReports();

struct SReportFileChoice
{
    unsigned int m_uiTitleText = 0;
    int m_iKind = 0;              // the selector settings' data kind (its folder)
    CStr m_sPattern;              // the name pattern the selection starts with
    int m_iFilterType = -1;       // the file type listed; -1: the pattern's
    int m_iSecondFilterType = -1; // a second file type listed, or -1
    bool m_fMustExist = false;
};
// The chosen files; none when the choice was cancelled.
using TChooseReportFiles = std::vector<CFileSpec> (*)(SReportFileChoice const& choice);
TChooseReportFiles SetReportFileChooser(TChooseReportFiles pfnChoose);
// The files chosen through the chooser in force (the file selector, or a test's).
std::vector<CFileSpec> ChooseReportFiles(SReportFileChoice const& choice);

// How one sample file is reported (the samples' own, unless a test replaces it); fSingle
// when it is the only file chosen.
using TReportSampleFile = void (*)(CFileSpec const& file, CReportDest const& destination,
                                   bool fSingle);
TReportSampleFile SetSampleFileReporter(TReportSampleFile pfnReport);

enum : unsigned int
{
    eListServiceTestTitle = 2093,
    eReportServiceTestTitle = 2092,
    eReportSampleFilesTitle = 2080,
    eOpenReportFilesTitle = 1590
};

void ListServiceTestFiles(int iFamily);
void ReportServiceTestFiles(int iFamily);
void ReportSampleFiles(int iFamily);
void OpenReportFiles(int iFamily);

// Gives the unit menu the four commands (start-up calls it once).
void InstallReportFileCommands();
