// The sample family of this instrument as the application's start-up registers it: the
// instrument types with their option sets, the document factories of the sample, method,
// default sample and the parts that are documents of their own files, and the sample
// operations the document frame and the file commands use. Also the instrument helpers that
// reports and the calibration data call.
#pragma once

#include "cstr.h"

#include <cstdint>

class CCoordSubset;
class CFileManager;
class CFileSpec;

namespace NKyn
{
class CDefaultSample4170;
}

CCoordSubset* CreateSample4170(CFileSpec const& path, int iMode);
// Bound only: the caller reads it when it needs to.
CCoordSubset* CreateMethod4170(CFileSpec const& path, int iMode);
CCoordSubset* CreateMethod4170(CFileSpec const& path, int iMode, bool fLoad);
// Makes the option set of the instrument type current before the document exists, so that
// the document takes it; the caller owns the document.
NKyn::CDefaultSample4170* CreateDefaultSample4170(CFileManager& manager, CFileSpec const& file,
                                                  CStr const& sInstrumentType, int iOpenMode);
CCoordSubset* CreateSampleForSpc(CFileManager* pHub, CFileSpec const& path, int iMode);
void RegisterDocumentTypes4170();
// Registers the option sets of the instrument types and makes sInstrumentType's current.
void RegisterInstrumentTypes4170(CStr const& sInstrumentType);

enum : int
{
    eFamilyApplication = 6
};
// The file manager reads the files of every application of the family as its own, under
// the family's application number.
void SetApplicationNames4170(CFileManager& manager);
// The statuses a sample file of the family can have, as the file selector's status list.
void SetFileStatusNames4170();

// Selectable columns of the tabular and summary reports.
int GetTabularColumnCount();
CStr GetDefaultCupName(int nNominalCellVolume, int iCupIndex);
std::uint16_t GetSampleCupCount(unsigned int uNominalCellVolume);
CStr GetByteEnumText(std::uint8_t ub);
// The name without the first occurrence of text 2557.
CStr GetReportHeaderAppName(CStr const& sName);

class CFrameSamples;
// The sample operations the document frame and the file commands use.
CFrameSamples& GetFrameSamples4170();
