#include "core/pack/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/pack/deflate_format.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

using namespace deflate_format;

// Level-6 tuning of the lazy matcher.
constexpr unsigned good_length = 8;    // with a match this long in hand, search only a quarter of the chain
constexpr unsigned lazy_limit = 16;    // a match this long is taken without trying the next position
constexpr unsigned nice_length = 128;  // a match this long ends the search
constexpr unsigned max_chain = 128;    // chain entries tried per search
constexpr unsigned too_far = 4096;     // a 3-byte match farther back costs more than three literals

constexpr unsigned hash_bits = 15;
constexpr unsigned hash_size = 1u << hash_bits;
constexpr unsigned hash_mask = hash_size - 1;
constexpr unsigned hash_shift = 5;  // three shifted bytes fill the hash exactly
constexpr unsigned window_mask = window_size - 1;
// Matches stay this far inside the window, as in the classic encoder, so that sizes agree with it.
constexpr unsigned max_distance = window_size - (max_match + min_match + 1);

// A block ends when this many symbols are buffered, less one.
constexpr unsigned symbol_buffer_size = 16384;

// Chains store positions; position 0 doubles as "no entry" and is therefore never a match source.
constexpr uint32_t no_position = 0;

// Bytes kept free at the end of the staging buffer for one 8-byte store of the bit buffer.
constexpr size_t stage_slack = 16;

struct code_maps_t {
    uint8_t length_code[max_match - min_match + 1];         // match length - 3 -> length code
    uint8_t length_extra_value[max_match - min_match + 1];  // match length - 3 -> its code's extra bits
    uint8_t distance_code[512];                             // see distance_code_of
};

constexpr code_maps_t make_code_maps() {
    code_maps_t m{};
    for (unsigned lc = 0; lc <= max_match - min_match; ++lc) {
        unsigned code = 0;
        while (code + 1 < length_codes && length_base[code + 1] - min_match <= lc) ++code;
        m.length_code[lc] = static_cast<uint8_t>(code);
        m.length_extra_value[lc] = static_cast<uint8_t>(lc - (length_base[code] - min_match));
    }
    for (unsigned d = 0; d < window_size; ++d) {
        unsigned code = 0;
        while (code + 1 < distance_symbols && distance_base[code + 1] - 1u <= d) ++code;
        if (d < 256)
            m.distance_code[d] = static_cast<uint8_t>(code);
        else
            m.distance_code[256 + (d >> 7)] = static_cast<uint8_t>(code);
    }
    return m;
}

constexpr code_maps_t code_maps = make_code_maps();

// Distance - 1 -> distance code. From 257 on, code boundaries fall on multiples of 128.
inline unsigned distance_code_of(unsigned d) {
    return d < 256 ? code_maps.distance_code[d] : code_maps.distance_code[256 + (d >> 7)];
}

inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One Huffman code: per symbol its length and its bits already reversed for the LSB-first stream.
template <unsigned N>
struct huffman_code {
    std::array<uint8_t, N> bits{};
    std::array<uint16_t, N> code{};
};

// How many codes have each length (index 0 unused).
using length_counts = unsigned[max_code_bits + 1];

