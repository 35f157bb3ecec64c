// Six-notation tables of converter-tree nodes: each case makes a node, which is put alone into a row and asked
// for its six notations; the warnings the node leaves and the converter error are checked with them.
#pragma once

#include "convert/support/ml_notations.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// One row of a table. A row that names no warnings or error expects the node to leave none.
struct MlNodeCase {
    const char* name;
    std::function<std::unique_ptr<CMlBase>()> make;
    MlNotations expected;
    std::string warnings = {};
    int error = 0;
};

// Warnings and the converter error are cleared around each test and before each row; rows convert under the
// built-in preferences.
class MlNodeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Check(const MlNodeCase* begin, const MlNodeCase* end, const MlNotationSettings& settings = {});
    template <std::size_t N>
    void Check(const MlNodeCase (&cases)[N], const MlNotationSettings& settings = {}) {
        Check(cases, cases + N, settings);
    }

    CMlPreference preference_;
};
