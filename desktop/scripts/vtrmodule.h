// The helper module "vtr" that report scripts program against, as three Python texts
// joined in this order: the common part (graphs, tables, summaries, errors, sample
// information), the pycnometry accessors and the controls.
#pragma once

#include <string>

std::string const& GetVtrModuleSource();
