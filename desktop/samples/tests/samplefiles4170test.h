// The fixture of the tests that keep this instrument's sample documents in real files: a
// temporary folder, a file subsystem whose default sample and method the fixture puts in
// place, the registered document types, and a fresh log whose pending messages the test
// reads.
#pragma once

#include "defaultsample4170.h"
#include "fileselectorinfo.h"
#include "filesubsystem.h"
#include "logger.h"
#include "method4170.h"
#include "samplefamily4170.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CTestFiles : public CFileSubsystem
{
public:
    CTestFiles() : CFileSubsystem(CStr(L"4175")) {}
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
    // The samples' record, as set-up makes it, with its working folder.
    void SetSampleFolder(CStr const& sFolder)
    {
        auto pInfo = std::make_shared<CFileSelectorInfo>(CStr(L"SampleDirectoryInfo"),
                                                         CStr(L"data"), CStr(L"*.SMP"), 0, 1944);
        pInfo->SetDirectory(sFolder);
        m_mapInfos[1] = pInfo;
    }
};

class CSampleFiles4170Test : public ::testing::Test
{
protected:
    CSampleFiles4170Test() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            Manager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&Manager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        m_Files.SetDefault(1401, CreateDefaultSample4170(Manager(), Path(L"4175.SMP"),
                                                         CStr(L"4175"), CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
    }
    ~CSampleFiles4170Test() override
    {
        SetDocumentFileManager(nullptr);
        CLogger::SetInstance(m_pOldLogger);
    }

    CFileManager& Manager() { return m_Files.GetFileManager(); }
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> v;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            v.push_back(m.m_sText.Text());
        return v;
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    CTestFiles m_Files;
};
