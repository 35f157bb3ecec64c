#include "core/pack/crc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QV_CRC32_FOLDING 1
#endif

namespace {

constexpr uint32_t crc_polynomial = 0xEDB88320u;
// Sixteen bytes per step: table k gives the CRC contribution of a byte that still has k bytes after it
// inside the step, so one step costs sixteen independent look-ups.
constexpr int crc_slices = 16;

using crc_tables_t = std::array<std::array<uint32_t, 256>, crc_slices>;

constexpr crc_tables_t make_crc_tables() {
    crc_tables_t t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ crc_polynomial : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < crc_slices; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr crc_tables_t crc_tables = make_crc_tables();

// The register form (preset and final complement left to the caller).
uint32_t crc32_tables(uint32_t c, const unsigned char* p, size_t length) {
    while (length >= crc_slices) {
        uint32_t w[4];
        std::memcpy(w, p, sizeof w);
        if constexpr (std::endian::native == std::endian::big)
            for (auto& x : w) x = __builtin_bswap32(x);
        w[0] ^= c;
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const int k = crc_slices - 1 - 4 * i;
            c ^= crc_tables[k][w[i] & 0xFF] ^ crc_tables[k - 1][(w[i] >> 8) & 0xFF] ^
                 crc_tables[k - 2][(w[i] >> 16) & 0xFF] ^ crc_tables[k - 3][w[i] >> 24];
        }
        p += crc_slices;
        length -= crc_slices;
    }
    while (length--) c = (c >> 8) ^ crc_tables[0][(c ^ *p++) & 0xFF];
    return c;
}

#ifdef QV_CRC32_FOLDING

// Folding with carry-less multiplication. The data is a polynomial over GF(2) whose highest terms come
// first; a 128-bit lane L followed by n more bits equals L * x^n, and L * x^n is congruent mod P to the
// two 64-bit halves of L multiplied by x^(n+64) mod P and x^n mod P. So four lanes 512 bits apart are
// carried forward over the next 64 bytes with two multiplications each, independently, and at the
// end folded into one lane, to 64 bits, and reduced to 32 with Barrett's method. Everything is in
// the reflected bit order of the register, which is why each constant is reflected and shifted by one.

constexpr uint64_t reflect(uint64_t v, int bits) {
    uint64_t r = 0;
    for (int i = 0; i < bits; ++i)
        if (v >> i & 1) r |= uint64_t{1} << (bits - 1 - i);
    return r;
}

// P(x) in the usual order, x^32 included.
constexpr uint64_t full_polynomial = (uint64_t{1} << 32) | reflect(crc_polynomial, 32);

constexpr uint64_t x_pow_mod_p(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32 & 1) r ^= full_polynomial;
    }
    return r;
}

// The multiplier that carries a 64-bit half across n bits, in the register's order.
constexpr uint64_t fold_constant(unsigned n) { return reflect(x_pow_mod_p(n), 32) << 1; }

// floor(x^64 / P(x)), the Barrett multiplier.
constexpr uint64_t barrett_quotient() {
    uint64_t q = 0;
    unsigned __int128 r = static_cast<unsigned __int128>(1) << 64;
    for (int i = 64; i >= 32; --i) {
        if (static_cast<uint64_t>(r >> i) & 1) {
            q |= uint64_t{1} << (i - 32);
            r ^= static_cast<unsigned __int128>(full_polynomial) << (i - 32);
        }
    }
    return q;
}

constexpr unsigned lane_bits = 128;
constexpr size_t lane_bytes = 16;
constexpr size_t lanes = 4;
constexpr size_t stride_bytes = lanes * lane_bytes;
constexpr uint64_t fold_stride_low = fold_constant(lanes * lane_bits + 32);
constexpr uint64_t fold_stride_high = fold_constant(lanes * lane_bits - 32);
constexpr uint64_t fold_lane_low = fold_constant(lane_bits + 32);
constexpr uint64_t fold_lane_high = fold_constant(lane_bits - 32);
constexpr uint64_t fold_to_32 = fold_constant(64);
constexpr uint64_t barrett_mu = reflect(barrett_quotient(), 33);
constexpr uint64_t barrett_p = reflect(full_polynomial, 33);

#define QV_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

QV_CRC32_TARGET inline __m128i fold(__m128i lane, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

QV_CRC32_TARGET inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// length >= stride_bytes; answers the register over the first length & ~15 bytes.
QV_CRC32_TARGET uint32_t crc32_folding(uint32_t c, const unsigned char* p, size_t length) {
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += stride_bytes;
    length -= stride_bytes;
    const __m128i stride =
        _mm_set_epi64x(static_cast<long long>(fold_stride_high), static_cast<long long>(fold_stride_low));
    while (length >= stride_bytes) {
        x0 = fold(x0, stride, load(p));
        x1 = fold(x1, stride, load(p + 16));
        x2 = fold(x2, stride, load(p + 32));
        x3 = fold(x3, stride, load(p + 48));
        p += stride_bytes;
        length -= stride_bytes;
    }
    const __m128i one_lane =
        _mm_set_epi64x(static_cast<long long>(fold_lane_high), static_cast<long long>(fold_lane_low));
    x0 = fold(x0, one_lane, x1);
    x0 = fold(x0, one_lane, x2);
    x0 = fold(x0, one_lane, x3);
    for (; length >= lane_bytes; p += lane_bytes, length -= lane_bytes) x0 = fold(x0, one_lane, load(p));

    // 128 bits to 96, then to 64: the low half carried over the high one, then the low 32 bits over the rest.
    const __m128i low_32 = _mm_setr_epi32(-1, 0, -1, 0);
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 8), _mm_clmulepi64_si128(x0, one_lane, 0x10));
    const __m128i to_32 = _mm_set_epi64x(0, static_cast<long long>(fold_to_32));
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 4), _mm_clmulepi64_si128(_mm_and_si128(x0, low_32), to_32, 0x00));
    // Barrett: q = low32 * mu, then the remainder's complement part q * P cancels all but 32 bits.
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(barrett_mu), static_cast<long long>(barrett_p));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x0, low_32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low_32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x0, q), 1));
}

bool folding_available() {
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

#endif

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
#ifdef QV_CRC32_FOLDING
    if (length >= stride_bytes && folding_available()) {
        const size_t folded = length & ~(lane_bytes - 1);
        c = crc32_folding(c, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return ~crc32_tables(c, p, length);
}
