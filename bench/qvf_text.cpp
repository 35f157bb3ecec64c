// QVF text of a large equation (10,000 nodes: rows of characters and symbols in boxes under the
// root), written and read, as megabytes of text per second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/chars/elem_char.h"
#include "support/environment.h"
#include "support/tree_builders.h"

namespace {

// Builds one tree of k_node_count nodes, a root box holding row boxes of characters, then times
// writing it as QVF text and reading that text back. Throughput is text bytes per second. prepare
// sets the font check and the writer's date before either benchmark builds its tree. BM_QvfRead
// writes the text once, untimed, and parses that same text on every iteration.
constexpr int k_node_count = 10000;
constexpr int k_row_length = 24;
constexpr int k_first_symbol = ceqn_symbol_equal;  // and the symbols after it

using qv::test::append_child;

// Rows of k_row_length characters, every fourth a symbol and every seventh with its own size.
void build(ceqn& eqn) {
    ceq* root = celem_box::new_node(0, 0);
    int made = 1;
    // made counts the root, row boxes and characters together, and the inner check stops at
    // exactly k_node_count. 399 full rows of 25 nodes make 9976, then a last row box and 23
    // characters reach 10000.
    while (made < k_node_count) {
        ceq* row = celem_box::new_node(0, 0);
        append_child(root, row);
        ++made;
        for (int i = 0; i < k_row_length && made < k_node_count; ++i, ++made) {
            ceq* c = i % 4 == 3 ? celem_char::new_node(celem_char_symbol, k_first_symbol + i)
                                : celem_char::new_node(celem_char_typed, 'a' + i % 26);
            // Characters at i = 0, 7, 14 and 21 carry size level 1, marked by CEQ_HAS_SIZE.
            if (i % 7 == 0) {
                c->size_level = 1;
                c->flags |= CEQ_HAS_SIZE;
            }
            append_child(row, c);
        }
    }
    eqn.set_root(root);
}

void prepare() {
    ceqn_set_font_check(qv::test::every_font_installed);
    ceqn_writer_env().current_date = qv::test::fixed_date;
}

void BM_QvfWrite(benchmark::State& state) {
    prepare();
    ceqn eqn;
    build(eqn);
    std::size_t bytes = 0;
    for (auto _ : state) {
        mystring out;
        ceqn_export_mgr::write_equation(&eqn, &out);
        // Summed over all iterations, so SetBytesProcessed gives a rate.
        bytes += out.length();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_QvfWrite)->Unit(benchmark::kMillisecond);

void BM_QvfRead(benchmark::State& state) {
    prepare();
    ceqn eqn;
    build(eqn);
    mystring text;
    ceqn_export_mgr::write_equation(&eqn, &text);
    std::size_t bytes = 0;
    for (auto _ : state) {
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), text.length());
        ceq* root = reader.read(&in, 0);
        // On failure the loop stops before this pass's bytes are added.
        if (root == nullptr) {
            state.SkipWithError("the text did not read back");
            break;
        }
        // Freeing is inside the timed region, so each figure includes tearing the tree down.
        ceq_free_tree(root);
        bytes += text.length();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_QvfRead)->Unit(benchmark::kMillisecond);

}  // namespace