// Code lengths of an optimal prefix code limited to `limit` bits, and how many there are of each.
// At least two symbols always get a code, so the code is complete (decoders refuse incomplete
// code-length codes).
void build_code_lengths(const uint32_t* freq, unsigned n, unsigned limit, uint8_t* bits, length_counts& length_count) {
    // A leaf is its frequency above its symbol in one integer: sorting the integers orders the leaves
    // by frequency, then by symbol.
    struct leaf_t {
        uint64_t key;
        uint32_t freq() const { return static_cast<uint32_t>(key >> 16); }
        unsigned symbol() const { return static_cast<unsigned>(key & 0xFFFF); }
    };
    constexpr unsigned max_symbols = fixed_literal_length_symbols;
    leaf_t leaves[max_symbols];
    unsigned count = 0;
    std::fill(bits, bits + n, uint8_t{0});
    for (unsigned s = 0; s < n; ++s)
        if (freq[s]) leaves[count++] = {uint64_t{freq[s]} << 16 | s};
    for (unsigned s = 0; count < 2 && s < n; ++s)
        if (!freq[s]) leaves[count++] = {uint64_t{1} << 16 | s};
    std::sort(leaves, leaves + count, [](const leaf_t& a, const leaf_t& b) { return a.key < b.key; });

    // Two-queue construction: leaves in weight order, internal nodes are made in weight order too.
    uint64_t weight[max_symbols];
    uint16_t node_parent[max_symbols];
    uint16_t leaf_parent[max_symbols];
    unsigned next_leaf = 0, next_node = 0;
    for (unsigned made = 0; made + 1 < count; ++made) {
        uint64_t sum = 0;
        for (int k = 0; k < 2; ++k) {
            if (next_leaf < count && (next_node >= made || leaves[next_leaf].freq() <= weight[next_node])) {
                sum += leaves[next_leaf].freq();
                leaf_parent[next_leaf++] = static_cast<uint16_t>(made);
            } else {
                sum += weight[next_node];
                node_parent[next_node++] = static_cast<uint16_t>(made);
            }
        }
        weight[made] = sum;
    }
    unsigned depth[max_symbols];
    const unsigned root = count - 2;
    depth[root] = 0;
    for (unsigned k = root; k-- > 0;) depth[k] = depth[node_parent[k]] + 1;

    std::fill(std::begin(length_count), std::end(length_count), 0u);
    for (unsigned i = 0; i < count; ++i) length_count[std::min(depth[leaf_parent[i]] + 1, limit)]++;
    // Clamping long codes over-subscribes the code; move codes down a level until it fits again.
    uint32_t kraft = 0;
    for (unsigned len = 1; len <= limit; ++len) kraft += length_count[len] << (limit - len);
    while (kraft > (1u << limit)) {
        length_count[limit]--;
        for (unsigned len = limit - 1; len > 0; --len) {
            if (length_count[len]) {
                length_count[len]--;
                length_count[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // Rarest symbols get the longest codes.
    unsigned next = 0;
    for (unsigned len = limit; len > 0; --len)
        for (unsigned k = 0; k < length_count[len]; ++k) bits[leaves[next++].symbol()] = static_cast<uint8_t>(len);
}

// Canonical codes for the given lengths, bit-reversed for output.
void assign_codes(const uint8_t* bits, unsigned n, const length_counts& length_count, uint16_t* code) {
    unsigned next_code[max_code_bits + 1];
    first_canonical_codes(length_count, next_code);
    for (unsigned s = 0; s < n; ++s) {
        const unsigned len = bits[s];
        if (!len) continue;
        const unsigned v = next_code[len]++;
        code[s] = static_cast<uint16_t>(reverse_code(v, len));
    }
}

void assign_codes(const uint8_t* bits, unsigned n, uint16_t* code) {
    length_counts length_count = {};
    for (unsigned s = 0; s < n; ++s) length_count[bits[s]]++;
    assign_codes(bits, n, length_count, code);
}

// The large tables of an encoder, kept by each thread from one call to the next: making and
// clearing them cost more than compressing an equation's text. Chain links are written before they
// are read, so only the hash heads need to be empty at the start of a call; instead of clearing
// them, each call stores its positions offset by a base above every value an earlier call stored.
struct deflate_tables {
    uint32_t head[hash_size] = {};  // base + position; below base: no entry
    // The previous position with the same hash, by position modulo the window. Whole positions rather
    // than steps back: the walk down a chain is one dependent load per entry, and its speed bounds the
    // encoder's.
    uint32_t prev[window_size];
    // The entry after that (prev of prev), noted when the position is inserted. With it the walk
    // follows the odd and the even entries of a chain as two independent series of loads.
    uint32_t prev2[window_size];
    uint16_t sym_distance[symbol_buffer_size];
    uint8_t sym_length_or_literal[symbol_buffer_size];
    unsigned char stage[deflate_stage_size + stage_slack];
    uint32_t base = 0;
    bool busy = false;

    // Makes room for the positions of `length` bytes above every stored value.
    void start(size_t length) {
        if (length >= UINT32_MAX - base) {
            std::fill(std::begin(head), std::end(head), 0u);
            base = 0;
        }
    }
    void finish(size_t length) {
        if (length >= UINT32_MAX - base) {
            std::fill(std::begin(head), std::end(head), 0u);
            base = 0;
        } else {
            base += static_cast<uint32_t>(length) + 1;
        }
    }
};

// The thread's tables while no other encoder of the thread holds them (a sink that compresses
// again gets tables of its own).
class tables_lease {
public:
    explicit tables_lease(size_t length) : length_(length) {
        thread_local std::unique_ptr<deflate_tables> kept;
        if (kept && !kept->busy) {
            tables_ = kept.get();
        } else {
            // Only the heads start zeroed: a first call touches no more of the other tables than it uses.
            own_ = std::make_unique_for_overwrite<deflate_tables>();
            tables_ = own_.get();
            if (!kept) kept = std::move(own_);
        }
        tables_->busy = true;
        tables_->start(length_);
    }
    ~tables_lease() {
        tables_->finish(length_);
        tables_->busy = false;
    }
    tables_lease(const tables_lease&) = delete;
    tables_lease& operator=(const tables_lease&) = delete;
    deflate_tables& operator*() const { return *tables_; }

private:
    size_t length_;
    std::unique_ptr<deflate_tables> own_;
    deflate_tables* tables_ = nullptr;
};

// A position's slot in the chain links: its own index while the input fits one window.
template <bool Wraps>
size_t slot(size_t pos) {
    return Wraps ? pos & window_mask : pos;
}

// Inserts positions into the hash chains. The encoder copies one into a local of its main loop, where
// the stores into the tables cannot make the compiler reload the fields.
template <bool Wraps>
struct chain_inserter {
    const uint8_t* data;
    uint32_t* head;
    uint32_t* prev;
    uint32_t* prev2;
    uint32_t base;
    unsigned hash = 0;

    // Every position that has three bytes is inserted, in order, each exactly once: the hash rolls
    // from one position to the next, taking in the third byte.
    // The first position inserted is `from`.
    chain_inserter(const uint8_t* d, size_t length, deflate_tables& t, size_t from = 0)
        : data(d), head(t.head), prev(t.prev), prev2(t.prev2), base(t.base) {
        if (length >= from + min_match) hash = ((unsigned(d[from]) << hash_shift) ^ d[from + 1]) & hash_mask;
    }

    // Returns the previous position with the same hash, or no_position.
    uint32_t insert(size_t pos) {
        hash = ((hash << hash_shift) ^ data[pos + 2]) & hash_mask;
        const uint32_t stored = head[hash];
        const uint32_t old = stored >= base ? stored - base : no_position;
        prev[slot<Wraps>(pos)] = old;
        // Read only while old is inside the window, when old's slot still holds old's link.
        prev2[slot<Wraps>(pos)] = prev[slot<Wraps>(old)];
        head[hash] = base + static_cast<uint32_t>(pos);
        return old;
    }
};

// Where the lazy matcher stands at the top of its loop: the position, the match found one byte
// back (shorter than min_match: none) and whether the byte before is still to be sent.
struct lazy_state {
    size_t pos = 0;
    size_t match_start = 0;
    unsigned match_length = min_match - 1;
    bool match_available = false;
};

inline unsigned chain_budget(unsigned prev_length) { return prev_length >= good_length ? max_chain >> 2 : max_chain; }

// How many of the first max_len bytes at a and b agree.
inline unsigned common_length(const uint8_t* a, const uint8_t* b, unsigned max_len) {
    unsigned len = 0;
    for (; len + 8 <= max_len; len += 8) {
        const uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff) return len + (static_cast<unsigned>(std::countr_zero(diff)) >> 3);
    }
    while (len < max_len && a[len] == b[len]) ++len;
    return len;
}

// A part of an input (from its origin on) matched with no bytes before it: the decisions the matcher
// took there, to be taken over for a later input that has the same bytes there and different ones
// before. Positions are counted from the origin.
//
// The later input's own bytes before the origin can change those decisions in two ways: the
// matcher's state on reaching the part differs, and a chain walk that has tried every candidate
// inside the part goes on to candidates before it and may find a longer match there. So the later
// input is matched as usual until its state at the top of the loop equals the recorded one at the
// same position ("steps", one per loop top); from there the recorded decisions hold up to the first
// walk that ran out of candidates inside the part ("probes") and finds a longer match before the
// origin within the budget it had left, and as long as every byte a decision looked at is shared.
// After such a walk the input is matched as usual again until its state settles once more.
struct repeat_step {
    uint16_t pos;
    uint16_t symbols;   // symbols tallied before this step
    uint16_t reads_to;  // the decisions before this step looked only at bytes before this position
    uint16_t match_start;
    uint16_t match_length;
    uint8_t match_available;
};
struct repeat_probe {
    uint16_t pos;
    uint16_t best_length;  // what the walk inside the part found (at least the match one byte back)
    uint16_t budget;       // chain entries it could still have tried
};
// The chain links of the part's positions, so that taking decisions over can insert its positions
// without hashing them again: the previous position with the same hash inside the part (none when
// there is none; the chains then go on to the input's own bytes before the part) and the hash.
constexpr uint16_t no_link = 0xFFFF;
struct repeat_record {
    std::vector<uint8_t> bytes;
    std::vector<repeat_step> steps;
    std::vector<repeat_probe> probes;
    std::vector<uint16_t> links;
    // The entry after the link (the link's own link), and the positions whose links leave the part
    // there: the first position of each hash, and those whose link is such a position. In order.
    std::vector<uint16_t> links2;
    std::vector<uint16_t> firsts;
    std::vector<uint16_t> first_hashes;  // the hash of each of firsts
    std::vector<uint16_t> seconds;
    // The next position with the same hash (no_link: none), by position.
    std::vector<uint16_t> nexts;
    std::vector<uint16_t> hashes;
    // The probes (indices into probes) by hash, in order of position within each hash, and where each
    // hash's run of them ends: one look at a hash's chain before the part settles all of its probes,
    // and most hashes have no position there at all.
    struct probe_group {
        uint16_t hash;
        uint16_t end;
    };
    std::vector<uint16_t> probes_by_hash;
    std::vector<probe_group> probe_groups;
    std::vector<uint16_t> sym_distance;
    std::vector<uint8_t> sym_length_or_literal;
    // What all of the symbols above add to the frequencies: an input that takes most of them over adds
    // these once and takes back the few it did not take.
    uint32_t literal_freq[fixed_literal_length_symbols] = {};
    uint32_t distance_freq[fixed_distance_symbols] = {};
    void clear() {
        bytes.clear();
        steps.clear();
        probes.clear();
        probes_by_hash.clear();
        probe_groups.clear();
        links.clear();
        links2.clear();
        firsts.clear();
        first_hashes.clear();
        seconds.clear();
        nexts.clear();
        hashes.clear();
        sym_distance.clear();
        sym_length_or_literal.clear();
        std::fill(std::begin(literal_freq), std::end(literal_freq), 0u);
        std::fill(std::begin(distance_freq), std::end(distance_freq), 0u);
    }
};

// take_over's mark of frequencies that hold none of a record's symbols yet.
constexpr size_t none_counted = SIZE_MAX;

// A part shorter than this is not worth remembering or taking over.
constexpr size_t repeat_min_shared = 512;

// What the recording matcher notes while it goes.
struct repeat_notes {
    size_t origin;
    size_t length;
    size_t reads;  // bytes at and after this one have not been looked at
    repeat_record* record;

    void at_top(const lazy_state& s, unsigned symbols) {
        const size_t rel = s.pos - origin;
        {
            const bool pending = s.match_length >= min_match;
            record->steps.push_back({static_cast<uint16_t>(rel), static_cast<uint16_t>(symbols),
                                     static_cast<uint16_t>(reads - origin),
                                     static_cast<uint16_t>(pending ? s.match_start - origin : 0),
                                     static_cast<uint16_t>(s.match_length), static_cast<uint8_t>(s.match_available)});
        }
        // Near the end, how far a match may reach and what is inserted depend on where the input
        // ends: nothing decided there is taken over.
        if (length - s.pos <= max_match + min_match + 1)
            reads = length + 1;
        else
            read_to(s.pos + min_match);
    }
    void read_to(size_t end) { reads = std::max(reads, end); }
    // Positions are inserted in order, each once.
    void inserted(uint32_t old, unsigned hash) {
        record->links.push_back(old >= origin ? static_cast<uint16_t>(old - origin) : no_link);
        record->hashes.push_back(static_cast<uint16_t>(hash));
    }
    void probe(size_t pos, unsigned best_length, unsigned budget) {
        record->probes.push_back(
            {static_cast<uint16_t>(pos - origin), static_cast<uint16_t>(best_length), static_cast<uint16_t>(budget)});
    }
};

// to[i] = start + from[i] for i < n, a copy with an offset, which is most of taking a part's chains
// over; with MissingToNone, a missing link (no_link) becomes no position. Eight at a time; where the
// processor has 256-bit integer vectors, eight take one widening load, one add and one store.
template <bool MissingToNone>
void add_start_loop(uint32_t* to, const uint16_t* from, size_t n, uint32_t start) {
    using u16x8 = uint16_t __attribute__((vector_size(16)));
    using u32x8 = uint32_t __attribute__((vector_size(32)));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        u16x8 rel;
        std::memcpy(&rel, from + i, sizeof rel);
        u32x8 v = __builtin_convertvector(rel, u32x8) + start;
        if constexpr (MissingToNone) v &= ~__builtin_convertvector(rel == no_link, u32x8);
        std::memcpy(to + i, &v, sizeof v);
    }
    for (; i < n; ++i) to[i] = MissingToNone && from[i] == no_link ? no_position : start + from[i];
}

thread_local bool wide_vectors_allowed = true;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <bool MissingToNone>
__attribute__((target("avx2"))) void add_start_wide(uint32_t* to, const uint16_t* from, size_t n, uint32_t start) {
    const __m256i offset = _mm256_set1_epi32(static_cast<int>(start));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i rel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m256i v = _mm256_add_epi32(_mm256_cvtepu16_epi32(rel), offset);
        if constexpr (MissingToNone)
            v = _mm256_andnot_si256(_mm256_cvtepi16_epi32(_mm_cmpeq_epi16(rel, _mm_set1_epi16(-1))), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), v);
    }
    for (; i < n; ++i) to[i] = MissingToNone && from[i] == no_link ? no_position : start + from[i];
}

