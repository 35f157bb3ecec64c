// The drawing records every picture writer draws from: whatever the equation, the entries follow the
// order epsf_compare gives, each chain holds only records that compare equal to its head, and every
// record drawn is in exactly one chain. The equations are those of the EPS and SVG golden cases and
// of the EPS fixtures, which between them hold every kind of record, nested frames, colours, fonts
// and sizes.
#include "export/body/picture_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/body/export_layout.h"
#include "layout/paint/equation_render.h"
#include "support/golden_file.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct named_text {
    std::string name;
    std::string qvf;
};

std::vector<named_text> equations() {
    namespace fs = std::filesystem;
    std::vector<named_text> out;
    for (const char* folder : {"eps", "svg"}) {
        for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / folder)) {
            if (e.path().extension() == ".test") {
                const auto file = qv::test::golden_file::parse(read_file(e.path()));
                if (const auto* qvf = file.find(true, "qvf")) out.push_back({e.path().string(), qvf->text});
            } else if (e.path().extension() == ".qvf") {
                out.push_back({e.path().string(), read_file(e.path())});
            }
        }
    }
    return out;
}

// Checks the entries of an equation laid out for a picture against epsf_compare; the longest chain.
std::size_t check_entries(ceqn& eqn) {
    scoped_export_layout layout(eqn);
    picture_records records(eqn);
    EXPECT_TRUE(records.collect());
    EXPECT_GT(records.record_count(), 0u);
    const epsf_t* previous = nullptr;
    std::set<const ceq*> drawn;
    std::size_t chained = 0;
    std::size_t longest_chain = 0;
    records.for_each_entry([&](const epsf_t& head) {
        if (previous != nullptr) {
            EXPECT_EQ(epsf_compare(eqn, previous, &head), -1);
        }
        previous = &head;
        std::size_t length = 0;
        for_each_epsf(&head, [&](const epsf_t& r, const ceq& node) {
            EXPECT_EQ(epsf_compare(eqn, &head, &r), 0);
            EXPECT_TRUE(drawn.insert(&node).second) << "a node drawn twice";
            ++length;
        });
        chained += length;
        longest_chain = std::max(longest_chain, length);
    });
    EXPECT_EQ(chained, records.record_count());
    // A second gathering starts afresh.
    const std::size_t entries = records.entry_count();
    EXPECT_TRUE(records.collect());
    EXPECT_EQ(records.entry_count(), entries);
    EXPECT_EQ(records.record_count(), chained);
    return longest_chain;
}

TEST(PictureRecords, EntriesFollowTheRecordOrderAndChainsHoldEqualRecords) {
    const std::vector<named_text> texts = equations();
    ASSERT_GT(texts.size(), 10u);
    std::size_t longest_chain = 0;
    for (const named_text& t : texts) {
        SCOPED_TRACE(t.name);
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(t.qvf.data(), t.qvf.size(), eqn, failure)) << failure;
        longest_chain = std::max(longest_chain, check_entries(eqn));
    }
    // The cases do share entries.
    EXPECT_GT(longest_chain, 2u);
}

// A nudged node anywhere in the tree (first, among others, last; right, left, up, down; a box, a
// character inside a template) orders the whole picture as well as none does, also when records
// were gathered before the nudged one is met.
TEST(PictureRecords, NudgedNodesKeepTheOrder) {
    const char* const contents[] = {
        "\\B{\\C(a)\\C[,,1](b)\\C[,,,2](x)\\C(c)\\C[,,1](a)}",
        "\\B{\\C[3,0](a)\\C[,,1](b)\\C[,,,2](x)\\C(c)\\C[,,1](a)}",
        "\\B{\\C(a)\\C[,,1](b)\\C[,,,2](x)\\C(c)\\C[0,-4,1](a)}",
        "\\B{\\C(a)\\C[-2,5](a)\\C(a)\\C[,,1](b)\\C(b)}",
        "\\B{\\C(a)\\B[0,7]{\\C(b)\\C(c)}\\C(d)}",
        "\\B{\\C(x)\\T(6){\\B{\\C(a)\\C[,,1](b)}\\B{\\C[1,1](c)}\\V(23)}\\C(y)}",
        "\\B{\\T(11,0){\\B{\\C(x)}\\V(0)}\\T(0,2){\\B{\\C[0,1](a)}\\V(9)\\V(10)}\\T(0,2){\\B{\\C(a)}\\V(9)\\V(10)}}",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        const std::string text = std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{") + content + "}";
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure)) << failure;
        check_entries(eqn);
    }
}

// The characters of each entry's chain, in chain order, for an equation read from text.
std::vector<std::string> character_chains(const std::string& text) {
    ceqn eqn;
    std::uint32_t failure = 0;
    EXPECT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure)) << failure;
    scoped_export_layout layout(eqn);
    picture_records records(eqn);
    EXPECT_TRUE(records.collect());
    std::vector<std::string> chains;
    records.for_each_entry([&](const epsf_t& head) {
        std::string codes;
        for_each_epsf(&head, [&](const epsf_t&, const ceq& node) {
            if (node.kind == ceq_kind_char) codes.push_back(static_cast<char>(node.code));
        });
        if (!codes.empty()) chains.push_back(codes);
    });
    return chains;
}

// Characters that differ only in their colour, a key late in the order, make an entry per colour,
// each chain in the order of the row.
TEST(PictureRecords, LateKeysStillSeparateEntries) {
    const std::string text =
        "\\INFORMATION{}\\SETTING{\\CLR(0,Normal Text,3,0,0,0,0,0,1.0,1)\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)"
        "\\CLR(131,Blue,1,1,0,0,65535,0,1.0,1)}\\CONTENT{\\B{\\C(a)\\C[,,,,,,,,130](b)\\C[,,,,,,,,131](c)"
        "\\C[,,,,,,,,130](d)\\C(e)\\C[,,,,,,,,131](f)}}";
    const std::vector<std::string> chains = character_chains(text);
    // The colours in the order of their identifiers.
    EXPECT_EQ(chains, (std::vector<std::string>{"ae", "bd", "cf"}));
}

// A long row whose characters take three colours in turn: many records join few entries, and each
// chain keeps the order of the row however the entries were found.
TEST(PictureRecords, LongRowsKeepTheirOrderInEachChain) {
    constexpr int k_length = 600;
    const char* const colours[] = {"", "130", "131"};
    std::string text =
        "\\INFORMATION{}\\SETTING{\\CLR(0,Normal Text,3,0,0,0,0,0,1.0,1)\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)"
        "\\CLR(131,Blue,1,1,0,0,65535,0,1.0,1)}\\CONTENT{\\B{";
    std::vector<std::string> expected(3);
    for (int i = 0; i < k_length; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        text += std::string("\\C[,,,,,,,,") + colours[i % 3] + "](" + letter + ")";
        expected[i % 3].push_back(letter);
    }
    text += "}}";
    const std::vector<std::string> chains = character_chains(text);
    EXPECT_EQ(chains, expected);
}

}  // namespace
