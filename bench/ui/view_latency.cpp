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
#include "bench/ui/mixed_equation.h"
#include "layout/startup.h"
#include "ui/view/equation_view.h"

namespace {

constexpr int k_presses = 1000;

using qv::bench::collect_superscripts;
using qv::bench::count_nodes;

void BM_KeyPressToRepaint(benchmark::State& state) {
    qv::app::CQuorvelixDoc doc;
    std::string error;
    if (!qv::bench::load_mixed_equation(doc, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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
