/*
 * Gives each test and each table row a fresh warning list and error state, so a row's checks see
 * only what its own node left behind. Rows convert under a scope over the fixture's preferences.
 */
#include "convert/support/ml_node_table.h"

#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"

void MlNodeTest::SetUp() {
    CMlWarning::GetInstance().Clear();
    CMlError::GetInstance().Reset();
    preference_.SetBuiltinDefaults(0, 774);
}

void MlNodeTest::TearDown() {
    CMlWarning::GetInstance().Clear();
    CMlError::GetInstance().Reset();
}

void MlNodeTest::Check(const MlNodeCase* begin, const MlNodeCase* end, const MlNotationSettings& settings) {
    for (const MlNodeCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        CMlWarning::GetInstance().Clear();
        CMlError::GetInstance().Reset();
        // The scope exists before make() runs inside EXPECT_EQ, so the node is built and converted
        // within it.
        CMlConversionScope scope(preference_, -1);
        EXPECT_EQ(ml_notations_in_row(c->make(), settings), c->expected);
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), c->warnings);
        EXPECT_EQ(CMlError::GetInstance().GetCode(), c->error);
    }
}
