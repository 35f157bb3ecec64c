// Packing and unpacking against zlib and libdeflate (raw deflate at level 6, each with its own CRC-32)
// in the same run. Every iteration times the three sides one after the other on the same data, so
// that a busy machine slows all three alike; the counters give the best time of each side, the ratios
// ours/zlib and ours/libdeflate of those, and the three packed sizes. Run pinned to one core
// (taskset -c N) and compare the ratios, not the times.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/pack/packed_block.h"
#include "support/codec_samples.h"

namespace {

using codec_samples::bytes;
constexpr size_t large_sample = 4u << 20;
constexpr size_t medium_sample = 1u << 20;
constexpr uint32_t qvf_seed = 2026;
constexpr int level = 6;
constexpr int raw_window_bits = -15;
constexpr int zlib_mem_level = 8;
// Magic, length field and CRC around the stream: sizes compare streams only.
constexpr size_t packed_overhead = 10;

// Records of small integers, coordinates and flags with some noise: compressible, but not text.
bytes binary_ish(size_t size) {
    std::mt19937 rng(7);
    bytes b;
    b.reserve(size);
    int32_t x = 0, y = 0;
    while (b.size() < size) {
        x += static_cast<int32_t>(rng() % 64) - 20;
        y += static_cast<int32_t>(rng() % 16) - 8;
        const uint32_t fields[4] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                    static_cast<uint32_t>(rng() % 21), static_cast<uint32_t>(rng() & 0x0300)};
        const auto* p = reinterpret_cast<const unsigned char*>(fields);
        b.insert(b.end(), p, p + sizeof fields);
        if (rng() % 8 == 0) b.push_back(static_cast<unsigned char>(rng()));
    }
    return b;
}

// The examples' QVF text one after another up to the size: what a document of many equations packs.
bytes examples_qvf(size_t size) {
    static const char* const names[] = {"quadratic", "matrix", "integrals", "continued_fraction", "tensor", "accents"};
    bytes all;
    for (const char* name : names) {
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/" + name + ".qvf", std::ios::binary);
        all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (all.empty()) return all;
    bytes b;
    while (b.size() < size) b.insert(b.end(), all.begin(), all.end());
    b.resize(size);
    return b;
}

bytes one_example() {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/quadratic.qvf", std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes runs(size_t size) {
    bytes b;
    for (int i = 0; b.size() < size; ++i) b.insert(b.end(), 1000 + 317 * (i % 50), static_cast<unsigned char>(i * 37));
    b.resize(size);
    return b;
}

enum sample_kind { text_sample, binary_sample, random_sample, qvf_1mb_sample, equation_sample, runs_sample };

const bytes& sample(int which) {
    static const bytes samples[] = {codec_samples::qvf_text(large_sample, qvf_seed),
                                    binary_ish(large_sample),
                                    codec_samples::random_bytes(medium_sample, 5),
                                    examples_qvf(medium_sample),
                                    one_example(),
                                    runs(medium_sample)};
    return samples[which];
}

// zlib's side of a pack: raw deflate plus the CRC the block carries.
size_t zlib_pack(const bytes& in, bytes& out) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, raw_window_bits, zlib_mem_level, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&z, in.size()));
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    benchmark::DoNotOptimize(crc32(0L, in.data(), static_cast<uInt>(in.size())));
    return size;
}

bool zlib_unpack(const bytes& stream, size_t n, bytes& out) {
    z_stream z{};
    inflateInit2(&z, raw_window_bits);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_FINISH);
    const size_t produced = z.total_out;
    inflateEnd(&z);
    benchmark::DoNotOptimize(crc32(0L, out.data(), static_cast<uInt>(produced)));
    return r == Z_STREAM_END;
}

// libdeflate's side; its compressor and decompressor are made per call, as ours are.
size_t libdeflate_pack(const bytes& in, bytes& out) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    out.resize(libdeflate_deflate_compress_bound(c, in.size()));
    const size_t size = libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    benchmark::DoNotOptimize(libdeflate_crc32(0, in.data(), in.size()));
    return size;
}

bool libdeflate_unpack(const bytes& stream, size_t n, bytes& out) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t produced = 0;
    const auto r = libdeflate_deflate_decompress(d, stream.data(), n, out.data(), out.size(), &produced);
    libdeflate_free_decompressor(d);
    benchmark::DoNotOptimize(libdeflate_crc32(0, out.data(), produced));
    return r == LIBDEFLATE_SUCCESS;
}

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct sides {
    double ours = std::numeric_limits<double>::max();
    double zlib = std::numeric_limits<double>::max();
    double libdeflate = std::numeric_limits<double>::max();
    size_t ours_size = 0, zlib_size = 0, libdeflate_size = 0;
};