template <bool MissingToNone>
void add_start(uint32_t* to, const uint16_t* from, size_t n, uint32_t start) {
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && wide_vectors_allowed)
        add_start_wide<MissingToNone>(to, from, n, start);
    else
        add_start_loop<MissingToNone>(to, from, n, start);
}
#else
template <bool MissingToNone>
void add_start(uint32_t* to, const uint16_t* from, size_t n, uint32_t start) {
    add_start_loop<MissingToNone>(to, from, n, start);
}
#endif

// Points each hash's head at its last position in [from, to) of a recorded part (range_base: the
// stored value of the part's first position). Four heads a round: the stores keep their order, so a
// later position of a hash still wins.
void write_every_head(const repeat_record& record, uint32_t from, uint32_t to, uint32_t* head, uint32_t range_base) {
    const uint16_t* const hashes = record.hashes.data();
    uint32_t r = from;
    for (; r + 4 <= to; r += 4) {
        head[hashes[r]] = range_base + r;
        head[hashes[r + 1]] = range_base + r + 1;
        head[hashes[r + 2]] = range_base + r + 2;
        head[hashes[r + 3]] = range_base + r + 3;
    }
    for (; r < to; ++r) head[hashes[r]] = range_base + r;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same heads, writing only the last position of each hash (one whose next position of its hash
// is at or after `to`, or missing): most of a part's hashes recur within a few dozen bytes. Sixteen
// positions are sorted out a round with the vector instructions every such processor has.
void write_heads(const repeat_record& record, uint32_t from, uint32_t to, uint32_t* head, uint32_t range_base) {
    if (!wide_vectors_allowed) {
        write_every_head(record, from, to, head, range_base);
        return;
    }
    const uint16_t* const hashes = record.hashes.data();
    const uint16_t* const nexts = record.nexts.data();
    // Unsigned 16-bit order through the signed comparison: both sides with the top bit flipped.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i end = _mm_xor_si128(_mm_set1_epi16(static_cast<short>(to)), flip);
    uint32_t q = from;
    for (; q + 16 <= to; q += 16) {
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nexts + q)), flip);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nexts + q + 8)), flip);
        // A bit for each position whose next one comes before `to`.
        const auto recurs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmplt_epi16(a, end), _mm_cmplt_epi16(b, end))));
        for (unsigned last = ~recurs & 0xFFFF; last; last &= last - 1) {
            const uint32_t r = q + static_cast<unsigned>(std::countr_zero(last));
            head[hashes[r]] = range_base + r;
        }
    }
    for (; q < to; ++q)
        if (nexts[q] >= to) head[hashes[q]] = range_base + q;
}
#else
void write_heads(const repeat_record& record, uint32_t from, uint32_t to, uint32_t* head, uint32_t range_base) {
    write_every_head(record, from, to, head, range_base);
}
#endif

