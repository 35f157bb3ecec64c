// The room of dropped converter-tree nodes, kept per thread for the next tree: within its bound for each size,
// taken again by nodes of any kind, and a conversion on kept room gives what it gives on a thread that kept none.
#include "convert/tree/ml_node_pool.h"

#include "convert/ml_convert.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_error.h"
#include "core/tables/ceqn_vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

template <class Body>
void OnFreshThread(Body body) {
    std::thread(body).join();
}

bool SameSizeClass(std::size_t a, std::size_t b) {
    return (a - 1) / kCmlNodePoolSizeStep == (b - 1) / kCmlNodePoolSizeStep;
}

TEST(MlNodePool, DroppedNodesAreKeptWithinTheBoundOfTheirSize) {
    OnFreshThread([] {
        EXPECT_EQ(cml_node_pool_kept(), 0u);
        const std::size_t many = 3 * kCmlNodePoolBlocksPerSize;
        {
            std::vector<std::unique_ptr<CMlBase>> nodes;
            for (std::size_t i = 0; i < many; ++i) {
                nodes.push_back(std::make_unique<CMlCharacter>("x", 0, 0));
                nodes.push_back(std::make_unique<CMlFraction>(ctempl_code_vertical_fraction, CMlFraction::kDefaultBar));
            }
            EXPECT_EQ(cml_node_pool_kept(), 0u);
        }
        // Each fraction made two boxes of its own.
        for (const std::size_t size : {sizeof(CMlCharacter), sizeof(CMlFraction), sizeof(CMlBox)})
            EXPECT_EQ(cml_node_pool_kept(size), kCmlNodePoolBlocksPerSize) << size;
        EXPECT_LE(cml_node_pool_kept(), 3 * kCmlNodePoolBlocksPerSize);

        // New nodes take the kept room, whatever kind stood there, and start as a node made on new room does.
        const std::size_t boxes = cml_node_pool_kept(sizeof(CMlBox));
        auto fraction = std::make_unique<CMlFraction>(ctempl_code_slash_fraction, 7);
        EXPECT_EQ(cml_node_pool_kept(sizeof(CMlBox)),
                  boxes - 2 - (SameSizeClass(sizeof(CMlBox), sizeof(CMlFraction)) ? 1 : 0));
        EXPECT_EQ(fraction->GetChildCount(), 2u);
        EXPECT_EQ(fraction->GetCode(), 7);
        EXPECT_EQ(fraction->GetNumerator()->GetChildCount(), 0u);
        EXPECT_EQ(fraction->GetNumerator()->parent, fraction.get());
        EXPECT_FALSE(fraction->GetNumerator()->attribute.present);
        EXPECT_FALSE(fraction->GetNumerator()->HasChildOfKind(CML_KIND_CHARACTER));
    });
}

TEST(MlNodePool, SizesAboveTheLargestGoBackToTheHeap) {
    OnFreshThread([] {
        void* large = cml_node_allocate(kCmlNodePoolLargestSize + 1);
        void* small = cml_node_allocate(1);
        cml_node_release(large, kCmlNodePoolLargestSize + 1);
        cml_node_release(small, 1);
        EXPECT_EQ(cml_node_pool_kept(), 1u);
        EXPECT_EQ(cml_node_pool_kept(1), 1u);
        EXPECT_EQ(cml_node_pool_kept(kCmlNodePoolLargestSize + 1), 0u);
        EXPECT_EQ(cml_node_allocate(kCmlNodePoolSizeStep), small);
        cml_node_release(small, kCmlNodePoolSizeStep);
    });
}

// A tree made on one thread and dropped on another leaves its room to the thread that dropped it.
TEST(MlNodePool, ATreeDroppedOnAnotherThreadIsKeptThere) {
    std::unique_ptr<CMlBox> box;
    OnFreshThread([&] {
        box = std::make_unique<CMlBox>();
        for (int i = 0; i < 10; ++i) box->AddChild(std::make_unique<CMlCharacter>("y", 0, 0));
    });
    OnFreshThread([&] {
        box.reset();
        // The box, its ten children and the room of its list of them.
        EXPECT_EQ(cml_node_pool_kept(), 12u);
        EXPECT_GE(cml_node_pool_kept(sizeof(CMlCharacter)), 10u);
    });
}

std::vector<std::string> Examples() {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

// MathML and LaTeX of each example, or the error.
std::string Convert(const std::string& qvf) {
    std::string mathml;
    std::string latex;
    mathml_export_options_t mathml_options;
    latex_export_options_t latex_options;
    latex_options.compact = mathml_options.compact = qvf.find("\\sz(") != std::string::npos ? 1 : 0;
    if (!cml_qvf_to_mathml(qvf, mathml, mathml_options, "", "", "") ||
        !cml_qvf_to_latex(qvf, latex, latex_options, "", "", ""))
        return "FAILED " + CMlError::GetInstance().GetMessage();
    return mathml + latex;
}

// Trees made on room that other trees left, of every size and kind, give what trees on a new thread give.
TEST(MlNodePool, ConversionsOnKeptRoomAreAFreshThreadsByteForByte) {
    const std::vector<std::string> examples = Examples();
    ASSERT_GE(examples.size(), 10u);
    std::vector<std::string> fresh;
    for (const std::string& qvf : examples) {
        OnFreshThread([&] { fresh.push_back(Convert(qvf)); });
        EXPECT_EQ(fresh.back().find("FAILED"), std::string::npos) << fresh.back();
    }
    OnFreshThread([&] {
        for (int round = 0; round < 2; ++round) {
            // Backwards on the second round: each tree on the room of other trees.
            for (std::size_t n = 0; n < examples.size(); ++n) {
                const std::size_t i = round == 0 ? n : examples.size() - 1 - n;
                SCOPED_TRACE(i);
                EXPECT_EQ(Convert(examples[i]), fresh[i]);
                EXPECT_GT(cml_node_pool_kept(), 0u);
            }
        }
    });
}

}  // namespace
