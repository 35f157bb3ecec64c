// Start-up of the editor's window to the first painted equation, offscreen: the Qt application,
// the program's start-up, the application object (settings, main frame, the example opened,
// read, laid out and painted) and the first paint of the window. The first start of the process
// is the one a user waits for (no font opened yet); later starts show what is left without font
// loading. Counters: milliseconds per phase of the cold start, and the warm start's total. To tell
// the fonts' share, the cold start first reads, lays out and paints the example on its own twice
// (the first time opens and measures the faces, the second does not); the application object
// then starts with the faces loaded, so the cold total is the sum of the phases less the second
// render, which the application object does again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <chrono>
#include <memory>

#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"
#include "layout/startup.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "ui/shell/quorvelix_app.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

const std::string k_example = std::string(QV_SOURCE_DIR) + "/examples/quadratic.qvf";

struct start_phases {
    double app_object = 0;   // settings, template, main frame, document read, laid out and painted
    double first_paint = 0;  // the window shown and painted
};

qv::ui::app_options bench_options() {
    qv::ui::app_options o;
    auto storage = std::make_shared<qv::platform::memory_profile_storage>();
    o.make_profile = [storage](std::string root) {
        return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
    };
    o.install_ui_services = false;
    return o;
}

start_phases start_once() {
    start_phases phases;
    auto start = clock_type::now();
    qv::ui::CQuorvelixApp app(bench_options());
    if (app.InitInstance({k_example}) != qv::ui::start_result::run) std::abort();
    phases.app_object = ms_since(start);
    start = clock_type::now();
    qv::ui::CMainFrame* frame = app.MainFrame();
    if (!QTest::qWaitForWindowExposed(frame)) std::abort();
    frame->grab();  // everything painted once
    phases.first_paint = ms_since(start);
    frame->close();
    return phases;
}

// Reads, lays out and paints the example as the view does; milliseconds.
double render_example() {
    const auto start = clock_type::now();
    QFile file(QString::fromStdString(k_example));
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray text = file.readAll();
    ceqn equation;
    std::uint32_t failure = 0;
    qv::platform::bitmap picture;
    if (!read_equation_text(text.constData(), static_cast<std::size_t>(text.size()), equation, failure) ||
        !render_equation(equation, qv::ui::k_default_view_zoom, picture)) {
        std::abort();
    }
    return ms_since(start);
}

double g_font_render_ms = 0;
double g_warm_render_ms = 0;
double g_qt_ms = 0;
double g_startup_ms = 0;
start_phases g_cold;

void BM_EditorStartToFirstPaintedEquation(benchmark::State& state) {
    for (auto _ : state) {
        const start_phases warm = start_once();
        state.SetIterationTime((warm.app_object + warm.first_paint) / 1000.0);
    }
    state.counters["cold_qt_application_ms"] = g_qt_ms;
    state.counters["cold_program_startup_ms"] = g_startup_ms;
    state.counters["cold_equation_with_font_loading_ms"] = g_font_render_ms;
    state.counters["equation_without_font_loading_ms"] = g_warm_render_ms;
    state.counters["cold_app_object_and_document_ms"] = g_cold.app_object;
    state.counters["cold_first_paint_ms"] = g_cold.first_paint;
    state.counters["cold_total_ms"] =
        g_qt_ms + g_startup_ms + g_font_render_ms - g_warm_render_ms + g_cold.app_object + g_cold.first_paint;
}
BENCHMARK(BM_EditorStartToFirstPaintedEquation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QV_TESTING", "1");
    auto start = clock_type::now();
    QApplication qt(argc, argv);
    g_qt_ms = ms_since(start);
    start = clock_type::now();
    qv_startup({.user_default_settings = true});
    g_startup_ms = ms_since(start);
    g_font_render_ms = render_example();
    g_warm_render_ms = render_example();
    g_cold = start_once();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