// Inserts the positions [from, to) of a recorded part (from its origin) into the chains as the
// recording put them there. The links and the entries after them are copied whole; then those of
// the positions without an earlier one of their hash inside the part, which follow the input's own
// chain of that hash (no position of the range has moved its head yet), and the entries after the
// positions linked to those; then the heads. Kept out of line: inlined into the encoder's main
// loop, its loops' values no longer fit the registers and went through the stack.
[[gnu::noinline]] void insert_recorded(const repeat_record& record, size_t origin, uint32_t from, uint32_t to,
                                       deflate_tables& tables) {
    uint32_t* const head = tables.head;
    uint32_t* const prev = tables.prev;
    uint32_t* const prev2 = tables.prev2;
    const uint32_t base = tables.base;
    const auto start = static_cast<uint32_t>(origin);
    // A missing link ends the chain; the entry after it is then never read, and the entries after the
    // positions linked to a first position are set below.
    add_start<true>(prev + start + from, record.links.data() + from, to - from, start);
    add_start<false>(prev2 + start + from, record.links2.data() + from, to - from, start);
    const auto in_range = [&](const std::vector<uint16_t>& list, auto&& fix) {
        for (auto r = std::lower_bound(list.begin(), list.end(), from); r != list.end() && *r < to; ++r)
            fix(start + *r);
    };
    // Copied, a first position's links are none; they go on into the input's own chain of their hash
    // where it has one.
    // Most have none: their hashes sit beside them, so that the test reads no position.
    const auto firsts_from = std::lower_bound(record.firsts.begin(), record.firsts.end(), from);
    const auto firsts_to = std::lower_bound(firsts_from, record.firsts.end(), to);
    const uint16_t* const first_hashes = record.first_hashes.data();
    for (auto k = static_cast<size_t>(firsts_from - record.firsts.begin()),
              k_end = static_cast<size_t>(firsts_to - record.firsts.begin());
         k < k_end; ++k) {
        const uint32_t stored = head[first_hashes[k]];
        if (stored < base) continue;
        const uint32_t pos = start + record.firsts[k];
        const uint32_t old = stored - base;
        prev[pos] = old;
        prev2[pos] = prev[old];
    }
    in_range(record.seconds, [&](uint32_t pos) { prev2[pos] = prev[prev[pos]]; });
    write_heads(record, from, to, head, base + start);
}

class mydeflate {
public:
    mydeflate(const uint8_t* data, size_t length, mydeflate_sink& sink, deflate_tables& tables)
        : data_(data),
          length_(length),
          sink_(sink),
          tables_(tables),
          prev_(tables.prev),
          prev2_(tables.prev2),
          sym_distance_(tables.sym_distance),
          sym_length_or_literal_(tables.sym_length_or_literal),
          stage_(tables.stage) {}

    void run() {
        // Within one window a position is its own chain slot: the walk saves the masking.
        if (length_ <= window_size)
            run<false>();
        else
            run<true>();
    }
    // The stream, taking over the recorded decisions for the part at `origin` where they hold;
    // `shared` bytes from the origin on are the record's. Answers how many bytes' decisions were
    // taken over. Only for inputs of at most deflate_repeat_max_input bytes.
    size_t run_reusing(const repeat_record& record, size_t origin, size_t shared, std::vector<uint16_t>& refused);
    // Matches the bytes from `origin` on (at most deflate_repeat_max_bytes) as if nothing came before
    // them, noting the decisions in `record`; sends nothing.
    void record(size_t origin, repeat_record& record);

private:
    template <bool Wraps>
    void run();
    template <bool Wraps, bool Recording, class AtTop>
    void lz77(lazy_state& state, chain_inserter<Wraps>& chains, size_t stop, AtTop&& at_top, repeat_notes* notes);
    void finish(const lazy_state& state);
    template <bool Wraps>
    unsigned longest_match(size_t pos, uint32_t candidate, unsigned prev_length, size_t& match_start) const;
    unsigned noted_longest_match(size_t pos, uint32_t candidate, unsigned prev_length, size_t& match_start,
                                 repeat_notes& notes) const;
    // `counted_to`: the recorded symbols before it are in the frequencies, taken over or taken back
    // (none_counted before the first take-over).
    void take_over(const repeat_record& record, size_t origin, size_t from_step, size_t to_step, lazy_state& state,
                   chain_inserter<false>& chains, size_t& counted_to);
    // Adds (Sign 1) or takes back (Sign -1) the recorded symbols [first, last) in the frequencies.
    template <int Sign>
    void count_recorded(const repeat_record& record, size_t first, size_t last);
    // The positions (from the origin) of the recorded walks before `to` that this input's bytes
    // before the part would lengthen.
    void refuted_probes(const repeat_record& record, size_t origin, size_t to, std::vector<uint16_t>& refused) const;

    void tally_literal(uint8_t c) {
        sym_distance_[sym_count_] = 0;
        sym_length_or_literal_[sym_count_++] = c;
        literal_freq_[c]++;
    }
    void tally_match(unsigned distance, unsigned length) {
        sym_distance_[sym_count_] = static_cast<uint16_t>(distance);
        sym_length_or_literal_[sym_count_++] = static_cast<uint8_t>(length - min_match);
        literal_freq_[first_length_symbol + code_maps.length_code[length - min_match]]++;
        distance_freq_[distance_code_of(distance - 1)]++;
    }
    bool block_full() const { return sym_count_ == symbol_buffer_size - 1; }

    void flush_block(size_t end, bool last);
    void send_stored(size_t start, size_t count, bool last);
    template <unsigned NL, unsigned ND>
    void send_symbols(const huffman_code<NL>& lit, const huffman_code<ND>& dist);

    // Bit output, LSB first, staged in stage_.
    void put(uint64_t bits, unsigned count) {
        bit_buffer_ |= bits << bit_count_;
        bit_count_ += count;
    }
    // Moves whole bytes from the bit buffer to the stage; the bit buffer must hold at most 56 bits.
    void drain() {
        const uint64_t v = bit_buffer_;
        std::memcpy(stage_ + staged_, &v, sizeof v);
        const unsigned bytes = bit_count_ >> 3;
        staged_ += bytes;
        bit_buffer_ = bytes ? bit_buffer_ >> (bytes * 8) : bit_buffer_;
        bit_count_ &= 7;
        if (staged_ >= deflate_stage_size - stage_slack) flush_stage();
    }
    void align() {
        bit_count_ = (bit_count_ + 7) & ~7u;
        drain();
    }
    void flush_stage() {
        if (staged_) sink_.write(stage_, staged_);
        staged_ = 0;
    }

    const uint8_t* data_;
    size_t length_;
    mydeflate_sink& sink_;
    deflate_tables& tables_;
    uint32_t* const prev_;
    uint32_t* const prev2_;
    uint16_t* const sym_distance_;
    uint8_t* const sym_length_or_literal_;
    unsigned sym_count_ = 0;
    uint32_t literal_freq_[fixed_literal_length_symbols] = {};
    uint32_t distance_freq_[fixed_distance_symbols] = {};
    size_t block_start_ = 0;
    unsigned char* const stage_;
    size_t staged_ = 0;
    uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
};

