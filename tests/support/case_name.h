#pragma once
// The name of a parameterised test's case, taken from its `name` member, so that CTest lists
// every case by a name that stays the same from build to build.

#include <gtest/gtest.h>

#include <string>

namespace kova::test {

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& test) {
    return std::string(test.param.name);
}

}  // namespace kova::test
