#pragma once

// Boost.Python still includes Boost headers that announce their deprecation in every build
// (the global bind placeholders, boost/detail/iterator.hpp); it relies on them as they are.
#ifndef BOOST_BIND_GLOBAL_PLACEHOLDERS
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#endif
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
#include <boost/python.hpp>