template <bool Wraps>
unsigned mydeflate::longest_match(size_t pos, uint32_t candidate, unsigned prev_length, size_t& match_start) const {
    const size_t lookahead = length_ - pos;
    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(max_match, lookahead));
    unsigned best_len = prev_length;
    if (best_len >= max_len) return max_len;
    unsigned chain = prev_length >= good_length ? max_chain >> 2 : max_chain;
    const unsigned nice = std::min(nice_length, max_len);
    const uint32_t limit = pos > max_distance ? static_cast<uint32_t>(pos - max_distance) : no_position;
    const uint8_t* const base = data_;
    const uint32_t* const prev = prev_;
    const uint32_t* const prev2 = prev2_;
    const uint8_t* const scan = base + pos;
    // A candidate must agree on the first two bytes and on the two ending one past the best length.
    const uint16_t scan_start = load16(scan);
    uint16_t scan_end = load16(scan + best_len - 1);
    size_t best_start = match_start;
    // Measures one candidate; true once the match is long enough to end the search.
    auto try_candidate = [&](uint32_t cur) {
        const uint8_t* match = base + cur;
        if (load16(match + best_len - 1) != scan_end || load16(match) != scan_start) return false;
        unsigned len = 2;
        for (;;) {
            if (len + 8 > max_len) {
                while (len < max_len && scan[len] == match[len]) ++len;
                break;
            }
            const uint64_t diff = load64(scan + len) ^ load64(match + len);
            if (diff) {
                len += static_cast<unsigned>(std::countr_zero(diff)) >> 3;
                break;
            }
            len += 8;
        }
        if (len <= best_len) return false;
        best_start = cur;
        best_len = len;
        if (len >= nice) return true;
        scan_end = load16(scan + best_len - 1);
        return false;
    };
    // The chain's entries in order are a, b, then prev2 of a, prev2 of b, and so on. The first entry is
    // always tried; after it, an entry at or below the limit (which no_position always is) ends the
    // chain, as does the chain budget. Links are read only from entries inside the window.
    uint32_t a = candidate;
    uint32_t b = prev[slot<Wraps>(a)];
    if (!try_candidate(a)) {
        for (;;) {
            if (b <= limit || --chain == 0) break;
            const uint32_t after_b = prev2[slot<Wraps>(a)];
            if (try_candidate(b)) break;
            if (after_b <= limit || --chain == 0) break;
            const uint32_t after_next = prev2[slot<Wraps>(b)];
            if (try_candidate(after_b)) break;
            a = after_b;
            b = after_next;
        }
    }
    match_start = best_start;
    return best_len;
}

template <bool Wraps, bool Recording, class AtTop>
void mydeflate::lz77(lazy_state& state, chain_inserter<Wraps>& chains, size_t stop, AtTop&& at_top,
                     repeat_notes* notes) {
    // The state lives in locals here, where the stores into the tables cannot make the compiler reload it.
    lazy_state s = state;
    const size_t max_insert = length_ >= min_match ? length_ - min_match : 0;
    while (s.pos < stop) {
        at_top(s);
        if constexpr (Recording) notes->at_top(s, sym_count_);
        const size_t pos = s.pos;
        uint32_t hash_head = no_position;
        if (length_ - pos >= min_match) {
            hash_head = chains.insert(pos);
            if constexpr (Recording) notes->inserted(hash_head, chains.hash);
        }
        const unsigned prev_length = s.match_length;
        const size_t prev_match = s.match_start;
        s.match_length = min_match - 1;
        if (hash_head != no_position && prev_length < lazy_limit && pos - hash_head <= max_distance) {
            if constexpr (Recording)
                s.match_length = noted_longest_match(pos, hash_head, prev_length, s.match_start, *notes);
            else
                s.match_length = longest_match<Wraps>(pos, hash_head, prev_length, s.match_start);
            if (s.match_length == min_match && pos - s.match_start > too_far) s.match_length = min_match - 1;
        } else if constexpr (Recording) {
            // No candidate inside the part: one before it would be tried with the whole budget.
            if (hash_head == no_position && prev_length < lazy_limit)
                notes->probe(pos, prev_length, chain_budget(prev_length));
        }
        if (prev_length >= min_match && s.match_length <= prev_length) {
            // The match found one byte back is at least as good: take it.
            tally_match(static_cast<unsigned>(pos - 1 - prev_match), prev_length);
            const size_t end = pos - 1 + prev_length;
            const size_t insert_end = std::min(end, max_insert + 1);
            for (size_t p = pos + 1; p < insert_end; ++p) {
                const uint32_t old = chains.insert(p);
                if constexpr (Recording) notes->inserted(old, chains.hash);
            }
            if constexpr (Recording) notes->read_to(insert_end + min_match - 1);
            s.pos = end;
            s.match_available = false;
            s.match_length = min_match - 1;
            if (block_full()) flush_block(s.pos, false);
        } else if (s.match_available) {
            tally_literal(data_[pos - 1]);
            if (block_full()) flush_block(pos, false);
            s.pos = pos + 1;
        } else {
            s.match_available = true;
            s.pos = pos + 1;
        }
    }
    state = s;
}

void mydeflate::finish(const lazy_state& state) {
    if (state.match_available) tally_literal(data_[state.pos - 1]);
    flush_block(state.pos, true);
    align();
    flush_stage();
}

template <bool Wraps>
void mydeflate::run() {
    lazy_state state;
    chain_inserter<Wraps> chains(data_, length_, tables_);
    lz77<Wraps, false>(
        state, chains, length_, [](lazy_state&) {}, nullptr);
    finish(state);
}

size_t mydeflate::run_reusing(const repeat_record& record, size_t origin, size_t shared,
                              std::vector<uint16_t>& refused) {
    const std::vector<repeat_step>& steps = record.steps;
    // Steps before which every decision looked only at shared bytes.
    const size_t usable =
        static_cast<size_t>(std::upper_bound(steps.begin(), steps.end(), shared,
                                             [](size_t v, const repeat_step& s) { return v < s.reads_to; }) -
                            steps.begin());
    lazy_state state;
    chain_inserter<false> chains(data_, length_, tables_);
    size_t seek_from = usable >= 2 ? origin : SIZE_MAX;
    bool probed = false;
    size_t step = 0, next_refused = 0, taken = 0, counted_to = none_counted;
    auto at_top = [&](lazy_state& s) {
        if (s.pos < seek_from) return;
        if (!probed) {
            probed = true;
            refuted_probes(record, origin, steps[usable - 1].pos, refused);
        }
        const size_t rel = s.pos - origin;
        while (step < usable && steps[step].pos < rel) ++step;
        if (step + 1 >= usable) {
            seek_from = SIZE_MAX;
            return;
        }
        const repeat_step& at = steps[step];
        if (at.pos != rel || at.match_available != s.match_available || at.match_length != s.match_length) return;
        if (s.match_length >= min_match && (s.match_start < origin || s.match_start - origin != at.match_start)) return;
        // The state has settled onto the recorded one: its decisions hold up to the next walk that
        // finds a longer match before the part.
        while (next_refused < refused.size() && refused[next_refused] < rel) ++next_refused;
        size_t end = usable - 1;
        seek_from = SIZE_MAX;
        if (next_refused < refused.size()) {
            const size_t f = refused[next_refused];
            end = static_cast<size_t>(std::upper_bound(steps.begin() + static_cast<std::ptrdiff_t>(step),
                                                       steps.begin() + static_cast<std::ptrdiff_t>(usable), f,
                                                       [](size_t v, const repeat_step& x) { return v < x.pos; }) -
                                      steps.begin()) -
                  1;
            seek_from = origin + f + 1;
        }
        if (end <= step) return;
        take_over(record, origin, step, end, s, chains, counted_to);
        taken += steps[end].pos - steps[step].pos;
        step = end;
    };
    lz77<false, false>(state, chains, length_, at_top, nullptr);
    if (counted_to != none_counted) count_recorded<-1>(record, counted_to, record.sym_distance.size());
    finish(state);
    return taken;
}

