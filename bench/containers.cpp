// Building long strings and arrays one element at a time, the way readers and writers do. Each
// growth that moves the storage copies everything before it, so the step by which the storage grows
// decides whether building costs the length or its square. The C library can often grow a block
// in place, which hides the copies from the timing; `growths` counts how often the storage was
// grown, each a possible copy of everything before it.
#include <benchmark/benchmark.h>

#include "core/base/myarray.h"
#include "core/base/mystring.h"

namespace {

void BM_MystringAppendByteByByte(benchmark::State& state) {
    const auto length = static_cast<std::uint32_t>(state.range(0));
    double growths = 0;
    for (auto _ : state) {
        mystring s;
        growths = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t before = s.capacity();
            s.append(static_cast<char>('a' + i % 26));
            if (s.capacity() != before) ++growths;
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["growths"] = growths;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MystringAppendByteByByte)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_MyarrayAppendOneByOne(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    double growths = 0;
    for (auto _ : state) {
        myarray<void*> a;
        growths = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            void* p = &a;
            const std::uint32_t before = a.capacity();
            a.append(&p, 1);
            if (a.capacity() != before) ++growths;
        }
        benchmark::DoNotOptimize(a.data());
    }
    state.counters["growths"] = growths;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MyarrayAppendOneByOne)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
