#include "versionheader.h"

#include <limits>

int ReadVersion(std::istream& in, std::string_view svLabel)
{
    if (!in.good())
        return 0;
    std::string sLine;
    std::getline(in, sLine);
    if (sLine.starts_with(svLabel))
    {
        // A header without its line feed ends the file; seekg clears that end.
        in.seekg(static_cast<std::streamoff>(svLabel.size()));
        int iVersion = 0;
        in >> iVersion;
        return iVersion;
    }
    // A file of an older layout starts with its data: give the reader all of it, also
    // when the first line was its only one.
    in.clear();
    in.seekg(0);
    return 0;
}

std::string MakeVersionString(std::string_view svLabel, int iVersion)
{
    return std::string(svLabel) + ' ' + std::to_string(iVersion) + '\n';
}

std::string MakeSectionHeading(std::string_view svHeading)
{
    return "# " + std::string(svHeading) + '\n';
}

void SkipSectionHeading(std::istream& in)
{
    while (in.good())
    {
        int const c = in.get();
        if (!in.good())
            return;
        if (c == '\n')
            continue;
        if (c == '#')
        {
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            continue;
        }
        in.unget();
        return;
    }
}