void mydeflate::take_over(const repeat_record& record, size_t origin, size_t from_step, size_t to_step,
                          lazy_state& state, chain_inserter<false>& chains, size_t& counted_to) {
    const repeat_step& from = record.steps[from_step];
    const repeat_step& to = record.steps[to_step];
    // The symbols are copied whole. Most of the record is taken over, a few stretches between
    // take-overs are not: the first take-over adds the whole record's frequencies, and each takes back
    // the symbols since the one before (run_reusing the rest at the end). The frequencies are read
    // only when the block ends, and an input that takes decisions over is shorter than the symbol
    // buffer, so its only block ends after the last take-over.
    const size_t count = to.symbols - from.symbols;
    std::memcpy(sym_distance_ + sym_count_, record.sym_distance.data() + from.symbols, count * sizeof *sym_distance_);
    std::memcpy(sym_length_or_literal_ + sym_count_, record.sym_length_or_literal.data() + from.symbols, count);
    sym_count_ += static_cast<unsigned>(count);
    if (counted_to == none_counted) {
        for (unsigned s = 0; s < fixed_literal_length_symbols; ++s) literal_freq_[s] += record.literal_freq[s];
        for (unsigned s = 0; s < fixed_distance_symbols; ++s) distance_freq_[s] += record.distance_freq[s];
        counted_to = 0;
    }
    count_recorded<-1>(record, counted_to, from.symbols);
    counted_to = to.symbols;
    insert_recorded(record, origin, from.pos, to.pos, tables_);
    const uint16_t* const hashes = record.hashes.data();
    chains.hash = hashes[to.pos - 1];
    state.pos = origin + to.pos;
    state.match_start = origin + to.match_start;
    state.match_length = to.match_length;
    state.match_available = to.match_available != 0;
}

template <int Sign>
void mydeflate::count_recorded(const repeat_record& record, size_t first, size_t last) {
    const uint16_t* const distances = record.sym_distance.data();
    const uint8_t* const lengths_or_literals = record.sym_length_or_literal.data();
    uint32_t* const literal_freq = literal_freq_;
    uint32_t* const distance_freq = distance_freq_;
    for (size_t i = first; i < last; ++i) {
        const unsigned d = distances[i];
        const unsigned lc = lengths_or_literals[i];
        if (d == 0) {
            literal_freq[lc] += Sign;
        } else {
            literal_freq[first_length_symbol + code_maps.length_code[lc]] += Sign;
            distance_freq[distance_code_of(d - 1)] += Sign;
        }
    }
}

void mydeflate::refuted_probes(const repeat_record& record, size_t origin, size_t to,
                               std::vector<uint16_t>& refused) const {
    refused.clear();
    const uint32_t* const head = tables_.head;
    const uint32_t base = tables_.base;
    const size_t end = std::min(to, record.hashes.size());
    uint16_t group_begin = 0;
    for (const repeat_record::probe_group& group : record.probe_groups) {
        const uint16_t group_end = group.end;
        const uint16_t first = std::exchange(group_begin, group_end);
        // The chains hold every position before the part and perhaps its first few: a walk from here
        // goes past those (the recorded walk tried them) to this input's own bytes before the part.
        const uint32_t stored = head[group.hash];
        if (stored < base) continue;
        uint32_t start = stored - base;
        while (start >= origin) start = prev_[start];
        if (start == no_position) continue;
        for (uint16_t k = first; k < group_end; ++k) {
            const repeat_probe& probe = record.probes[record.probes_by_hash[k]];
            if (probe.pos >= end) break;
            const size_t pos = origin + probe.pos;
            const uint8_t* const scan = data_ + pos;
            const unsigned max_len = static_cast<unsigned>(std::min<size_t>(max_match, length_ - pos));
            uint32_t cur = start;
            for (unsigned n = probe.budget; n > 0 && cur != no_position; --n) {
                if (common_length(scan, data_ + cur, max_len) > probe.best_length) {
                    refused.push_back(probe.pos);
                    break;
                }
                cur = prev_[cur];
            }
        }
    }
    std::sort(refused.begin(), refused.end());
}

void mydeflate::record(size_t origin, repeat_record& record) {
    const size_t stop = std::min(length_, origin + deflate_repeat_max_bytes);
    record.clear();
    record.bytes.assign(data_ + origin, data_ + stop);
    repeat_notes notes{origin, length_, origin, &record};
    lazy_state state;
    state.pos = origin;
    chain_inserter<false> chains(data_, length_, tables_, origin);
    lz77<false, true>(
        state, chains, stop, [](lazy_state&) {}, &notes);
    record.nexts.assign(record.links.size(), no_link);
    for (size_t r = 0; r < record.links.size(); ++r) {
        const uint16_t link = record.links[r];
        if (link != no_link) record.nexts[link] = static_cast<uint16_t>(r);
        const uint16_t link2 = link == no_link ? no_link : record.links[link];
        record.links2.push_back(link2);
        if (link == no_link) {
            record.firsts.push_back(static_cast<uint16_t>(r));
            record.first_hashes.push_back(record.hashes[r]);
        } else if (link2 == no_link) {
            record.seconds.push_back(static_cast<uint16_t>(r));
        }
    }
    for (size_t k = 0; k < record.probes.size(); ++k)
        if (record.probes[k].pos < record.hashes.size()) record.probes_by_hash.push_back(static_cast<uint16_t>(k));
    // Stable: within a hash the probes keep their order of position.
    std::stable_sort(record.probes_by_hash.begin(), record.probes_by_hash.end(), [&](uint16_t a, uint16_t b) {
        return record.hashes[record.probes[a].pos] < record.hashes[record.probes[b].pos];
    });
    for (size_t k = 0; k < record.probes_by_hash.size(); ++k) {
        const uint16_t hash = record.hashes[record.probes[record.probes_by_hash[k]].pos];
        if (record.probe_groups.empty() || record.probe_groups.back().hash != hash)
            record.probe_groups.push_back({hash, 0});
        record.probe_groups.back().end = static_cast<uint16_t>(k + 1);
    }
    record.sym_distance.assign(sym_distance_, sym_distance_ + sym_count_);
    record.sym_length_or_literal.assign(sym_length_or_literal_, sym_length_or_literal_ + sym_count_);
    std::copy(std::begin(literal_freq_), std::end(literal_freq_), std::begin(record.literal_freq));
    std::copy(std::begin(distance_freq_), std::end(distance_freq_), std::begin(record.distance_freq));
}

// The walk of longest_match, one entry after another, noting what it looked at and where it ran out
// of candidates with budget left.
unsigned mydeflate::noted_longest_match(size_t pos, uint32_t candidate, unsigned prev_length, size_t& match_start,
                                        repeat_notes& notes) const {
    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(max_match, length_ - pos));
    unsigned best_len = prev_length;
    if (best_len >= max_len) return max_len;
    unsigned chain = chain_budget(prev_length);
    const unsigned nice = std::min(nice_length, max_len);
    const uint32_t limit = pos > max_distance ? static_cast<uint32_t>(pos - max_distance) : no_position;
    size_t best_start = match_start;
    uint32_t cur = candidate;
    for (;;) {
        const unsigned len = common_length(data_ + pos, data_ + cur, max_len);
        if (len > best_len) {
            best_len = len;
            best_start = cur;
            if (len >= nice) break;
        }
        const uint32_t next = prev_[cur];
        if (next <= limit) {
            if (chain > 1) notes.probe(pos, best_len, chain - 1);
            break;
        }
        if (--chain == 0) break;
        cur = next;
    }
    // A candidate is looked at up to its first byte that differs, at most one past the best.
    notes.read_to(pos + best_len + 1);
    match_start = best_start;
    return best_len;
}