void report(benchmark::State& state, int which, const sides& s) {
    state.counters["ours_ms"] = 1000 * s.ours;
    state.counters["zlib_ms"] = 1000 * s.zlib;
    state.counters["libdeflate_ms"] = 1000 * s.libdeflate;
    state.counters["vs_zlib"] = s.ours / s.zlib;
    state.counters["vs_libdeflate"] = s.ours / s.libdeflate;
    state.counters["ours_packed"] = static_cast<double>(s.ours_size);
    state.counters["zlib_packed"] = static_cast<double>(s.zlib_size);
    state.counters["libdeflate_packed"] = static_cast<double>(s.libdeflate_size);
    state.counters["size_vs_libdeflate"] = static_cast<double>(s.ours_size) / static_cast<double>(s.libdeflate_size);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 3 * sample(which).size()));
}

void BM_Pack(benchmark::State& state, int which) {
    const bytes& in = sample(which);
    bytes out;
    sides s;
    for (auto _ : state) {
        s.ours = std::min(s.ours, seconds([&] {
                              uint32_t n = 0;
                              packed_buffer* b = pack_block(in.data(), static_cast<uint32_t>(in.size()), &n);
                              if (!b) state.SkipWithError("pack_block failed");
                              free_packed_buffer(b);
                              s.ours_size = n - packed_overhead;
                          }));
        s.zlib = std::min(s.zlib, seconds([&] { s.zlib_size = zlib_pack(in, out); }));
        s.libdeflate = std::min(s.libdeflate, seconds([&] { s.libdeflate_size = libdeflate_pack(in, out); }));
    }
    report(state, which, s);
}

void BM_Unpack(benchmark::State& state, int which) {
    const bytes& in = sample(which);
    uint32_t block_size = 0;
    packed_buffer* block = pack_block(in.data(), static_cast<uint32_t>(in.size()), &block_size);
    // Each peer decodes its own level-6 stream of the same data.
    bytes zstream, lstream;
    sides s;
    s.ours_size = block_size - packed_overhead;
    s.zlib_size = zlib_pack(in, zstream);
    s.libdeflate_size = libdeflate_pack(in, lstream);
    bytes out(in.size());
    for (auto _ : state) {
        s.ours = std::min(s.ours, seconds([&] {
                              uint32_t n = 0;
                              packed_buffer* b = unpack_block(block->bytes, block_size, &n);
                              if (!b || std::memcmp(b->bytes, in.data(), in.size()) != 0)
                                  state.SkipWithError("unpack_block failed");
                              free_packed_buffer(b);
                          }));
        s.zlib = std::min(s.zlib, seconds([&] {
                              if (!zlib_unpack(zstream, s.zlib_size, out)) state.SkipWithError("zlib inflate failed");
                          }));
        s.libdeflate = std::min(s.libdeflate, seconds([&] {
                                    if (!libdeflate_unpack(lstream, s.libdeflate_size, out))
                                        state.SkipWithError("libdeflate failed");
                                }));
    }
    report(state, which, s);
    free_packed_buffer(block);
}

// The examples' QVF texts packed one after another, as the picture writers pack each equation's text:
// with the hint that the settings after the header recur (the writers' way), and without it. Per
// equation, the best pass of each side.
void BM_PackEquationsInTurn(benchmark::State& state) {
    std::vector<bytes> texts;
    for (const char* name : {"accents", "continued_fraction", "integral_limits", "integrals", "matrix", "quadratic",
                             "radicals", "spaces", "subscripts", "sum_limits", "templates", "tensor", "unary_minus"}) {
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/" + name + ".qvf", std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto pack_all = [&](bool hint) {
        for (const bytes& t : texts) {
            const std::string_view text(reinterpret_cast<const char*>(t.data()), t.size());
            const size_t settings = text.find("\\SETTING");
            uint32_t n = 0;
            packed_buffer* b = pack_block(t.data(), static_cast<uint32_t>(t.size()), &n,
                                          hint && settings != std::string_view::npos ? settings : 0);
            if (!b) state.SkipWithError("pack_block failed");
            free_packed_buffer(b);
        }
    };
    double with_hint = std::numeric_limits<double>::infinity(), plain = with_hint;
    for (auto _ : state) {
        with_hint = std::min(with_hint, seconds([&] { pack_all(true); }));
        plain = std::min(plain, seconds([&] { pack_all(false); }));
    }
    const double count = static_cast<double>(texts.size());
    state.counters["us_per_equation_repeat"] = with_hint / count * 1e6;
    state.counters["us_per_equation_plain"] = plain / count * 1e6;
    state.counters["repeat_vs_plain"] = with_hint / plain;
}
BENCHMARK(BM_PackEquationsInTurn)->Unit(benchmark::kMillisecond);

#define QV_PACK_BENCHES(name, kind)                                        \
    BENCHMARK_CAPTURE(BM_Pack, name, kind)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_Unpack, name, kind)->Unit(benchmark::kMillisecond);

QV_PACK_BENCHES(text_4mb, text_sample)
QV_PACK_BENCHES(binary_4mb, binary_sample)
QV_PACK_BENCHES(random_1mb, random_sample)
QV_PACK_BENCHES(qvf_1mb, qvf_1mb_sample)
QV_PACK_BENCHES(equation, equation_sample)
QV_PACK_BENCHES(runs_1mb, runs_sample)

}  // namespace
