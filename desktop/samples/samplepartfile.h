// What the sample parts that also live alone in a file of their own (analysis conditions,
// cups) share: binding to a file that may not exist yet, and the attributes their file
// carries when they are its document. ConnectAndLoadIfStored is the part base's.
#pragma once

#include "coordsubset.h"

#include <functional>

// ConnectAndLoad for an existing file; a new file has nothing to read yet, so it is only
// connected.
void BindPartToFile(CCoordSubset& part, CFileSpec const& path);

// When the part is its file's document: attribute 0 the application registered for the type,
// 1 "V01.00", 2 the kind word, 4 the title; then the file is committed. A child part leaves
// the file alone.
void NamePartFile(CCoordSubset& part, CSubsetFile* pFile, std::uint16_t uwType,
                  wchar_t const* pszKind);

// The member-description texts of an enumeration: uiCount consecutive texts from uiFirstId;
// other values have none.
template <class E>
std::function<CStr(E)> SampleEnumTexts(unsigned int uiFirstId, unsigned int uiCount)
{
    return [uiFirstId, uiCount](E e)
    { return static_cast<unsigned int>(e) < uiCount ? CStr(uiFirstId + e) : CStr(); };
}