template <unsigned NL, unsigned ND>
void mydeflate::send_symbols(const huffman_code<NL>& lit, const huffman_code<ND>& dist) {
    // The bit buffer and the stage's fill live in registers here: the sink's virtual call would
    // otherwise make every symbol go through memory.
    uint64_t buffer = bit_buffer_;
    unsigned count = bit_count_;
    unsigned char* out = stage_ + staged_;
    unsigned char* const full = stage_ + (deflate_stage_size - stage_slack);
    auto add = [&](uint64_t bits, unsigned n) {
        buffer |= bits << count;
        count += n;
    };
    // One 8-byte store takes every whole byte of the buffer out.
    auto store = [&] {
        std::memcpy(out, &buffer, sizeof buffer);
        out += count >> 3;
        buffer >>= count & ~7u;
        count &= 7;
        if (out >= full) {
            staged_ = static_cast<size_t>(out - stage_);
            flush_stage();
            out = stage_;
        }
    };
    // A literal's code has at most 15 bits, a match's codes and extra bits at most 15 + 5 + 15 + 13: the
    // buffer is stored before a literal only when the literal would fill it (a full one could not be
    // shifted by its whole width), and before every match.
    constexpr unsigned literal_room = 63 - max_code_bits;
    // In locals: the stores into the stage's bytes could otherwise change them for the compiler.
    const unsigned symbols = sym_count_;
    const uint16_t* const distances = sym_distance_;
    const uint8_t* const lengths_or_literals = sym_length_or_literal_;
    for (unsigned i = 0; i < symbols; ++i) {
        const unsigned d = distances[i];
        const unsigned lc = lengths_or_literals[i];
        if (d == 0) {
            if (count > literal_room) store();
            add(lit.code[lc], lit.bits[lc]);
        } else {
            store();
            const unsigned code = code_maps.length_code[lc];
            const unsigned s = first_length_symbol + code;
            add(lit.code[s], lit.bits[s]);
            add(code_maps.length_extra_value[lc], length_extra[code]);
            const unsigned dc = distance_code_of(d - 1);
            add(dist.code[dc], dist.bits[dc]);
            add(d - distance_base[dc], distance_extra[dc]);
        }
    }
    store();
    staged_ = static_cast<size_t>(out - stage_);
    bit_buffer_ = buffer;
    bit_count_ = count;
    put(lit.code[end_of_block], lit.bits[end_of_block]);
    drain();
}

void mydeflate::send_stored(size_t start, size_t count, bool last) {
    do {
        const size_t n = std::min<size_t>(count, max_stored_length);
        const bool final_piece = last && n == count;
        put((final_piece ? 1u : 0u) | (block_stored << final_flag_bits), block_header_bits);
        align();
        put(n, stored_length_bits);
        put(~n & stored_length_mask, stored_length_bits);
        drain();
        flush_stage();
        if (n) sink_.write(data_ + start, n);
        start += n;
        count -= n;
    } while (count);
}

void mydeflate::flush_block(size_t end, bool last) {
    literal_freq_[end_of_block] = 1;
    const size_t stored_len = end - block_start_;

    huffman_code<literal_length_symbols> lit;
    huffman_code<distance_symbols> dist;
    length_counts lit_counts, dist_counts, cl_counts;
    build_code_lengths(literal_freq_, literal_length_symbols, max_code_bits, lit.bits.data(), lit_counts);
    build_code_lengths(distance_freq_, distance_symbols, max_code_bits, dist.bits.data(), dist_counts);

    unsigned hlit = literal_length_symbols;
    while (hlit > first_length_symbol && lit.bits[hlit - 1] == 0) --hlit;
    unsigned hdist = distance_symbols;
    while (hdist > min_distance_codes && dist.bits[hdist - 1] == 0) --hdist;

    // Code lengths of both codes as one sequence, run-length coded with symbols 16, 17 and 18.
    uint8_t lengths[literal_length_symbols + distance_symbols];
    std::copy_n(lit.bits.begin(), hlit, lengths);
    std::copy_n(dist.bits.begin(), hdist, lengths + hlit);
    const unsigned total = hlit + hdist;
    uint8_t rle_symbol[literal_length_symbols + distance_symbols];
    uint8_t rle_extra[literal_length_symbols + distance_symbols];
    unsigned rle_count = 0;
    uint32_t cl_freq[code_length_symbols] = {};
    auto emit = [&](unsigned symbol, unsigned extra) {
        rle_symbol[rle_count] = static_cast<uint8_t>(symbol);
        rle_extra[rle_count++] = static_cast<uint8_t>(extra);
        cl_freq[symbol]++;
    };
    for (unsigned i = 0; i < total;) {
        const unsigned v = lengths[i];
        unsigned run = 1;
        while (i + run < total && lengths[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            const repeat_code_t& lng = repeat_code(repeat_zero_long);
            const repeat_code_t& shrt = repeat_code(repeat_zero_short);
            while (run >= lng.min_count) {
                const unsigned n = std::min(run, lng.max_count);
                emit(repeat_zero_long, n - lng.min_count);
                run -= n;
            }
            if (run >= shrt.min_count) {
                emit(repeat_zero_short, run - shrt.min_count);
                run = 0;
            }
        } else {
            const repeat_code_t& rep = repeat_code(repeat_previous);
            emit(v, 0);
            --run;
            while (run >= rep.min_count) {
                const unsigned n = std::min(run, rep.max_count);
                emit(repeat_previous, n - rep.min_count);
                run -= n;
            }
        }
        while (run--) emit(v, 0);
    }
    huffman_code<code_length_symbols> cl;
    build_code_lengths(cl_freq, code_length_symbols, max_length_code_bits, cl.bits.data(), cl_counts);
    unsigned hclen = code_length_symbols;
    while (hclen > min_code_length_codes && cl.bits[code_length_order[hclen - 1]] == 0) --hclen;

    // Sizes in bits of the three choices.
    uint64_t extra_bits = 0;
    for (unsigned c = 0; c < length_codes; ++c)
        extra_bits += uint64_t(literal_freq_[first_length_symbol + c]) * length_extra[c];
    for (unsigned c = 0; c < distance_symbols; ++c) extra_bits += uint64_t(distance_freq_[c]) * distance_extra[c];
    uint64_t dynamic_bits =
        block_header_bits + hlit_bits + hdist_bits + hclen_bits + code_length_bits * hclen + extra_bits;
    for (unsigned s = 0; s < code_length_symbols; ++s) dynamic_bits += uint64_t(cl_freq[s]) * cl.bits[s];
    for (unsigned s = repeat_previous; s <= repeat_zero_long; ++s)
        dynamic_bits += uint64_t(cl_freq[s]) * repeat_code(s).extra_bits;
    uint64_t fixed_bits = block_header_bits + extra_bits;
    for (unsigned s = 0; s < literal_length_symbols; ++s) {
        dynamic_bits += uint64_t(literal_freq_[s]) * lit.bits[s];
        fixed_bits += uint64_t(literal_freq_[s]) * fixed_literal_length_bits(s);
    }
    for (unsigned s = 0; s < distance_symbols; ++s) {
        dynamic_bits += uint64_t(distance_freq_[s]) * dist.bits[s];
        fixed_bits += uint64_t(distance_freq_[s]) * fixed_distance_bits;
    }
    const uint64_t dynamic_bytes = (dynamic_bits + 7) >> 3;
    const uint64_t fixed_bytes = (fixed_bits + 7) >> 3;
    const uint64_t best_bytes = std::min(dynamic_bytes, fixed_bytes);
    const unsigned final_bit = last ? 1u : 0u;

    if (stored_len + stored_lengths_size <= best_bytes) {
        send_stored(block_start_, stored_len, last);
    } else if (fixed_bytes == best_bytes) {
        static const huffman_code<fixed_literal_length_symbols> fixed_lit = [] {
            huffman_code<fixed_literal_length_symbols> c;
            for (unsigned s = 0; s < fixed_literal_length_symbols; ++s) c.bits[s] = fixed_literal_length_bits(s);
            assign_codes(c.bits.data(), fixed_literal_length_symbols, c.code.data());
            return c;
        }();
        static const huffman_code<fixed_distance_symbols> fixed_dist = [] {
            huffman_code<fixed_distance_symbols> c;
            c.bits.fill(fixed_distance_bits);
            assign_codes(c.bits.data(), fixed_distance_symbols, c.code.data());
            return c;
        }();
        put(final_bit | (block_fixed << final_flag_bits), block_header_bits);
        send_symbols(fixed_lit, fixed_dist);
    } else {
        assign_codes(lit.bits.data(), literal_length_symbols, lit_counts, lit.code.data());
        assign_codes(dist.bits.data(), distance_symbols, dist_counts, dist.code.data());
        assign_codes(cl.bits.data(), code_length_symbols, cl_counts, cl.code.data());
        put(final_bit | (block_dynamic << final_flag_bits), block_header_bits);
        put(hlit - first_length_symbol, hlit_bits);
        put(hdist - min_distance_codes, hdist_bits);
        put(hclen - min_code_length_codes, hclen_bits);
        drain();
        for (unsigned i = 0; i < hclen; ++i) {
            put(cl.bits[code_length_order[i]], code_length_bits);
            drain();
        }
        for (unsigned i = 0; i < rle_count; ++i) {
            const unsigned s = rle_symbol[i];
            put(cl.code[s], cl.bits[s]);
            if (s >= repeat_previous) put(rle_extra[i], repeat_code(s).extra_bits);
            drain();
        }
        send_symbols(lit, dist);
    }

    std::fill(std::begin(literal_freq_), std::end(literal_freq_), 0u);
    std::fill(std::begin(distance_freq_), std::end(distance_freq_), 0u);
    sym_count_ = 0;
    block_start_ = end;
}

}  // namespace

