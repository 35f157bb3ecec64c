// QVF text to SVG, as the clipboard's SVG picture does it: each example of examples/ read from its
// text, laid out at the export scale and written as SVG with its native block (the text it was read
// from, packed, not the equation written again) and the glyph definitions of the product's fonts, in
// turn, as equations per second on one core. Target: at least 20,000 a second.
// The SVG of an equation already read is measured on its own as well, and the same without the
// glyph definitions; and the writer's own part: equations laid out at the export scale already,
// their native blocks made beforehand, so that only the drawing records and the document are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/body/export_layout.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "export/svg/svg_writer.h"
#include "layout/paint/equation_render.h"

#include "qvf_corpus.h"

namespace {

std::vector<std::string> examples() { return qv_bench_example_texts(); }

void BM_QvfTextToSvg(benchmark::State& state) {
    const std::vector<std::string> texts = examples();
    std::string svg;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure)) state.SkipWithError("unreadable example");
            svg_write_context context;
            context.qvf = &text;
            svg_write(&eqn, svg, context);
            bytes += svg.size();
            benchmark::DoNotOptimize(svg.data());
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["svg_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations() * texts.size()));
}
BENCHMARK(BM_QvfTextToSvg)->Unit(benchmark::kMicrosecond);

void svg_of_read_equations(benchmark::State& state, bool glyph_definitions) {
    impexp_options_t& options = impexp_options().m_options;
    const int saved = options.SVGExportEmbedQVFonts;
    options.SVGExportEmbedQVFonts = glyph_definitions ? 1 : 0;
    std::vector<std::unique_ptr<ceqn>> equations;
    for (const std::string& text : examples()) {
        auto eqn = std::make_unique<ceqn>();
        std::uint32_t failure = 0;
        read_equation_text(text.data(), text.size(), *eqn, failure);
        equations.push_back(std::move(eqn));
    }
    std::string svg;
    for (auto _ : state) {
        for (auto& eqn : equations) {
            svg_write(eqn.get(), svg);
            benchmark::DoNotOptimize(svg.data());
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(equations.size()), benchmark::Counter::kIsIterationInvariantRate);
    options.SVGExportEmbedQVFonts = saved;
}

void BM_SvgOfReadEquations(benchmark::State& state) { svg_of_read_equations(state, true); }
BENCHMARK(BM_SvgOfReadEquations)->Unit(benchmark::kMicrosecond);

void BM_SvgOfReadEquationsWithoutGlyphDefinitions(benchmark::State& state) { svg_of_read_equations(state, false); }
BENCHMARK(BM_SvgOfReadEquationsWithoutGlyphDefinitions)->Unit(benchmark::kMicrosecond);

void BM_SvgWriterOwnPart(benchmark::State& state) {
    std::vector<std::unique_ptr<ceqn>> equations;
    std::vector<std::string> blocks;
    for (const std::string& text : examples()) {
        auto eqn = std::make_unique<ceqn>();
        std::uint32_t failure = 0;
        if (!read_equation_text(text.data(), text.size(), *eqn, failure)) state.SkipWithError("unreadable example");
        eqn->scale = k_export_scale;
        eqn->invalidate_node_forced(eqn->root);
        mystring qvf;
        ceqn_export_mgr::write_equation(eqn.get(), &qvf);
        const auto packed = pack_native_text(std::string_view(qvf.data(), qvf.length()));
        blocks.push_back(packed ? encode_native_block(packed->data(), packed->size()) : std::string());
        equations.push_back(std::move(eqn));
    }
    std::string svg;
    for (auto _ : state) {
        for (std::size_t i = 0; i < equations.size(); ++i) {
            svg_write_context context;
            context.native_block = &blocks[i];
            svg_write(equations[i].get(), svg, context);
            benchmark::DoNotOptimize(svg.data());
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(equations.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SvgWriterOwnPart)->Unit(benchmark::kMicrosecond);

}  // namespace
