// What the document frame asks of the layers above it. The frame sits below the main frame,
// the samples, the user-defined reports and the shell's sign-in, so each of them installs
// its own small interface at start-up (tests install fakes); none is owned here. Without an
// installed interface the frame behaves as if there were no such document or window: no
// sample, no user-defined report, no main frame, sign-in letting everyone save.
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <cstdint>
#include <ctime>

class CContainer;
class CCoordSubset;
class CReportDest;

// The main frame's dealings with document frames.
class CFrameMainWindow
{
public:
    virtual ~CFrameMainWindow() = default;
    virtual void AddDocumentFrame(CContainer* pFrame) = 0;
    virtual void RemoveDocumentFrame(CContainer* pFrame) = 0;
    // Drops the attributes remembered for a file that is about to change.
    virtual void ForgetAttributes(CStr const& sPath) = 0;
    // The save-as command on the frame's document; false when nothing was saved.
    virtual bool SaveRegisteredDocumentAs(CContainer* pFrame, bool fSaveAs) = 0;
};
void SetFrameMainWindow(CFrameMainWindow* pMain);
CFrameMainWindow* GetFrameMainWindow();

// The sample documents' operations the frame uses.
class CFrameSamples
{
public:
    virtual ~CFrameSamples() = default;
    virtual bool IsSample(CCoordSubset& part) = 0;
    virtual int GetStatus(CCoordSubset& part) = 0;
    virtual CStr GetSampleTitle(CCoordSubset& part) = 0;
    // Whether the sample has what its reports need.
    virtual bool IsReportAvailable(CCoordSubset& part) = 0;
    // Records the text in the sample's own log; false when it could not.
    virtual bool LogEvent(CCoordSubset& part, CStr const& sText, std::time_t tWhen) = 0;
    virtual CStr GetOwnFolder(CCoordSubset& part) = 0;
    // fAtCommand: the one sample the user asked to see reported.
    virtual void ReportSampleFile(CFileSpec const& path, CReportDest& destination,
                                  bool fAtCommand) = 0;

    // What the main frame's file commands ask of samples; without samples they leave
    // everything as it is.
    // Gives the path the default folder and extension of the document type's files.
    virtual void SetDefaultFileName(CFileSpec& /*path*/, std::uint16_t /*uwType*/) {}
    // The default document hands out the next sample identification and saves itself, so
    // that the advanced sequence number is stored.
    virtual void AdvanceSampleId(CCoordSubset& /*defaultDocument*/) {}
    // A new sample takes the sample-ID control of its type's default document.
    virtual void TakeDefaultSettings(CCoordSubset& /*sample*/, CCoordSubset& /*defaultDocument*/) {}
    // Replaces "$" in the sample-ID fields by the text, or by the next sequence number when
    // the text is empty.
    virtual void ApplySequenceId(CCoordSubset& /*part*/, CStr const& /*sText*/) {}
    // The file name the sample's information suggests; empty when none.
    virtual CStr GetDefaultName(CCoordSubset& /*part*/) { return CStr(); }
    // A sample reopened as a method forgets its sample-ID control.
    virtual void ResetSampleIdControl(CCoordSubset& /*part*/) {}
    // Reads sample number uwIndex of a data file of another format into the sample: the
    // number of samples the source holds, with what went wrong in sError. No sample class
    // of this program reads such a format.
    virtual std::uint16_t ImportSample(CCoordSubset& /*part*/, CStr& /*sError*/,
                                       CFileSpec const& /*source*/, std::uint16_t /*uwIndex*/)
    {
        return 0;
    }
};
void SetFrameSamples(CFrameSamples* pSamples);
CFrameSamples* GetFrameSamples();

// The user-defined report documents.
class CFrameUserReports
{
public:
    virtual ~CFrameUserReports() = default;
    virtual bool IsUserReport(CCoordSubset& part) = 0;
    virtual void RunScriptReport(CCoordSubset& part, CReportDest& destination) = 0;
};
void SetFrameUserReports(CFrameUserReports* pReports);
CFrameUserReports* GetFrameUserReports();

// Who is signed in, for sign-in mode (option flag 8).
class CFrameSignIn
{
public:
    virtual ~CFrameSignIn() = default;
    virtual bool IsAnalystUser() = 0;
    // Whether the signed-in role may save documents of the type.
    virtual bool MayEditDocumentType(int iType) = 0;
    virtual CStr GetCurrentUserText() = 0;
};
void SetFrameSignIn(CFrameSignIn* pSignIn);
CFrameSignIn* GetFrameSignIn();

// Lets the part base open its editors in a document frame.
void InstallDocumentFrameHook();
