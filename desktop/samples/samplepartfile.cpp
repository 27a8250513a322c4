/*
 * Chooses how a sample part is tied to its file and labels files whose part has no parent.
 */
#include "samplepartfile.h"

#include "subsetfile.h"

void BindPartToFile(CCoordSubset& part, CFileSpec const& path)
{
    if (path.IsComplete() && path.FileExists())
        part.ConnectAndLoad();
    else
        part.Connect();
}

void NamePartFile(CCoordSubset& part, CSubsetFile* pFile, std::uint16_t uwType,
                  wchar_t const* pszKind)
{
    if (!pFile || part.GetParent())
        return;
    CFileManager* pManager = part.GetFileManager();
    // Without a file manager, attribute 0 is set to an empty text; attribute 3 is left untouched.
    pFile->SetAttribute(
        0, pManager ? pManager->GetApplicationName(static_cast<std::int16_t>(uwType)) : CStr());
    pFile->SetAttribute(1, CStr(L"V01.00"));
    pFile->SetAttribute(2, CStr(pszKind));
    pFile->SetAttribute(4, part.GetTitle());
    pFile->Commit();
}
