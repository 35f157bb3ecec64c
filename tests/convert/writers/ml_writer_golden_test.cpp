// The writers' golden files, tests/data/convert/<notation>/writer/*.test: each case's equation (a content text
// under the sample settings, "<<< content", or a file of examples/, "<<< example") is written in the folder's
// notation and compared with the case's expected text, with the warnings the conversion gave. A new case needs
// only a file; QV_UPDATE_GOLDEN=1 writes the outputs into the files for a reviewer to read.
#include "convert/support/ml_writer_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class WriterGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(WriterGolden, EveryCaseWritesAsItsFileSays) {
    const std::string notation = GetParam();
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        ml_writer_case_folder(notation),
        [&](const qv::test::golden_file& file) {
            const MlWriterResult result = ml_write_case(notation, ml_case_qvf(file));
            std::vector<qv::test::golden_output> outputs;
            if (result.converted)
                outputs.push_back({notation, result.text});
            else
                outputs.push_back({"error", result.error});
            if (!result.warnings.empty()) outputs.push_back({"warnings", result.warnings});
            return outputs;
        },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d %s cases rewritten\n", run.rewritten, run.cases, notation.c_str());
}

INSTANTIATE_TEST_SUITE_P(Notations, WriterGolden, ::testing::Values("latex", "asciimath", "mathematica", "speech"));

}  // namespace
