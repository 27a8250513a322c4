// The version header line and section heading lines that the controller's own text files
// share (the set-up options files and the data files). A file begins with its header, the
// label, one blank and the version number; a section begins with "# " and its title.
// Readers accept every older version, so a file without a header reads as version 0.
#pragma once

#include <istream>
#include <string>
#include <string_view>

// The version of the file behind the stream: when its first line begins with the label,
// the number after it, the stream left just behind the number; otherwise 0, the stream
// back at its beginning. A stream that is not good gives 0 and is not read.
int ReadVersion(std::istream& in, std::string_view svLabel);

// "label version\n".
std::string MakeVersionString(std::string_view svLabel, int iVersion);

// "# heading\n".
std::string MakeSectionHeading(std::string_view svHeading);

// Skips empty lines and heading lines, up to the first other character.
void SkipSectionHeading(std::istream& in);
