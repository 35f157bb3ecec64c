// Packing and unpacking against zlib (raw deflate at level 6, with its CRC-32) in the same run.
// Each benchmark times both sides on the same data and reports both times, both packed sizes and
// the ratios ours/zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/pack/packed_block.h"
#include "support/codec_samples.h"

namespace {

using codec_samples::bytes;
constexpr size_t sample_size = 4u << 20;  // bytes of each kind of data
constexpr uint32_t qvf_seed = 2026;
constexpr int zlib_level = 6;
constexpr int raw_window_bits = -15;
constexpr int zlib_mem_level = 8;
// Magic, length field and CRC around the stream: sizes compare streams only.
constexpr size_t packed_overhead = 10;

// Records of small integers, coordinates and flags with some noise: compressible, but not text.
bytes binary_ish() {
    std::mt19937 rng(7);
    bytes b;
    b.reserve(sample_size);
    int32_t x = 0, y = 0;
    while (b.size() < sample_size) {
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

constexpr int qvf_sample = 0, binary_sample = 1;

const bytes& sample(int which) {
    static const bytes text = codec_samples::qvf_text(sample_size, qvf_seed);
    static const bytes binary = binary_ish();
    return which == qvf_sample ? text : binary;
}

// zlib's side of a pack: raw deflate level 6 plus the CRC the block carries.
size_t zlib_pack(const bytes& in, bytes& out) {
    z_stream z{};
    deflateInit2(&z, zlib_level, Z_DEFLATED, raw_window_bits, zlib_mem_level, Z_DEFAULT_STRATEGY);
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

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, int which, double ours, double zlib, size_t ours_size, size_t zlib_size) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ours / runs;
    state.counters["zlib_ms"] = 1000 * zlib / runs;
    state.counters["time_ratio"] = ours / zlib;
    state.counters["ours_packed"] = static_cast<double>(ours_size);
    state.counters["zlib_packed"] = static_cast<double>(zlib_size);
    state.counters["size_ratio"] = static_cast<double>(ours_size) / static_cast<double>(zlib_size);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * sample(which).size()));
}

void BM_Pack(benchmark::State& state, int which) {
    const bytes& in = sample(which);
    bytes zout;
    double ours = 0, zlib = 0;
    size_t ours_size = 0, zlib_size = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            uint32_t n = 0;
            packed_buffer* b = pack_block(in.data(), static_cast<uint32_t>(in.size()), &n);
            if (!b) state.SkipWithError("pack_block failed");
            free_packed_buffer(b);
            ours_size = n;
        });
        zlib += seconds([&] { zlib_size = zlib_pack(in, zout); });
    }
    report(state, which, ours, zlib, ours_size - packed_overhead, zlib_size);
}

void BM_Unpack(benchmark::State& state, int which) {
    const bytes& in = sample(which);
    uint32_t block_size = 0;
    packed_buffer* block = pack_block(in.data(), static_cast<uint32_t>(in.size()), &block_size);
    bytes zstream;
    const size_t zsize = zlib_pack(in, zstream);
    bytes zout(in.size());
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            uint32_t n = 0;
            packed_buffer* b = unpack_block(block->bytes, block_size, &n);
            if (!b || std::memcmp(b->bytes, in.data(), in.size()) != 0) state.SkipWithError("unpack_block failed");
            free_packed_buffer(b);
        });
        // Both sides decode a level-6 stream of the same data; zlib decodes its own.
        zlib += seconds([&] {
            if (!zlib_unpack(zstream, zsize, zout)) state.SkipWithError("zlib inflate failed");
        });
    }
    report(state, which, ours, zlib, block_size - packed_overhead, zsize);
    free_packed_buffer(block);
}

BENCHMARK_CAPTURE(BM_Pack, qvf_text, qvf_sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, binary, binary_sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unpack, qvf_text, qvf_sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unpack, binary, binary_sample)->Unit(benchmark::kMillisecond);

}  // namespace
