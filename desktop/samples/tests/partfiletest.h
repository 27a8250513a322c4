// The fixture of the tests that keep sample parts in real container files: a temporary
// folder, an open-file manager that knows the application of the parts' types, and the
// parts' factories.
#pragma once

#include "coordsubset.h"
#include "sampleparts4170.h"
#include "subsetfile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <memory>

class CPartFileTest : public ::testing::Test
{
protected:
    CPartFileTest()
    {
        RegisterSamplePartFactories4170();
        for (std::int16_t iType : {1401, 1403, 1419})
            m_Manager.AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Manager);
    }
    ~CPartFileTest() override { SetDocumentFileManager(nullptr); }

    CFileSpec Path(std::wstring const& sName) const
    {
        return CFileSpec(CStr(m_Dir.Folder() + sName));
    }

    template <class TPart> std::unique_ptr<TPart> Open(std::wstring const& sName, int iMode)
    {
        CCoordSubset* p = OpenDocumentFile(Path(sName), iMode, 0);
        auto* pPart = dynamic_cast<TPart*>(p);
        if (!pPart)
            delete p;
        return std::unique_ptr<TPart>(pPart);
    }

    template <class TPart>
    std::unique_ptr<TPart> Create(std::uint16_t uwType, std::wstring const& sName)
    {
        CCoordSubset* p = CreateDocumentForType(uwType, Path(sName), 4, 0);
        auto* pPart = dynamic_cast<TPart*>(p);
        if (!pPart)
            delete p;
        return std::unique_ptr<TPart>(pPart);
    }

    // Attributes 0, 1, 2 and 4 of the part's file.
    static std::vector<std::wstring> Attributes(CCoordSubset& part)
    {
        std::vector<std::wstring> texts;
        CSubsetFile* pFile = part.GetRootFile();
        for (std::int16_t iId : {0, 1, 2, 4})
            texts.push_back(pFile ? pFile->GetAttribute(iId).Text() : L"?");
        return texts;
    }

    CTempDir m_Dir;
    CFileManager m_Manager;
};
