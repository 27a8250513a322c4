// Helpers of the material-data tests.
#pragma once

#include "numvect.h"

#include <initializer_list>

// Sizes the vector from the list first, then copies the values in list order.
inline CNumVector<double> Vector(std::initializer_list<double> values)
{
    CNumVector<double> v(static_cast<std::uint32_t>(values.size()));
    std::uint32_t ui = 0;
    for (double d : values)
        v[ui++] = d;
    return v;
}
