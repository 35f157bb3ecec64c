// Outside XML text through the XML document layer, against the library's plain DOM parse of the same text, and
// into the layer's read-only tree (what the MathML reader parses into).
// Each document shape is parsed at growing sizes: time and the heap the document holds grow with the number of
// DOM nodes (a few hundred bytes each), so the per-byte cost is that of the shape and stays flat as it grows.
// Counters: heap_per_byte (heap held by the parsed document per input byte) and nodes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <string>

#include "convert/xml/ml_xml.h"

namespace {

enum class Shape { mathml, empty_elements, word, attributes_at_cap };

struct Unit {
    std::string head;
    std::string repeated;
    std::string tail;
    int nodes;  // DOM nodes per repeated unit
};

Unit shape_unit(Shape shape) {
    switch (shape) {
        case Shape::mathml:
            return {"<!DOCTYPE math SYSTEM \"MATHML.DTD\">\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\">",
                    "\n  <mrow><mi mathvariant=\"bold\">x</mi><mo>&plus;</mo><mn>12</mn></mrow>", "\n</math>", 9};
        case Shape::empty_elements:
            return {"<math>", "<a/>", "</math>", 1};
        case Shape::word:
            return {
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>",
                "<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\"/>"
                "<w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">Some text of a paragraph.</w:t></w:r></w:p>",
                "</w:body></w:document>", 14};
        case Shape::attributes_at_cap: {
            std::string element = "<mi";
            for (std::size_t i = 0; i < kCmlMaxXmlAttributes; ++i) element += " a" + std::to_string(i) + "=\"1\"";
            return {"<math>", element + "/>", "</math>", static_cast<int>(kCmlMaxXmlAttributes) + 1};
        }
    }
    return {};
}

struct Document {
    std::string text;
    long nodes = 0;
};

// About `bytes` of text (the entity-expansion limit is never reached at the sizes below).
Document make_document(Shape shape, std::size_t bytes) {
    const Unit unit = shape_unit(shape);
    Document document{unit.head, 1};
    while (document.text.size() + unit.tail.size() < bytes) {
        document.text += unit.repeated;
        document.nodes += unit.nodes;
    }
    document.text += unit.tail;
    return document;
}

std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void set_counters(benchmark::State& state, const Document& document, std::size_t held) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.text.size()));
    state.SetComplexityN(static_cast<int64_t>(document.text.size()));
    state.counters["heap_per_byte"] = static_cast<double>(held) / static_cast<double>(document.text.size());
    state.counters["nodes"] = static_cast<double>(document.nodes);
}

// The layer's DOM parse (CMlXMLDocument) or its read-only tree (CMlXMLTree), under the same rules.
template <typename Parsed>
void parse_under_the_layers_rules(benchmark::State& state, Shape shape) {
    const Document document = make_document(shape, static_cast<std::size_t>(state.range(0)));
    std::size_t held = 0;
    for (auto _ : state) {
        Parsed parsed;
        const std::size_t before = heap_in_use();
        if (!parsed.CreateByXML(document.text)) {
            state.SkipWithError("the layer refused the document");
            return;
        }
        held = heap_in_use() - before;
        benchmark::DoNotOptimize(parsed.GetRootElement());
    }
    set_counters(state, document, held);
}

void BM_LayerParse(benchmark::State& state, Shape shape) { parse_under_the_layers_rules<CMlXMLDocument>(state, shape); }

void BM_TreeParse(benchmark::State& state, Shape shape) { parse_under_the_layers_rules<CMlXMLTree>(state, shape); }

// The peer: the library's DOM parser without validation, namespaces or any of the layer's bounds.
void BM_LibraryParse(benchmark::State& state, Shape shape) {
    const Document document = make_document(shape, static_cast<std::size_t>(state.range(0)));
    xercesc::XMLPlatformUtils::Initialize();
    std::size_t held = 0;
    for (auto _ : state) {
        xercesc::XercesDOMParser parser;
        parser.setCreateEntityReferenceNodes(false);
        parser.setLoadExternalDTD(false);
        const std::size_t before = heap_in_use();
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.text.data()), document.text.size(),
                                          "memory_buffer", false);
        parser.parse(source);
        held = heap_in_use() - before;
        benchmark::DoNotOptimize(parser.getDocument());
    }
    xercesc::XMLPlatformUtils::Terminate();
    set_counters(state, document, held);
}

constexpr int64_t kSmallest = 64 << 10;
constexpr int64_t kLargest = 4 << 20;

}  // namespace

BENCHMARK_CAPTURE(BM_LayerParse, mathml, Shape::mathml)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LibraryParse, mathml, Shape::mathml)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_TreeParse, mathml, Shape::mathml)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LayerParse, empty_elements, Shape::empty_elements)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LibraryParse, empty_elements, Shape::empty_elements)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_TreeParse, empty_elements, Shape::empty_elements)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LayerParse, word, Shape::word)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LibraryParse, word, Shape::word)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_TreeParse, word, Shape::word)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// The attribute cap's worst case: every element carries as many attributes as the layer accepts.
BENCHMARK_CAPTURE(BM_LayerParse, attributes_at_cap, Shape::attributes_at_cap)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_LibraryParse, attributes_at_cap, Shape::attributes_at_cap)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_TreeParse, attributes_at_cap, Shape::attributes_at_cap)
    ->RangeMultiplier(4)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