namespace {

// The parts a thread remembers, and the part of the last input that found none (remembered when it
// comes again).
struct repeat_memory {
    static constexpr size_t parts = 4;
    repeat_record records[parts];
    uint64_t last_use[parts] = {};
    uint64_t clock = 0;
    std::vector<uint8_t> pending;
    std::vector<uint16_t> refused;  // scratch of run_reusing
    bool busy = false;
    deflate_repeat_counts counts;
};

repeat_memory& thread_repeat_memory() {
    thread_local repeat_memory memory;
    return memory;
}

size_t shared_length(const uint8_t* a, size_t a_length, const std::vector<uint8_t>& b) {
    const size_t n = std::min(a_length, b.size());
    if (n < repeat_min_shared) return 0;
    // Most of a remembered part agrees: the library's comparison passes over equal stretches a
    // vector at a time, and only the stretch with the first difference is searched for it.
    constexpr size_t stretch = 256;
    size_t i = 0;
    while (i + stretch <= n && std::memcmp(a + i, b.data() + i, stretch) == 0) i += stretch;
    for (; i + 8 <= n; i += 8) {
        const uint64_t diff = load64(a + i) ^ load64(b.data() + i);
        if (diff) return i + (static_cast<size_t>(std::countr_zero(diff)) >> 3);
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

struct null_sink final : mydeflate_sink {
    void write(const unsigned char*, size_t) override {}
};

}  // namespace

deflate_repeat_counts deflate_repeat_counts_of_thread() { return thread_repeat_memory().counts; }

void deflate_allow_wide_vectors(bool allowed) { wide_vectors_allowed = allowed; }

void deflate_raw(const void* data, size_t length, mydeflate_sink& sink, size_t repeat_from) {
    repeat_memory& memory = thread_repeat_memory();
    // Compared so that a hint near the top of size_t cannot wrap around into the input.
    if (repeat_from == 0 || length > deflate_repeat_max_input || repeat_from >= length ||
        length - repeat_from < repeat_min_shared || memory.busy) {
        deflate_raw(data, length, sink);
        return;
    }
    // A sink that compresses again, with a hint of its own, finds the memory busy.
    struct busy_guard {
        repeat_memory& m;
        explicit busy_guard(repeat_memory& memory) : m(memory) { m.busy = true; }
        ~busy_guard() { m.busy = false; }
        busy_guard(const busy_guard&) = delete;
        busy_guard& operator=(const busy_guard&) = delete;
    } guard(memory);
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint8_t* const part = bytes + repeat_from;
    const size_t part_length = std::min(length - repeat_from, deflate_repeat_max_bytes);
    size_t best = repeat_memory::parts, shared = 0;
    for (size_t k = 0; k < repeat_memory::parts; ++k) {
        const size_t n = shared_length(part, part_length, memory.records[k].bytes);
        if (n >= repeat_min_shared && n > shared) {
            best = k;
            shared = n;
        }
    }
    try {
        std::optional<tables_lease> tables(std::in_place, length);
        const auto encoder = std::make_unique<mydeflate>(bytes, length, sink, **tables);
        if (best < repeat_memory::parts) {
            memory.last_use[best] = ++memory.clock;
            memory.counts.reused_bytes +=
                encoder->run_reusing(memory.records[best], repeat_from, shared, memory.refused);
            memory.counts.lengthened_walks += memory.refused.size();
            return;
        }
        encoder->run();
    } catch (const std::bad_alloc&) {
        throw 1u;
    }
    // A part seen twice in a row is remembered, in place of the one unused longest.
    if (shared_length(part, part_length, memory.pending) < repeat_min_shared) {
        try {
            memory.pending.assign(part, part + part_length);
        } catch (const std::bad_alloc&) {
            memory.pending.clear();
        }
        return;
    }
    memory.pending.clear();
    const auto oldest = std::min_element(std::begin(memory.last_use), std::end(memory.last_use));
    const auto slot = static_cast<size_t>(oldest - std::begin(memory.last_use));
    repeat_record& record = memory.records[slot];
    try {
        null_sink nothing;
        tables_lease tables(length);
        const auto recorder = std::make_unique<mydeflate>(bytes, length, nothing, *tables);
        recorder->record(repeat_from, record);
        memory.last_use[slot] = ++memory.clock;
        memory.counts.recorded_parts++;
    } catch (const std::bad_alloc&) {
        record.clear();
        memory.last_use[slot] = 0;
    }
}

void deflate_raw(const void* data, size_t length, mydeflate_sink& sink) {
    // Positions in the chains are 32-bit.
    if (length > UINT32_MAX) throw 1u;
    std::optional<tables_lease> tables;
    std::unique_ptr<mydeflate> encoder;
    try {
        tables.emplace(length);
        encoder = std::make_unique<mydeflate>(static_cast<const uint8_t*>(data), length, sink, **tables);
    } catch (const std::bad_alloc&) {
        throw 1u;
    }
    encoder->run();
}
