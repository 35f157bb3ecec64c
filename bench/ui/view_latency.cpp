// One key press in the equation view, from the key event to the repainted widget, offscreen: a
// 200-node equation that mixes scripts, fractions, roots, limits and a matrix, the caret in a
// superscript in the middle of it, and 1,000 presses that type a letter and take it out again
// (each press alone is timed: the key event handled, the equation laid out, the picture painted
// incrementally, the caret drawn and the widget painted). Counters: median_ms and worst_ms of the
// presses; the goal is a median within 2 ms and the worst within one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/document/quorvelix_doc.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/startup.h"
#include "support/key_script.h"
#include "support/tree_builders.h"
#include "ui/view/equation_view.h"

namespace {

constexpr int k_nodes = 200;
constexpr int k_terms = 4;
constexpr int k_presses = 1000;

const char* const k_term =
    "\\C(x)\\T(17){\\B{\\C(2)}}\\C(+)"
    "\\T(6){\\B{\\C(b)\\T(16){\\B{\\C(i)}}}\\B{\\C(a)\\T(15){\\B{\\C(k)}\\B{\\C(2)}}}\\V(23)}\\C(-)"
    "\\T(11,0){\\B{\\C(y)\\T(17){\\B{\\C(n)}}}\\V(0)}\\C(=)"
    "\\T(28){\\B{\\C(lim)}\\B{\\C(n)}}\\T(22){\\B{\\C(max)}\\B{\\C(j)}}\\C(,)";
const char* const k_matrix =
    "\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\\B{\\C(c)\\T(17){\\B{\\C(2)}}}}"
    "\\R(1,0){\\B{\\C(b)\\T(17){\\B{\\C(2)}}}\\B{\\C(d)\\T(17){\\B{\\C(2)}}}}}";

int count_nodes(const ceq* n) {
    int c = 0;
    for (; n != nullptr; n = n->next) c += 1 + count_nodes(n->first_child);
    return c;
}

void collect_superscripts(ceq* n, std::vector<ceq*>& out) {
    for (; n != nullptr; n = n->next) {
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_superscript) out.push_back(n);
        collect_superscripts(n->first_child, out);
    }
}

void BM_KeyPressToRepaint(benchmark::State& state) {
    qv::app::CQuorvelixDoc doc;
    std::string content;
    for (int i = 0; i < k_terms; ++i) content += k_term;
    content += k_matrix;
    std::string error;
    if (!qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    while (count_nodes(doc.root) < k_nodes)
        qv::test::append_child(doc.root, qv::test::styled_char(ceq_char_typed, 'z'));
    std::vector<ceq*> superscripts;
    collect_superscripts(doc.root, superscripts);
    if (superscripts.empty()) {
        state.SkipWithError("the equation has no superscript");
        return;
    }
    ceq* box = superscripts[superscripts.size() / 2]->first_child;
    doc.set_caret(box, box->first_child);
    doc.save_cursor_rects();

    qv::ui::CQuorvelixView view(&doc, 300);
    view.resize(1200, 400);
    view.show();
    QApplication::processEvents();
    view.UpdateScrollSizes();
    view.setFocus();

    std::vector<double> ms;
    ms.reserve(k_presses);
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < k_presses; ++i) {
            const auto t0 = clock::now();
            if (i % 2 == 0) {
                QTest::keyClick(&view, Qt::Key_M);
            } else {
                QTest::keyClick(&view, Qt::Key_Backspace);
            }
            view.viewport()->repaint();
            ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["nodes"] = count_nodes(doc.root);
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    view.DetachDocument();
}
BENCHMARK(BM_KeyPressToRepaint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    qv_startup({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
