#pragma once
// Names of the cases of value-parameterised tests: the case's index and its printed value, with
// every run of characters that a test name may not hold turned into one "_" ("3_abc_acb_1"). CTest
// lists the tests by these names, as the test program does.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

struct ParamName {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& info) const {
        std::string name = std::to_string(info.index);
        bool gap = true;
        for (const char c : testing::PrintToString(info.param)) {
            if (name.size() >= 48)
                break;
            if (std::isalnum(static_cast<unsigned char>(c))) {
                if (gap)
                    name += '_';
                name += c;
                gap = false;
            } else {
                gap = true;
            }
        }
        return name;
    }
};

} // namespace testing_support
