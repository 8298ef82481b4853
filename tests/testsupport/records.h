// Comparing setup data records field by field, from the records' field lists: a failure
// names the field that differs.
#pragma once

#include <gtest/gtest.h>

#include "setup/struct.h"

template <class T>
void ExpectSameRecord(const T& expected, const T& actual) {
  ForEachFieldPair(expected, actual, [](const char* name, const auto& a, const auto& b, auto) {
    EXPECT_TRUE(a == b) << "field " << name << ": expected " << testing::PrintToString(a)
                        << ", got " << testing::PrintToString(b);
  });
}
