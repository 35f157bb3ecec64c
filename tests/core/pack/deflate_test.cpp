#include "core/pack/deflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "support/codec_samples.h"

namespace {

using namespace codec_samples;

struct collecting_sink final : mydeflate_sink {
    bytes out;
    size_t largest_piece = 0;
    size_t pieces = 0;
    void write(const unsigned char* p, size_t n) override {
        out.insert(out.end(), p, p + n);
        largest_piece = std::max(largest_piece, n);
        ++pieces;
    }
};

bytes deflate_bytes(const bytes& in) {
    collecting_sink sink;
    deflate_raw(in.data(), in.size(), sink);
    return sink.out;
}

// What a deflate stream says, decoded independently of core/pack: the blocks with their types and the
// literals and matches inside them. Two encoders that agree on this differ at most in the Huffman codes
// they chose for their dynamic blocks.
struct stream_event {
    enum kind_t : uint8_t { block, literal, match, stored_bytes } kind;
    uint32_t a = 0, b = 0;  // block: type and final flag; literal: byte; match: length, distance; stored: count
    bool operator==(const stream_event&) const = default;
};

class token_reader {
public:
    explicit token_reader(const bytes& in) : in_(in) {}

    // False when the stream is malformed or ends early.
    bool read(std::vector<stream_event>& events) {
        bool last = false;
        while (!last) {
            if (!bits(1, last_bit) || !bits(2, type_)) return false;
            last = last_bit != 0;
            events.push_back({stream_event::block, type_, last_bit});
            if (type_ == 0) {
                pos_ = (pos_ + 7) & ~size_t{7};
                uint32_t len = 0, nlen = 0;
                if (!bits(16, len) || !bits(16, nlen) || (len ^ 0xFFFF) != nlen) return false;
                if (pos_ / 8 + len > in_.size()) return false;
                pos_ += size_t{len} * 8;
                events.push_back({stream_event::stored_bytes, len, 0});
            } else if (type_ == 1 || type_ == 2) {
                uint8_t lengths[320] = {};
                unsigned nlit = 288, ndist = 32;
                if (type_ == 1) {
                    for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
                    for (unsigned s = 0; s < 32; ++s) lengths[288 + s] = 5;
                } else if (!read_dynamic_lengths(lengths, nlit, ndist)) {
                    return false;
                }
                const code lit(lengths, nlit), dist(lengths + nlit, ndist);
                if (!read_symbols(lit, dist, events)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    // Canonical code decoded a bit at a time, as the format defines it.
    struct code {
        uint16_t count[16] = {};
        uint16_t symbols[320] = {};
        code(const uint8_t* lengths, unsigned n) {
            for (unsigned s = 0; s < n; ++s) count[lengths[s]]++;
            count[0] = 0;
            uint16_t offset[16] = {};
            for (unsigned len = 1; len < 15; ++len) offset[len + 1] = offset[len] + count[len];
            for (unsigned s = 0; s < n; ++s)
                if (lengths[s]) symbols[offset[lengths[s]]++] = static_cast<uint16_t>(s);
        }
    };

    bool bits(unsigned n, uint32_t& v) {
        v = 0;
        for (unsigned i = 0; i < n; ++i, ++pos_) {
            if (pos_ / 8 >= in_.size()) return false;
            v |= uint32_t((in_[pos_ / 8] >> (pos_ % 8)) & 1) << i;
        }
        return true;
    }

    bool decode(const code& c, unsigned& symbol) {
        int value = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= 15; ++len) {
            uint32_t bit = 0;
            if (!bits(1, bit)) return false;
            value |= static_cast<int>(bit);
            const int count = c.count[len];
            if (value - first < count) {
                symbol = c.symbols[index + value - first];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        return false;
    }

    bool read_dynamic_lengths(uint8_t* lengths, unsigned& nlit, unsigned& ndist) {
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!bits(5, hlit) || !bits(5, hdist) || !bits(4, hclen)) return false;
        nlit = hlit + 257;
        ndist = hdist + 1;
        uint8_t cl_lengths[19] = {};
        for (unsigned i = 0; i < hclen + 4; ++i) {
            uint32_t v = 0;
            if (!bits(3, v)) return false;
            cl_lengths[order[i]] = static_cast<uint8_t>(v);
        }
        const code cl(cl_lengths, 19);
        for (unsigned i = 0; i < nlit + ndist;) {
            unsigned s = 0;
            if (!decode(cl, s)) return false;
            if (s < 16) {
                lengths[i++] = static_cast<uint8_t>(s);
                continue;
            }
            uint32_t extra = 0;
            unsigned repeat = 0;
            uint8_t value = 0;
            if (s == 16) {
                if (i == 0 || !bits(2, extra)) return false;
                value = lengths[i - 1];
                repeat = 3 + extra;
            } else if (s == 17) {
                if (!bits(3, extra)) return false;
                repeat = 3 + extra;
            } else {
                if (!bits(7, extra)) return false;
                repeat = 11 + extra;
            }
            if (i + repeat > nlit + ndist) return false;
            while (repeat--) lengths[i++] = value;
        }
        // The distance lengths follow the literal/length ones directly in `lengths`.
        return true;
    }

    bool read_symbols(const code& lit, const code& dist, std::vector<stream_event>& events) {
        static const uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            unsigned s = 0;
            if (!decode(lit, s)) return false;
            if (s < 256) {
                events.push_back({stream_event::literal, s, 0});
                continue;
            }
            if (s == 256) return true;
            s -= 257;
            uint32_t extra = 0, dextra = 0;
            unsigned d = 0;
            if (s >= 29 || !bits(length_extra[s], extra) || !decode(dist, d) || d >= 30 ||
                !bits(distance_extra[d], dextra))
                return false;
            events.push_back({stream_event::match, length_base[s] + extra, distance_base[d] + dextra});
        }
    }

    const bytes& in_;
    size_t pos_ = 0;
    uint32_t last_bit = 0, type_ = 0;
};

std::vector<stream_event> stream_events(const bytes& stream) {
    std::vector<stream_event> events;
    token_reader reader(stream);
    EXPECT_TRUE(reader.read(events));
    return events;
}

bool builds_a_tree(const std::vector<stream_event>& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const stream_event& e) { return e.kind == stream_event::block && e.a == 2; });
}

TEST(Deflate, ZlibInflatesEverySampleBackAndUsesTheWholeStream) {
    for (const auto& s : samples()) {
        const bytes stream = deflate_bytes(s.data);
        bytes back;
        size_t used = 0;
        ASSERT_TRUE(zlib_inflate_raw(stream.data(), stream.size(), back, &used)) << s.name;
        EXPECT_EQ(back, s.data) << s.name;
        EXPECT_EQ(used, stream.size()) << s.name;
    }
}

// Inputs at the edges the encoder's loops and tables have: the window (and the largest match
// distance inside it), the symbol buffer that ends a block, lengths too short to hash, the longest
// match, and 3-byte matches just inside and just beyond the too-far distance.
std::vector<sample> edge_inputs() {
    std::vector<sample> v = samples();
    const bytes text = qvf_text(140000, 31);
    for (const size_t n : {4u, 4700u, 32505u, 32506u, 32507u, 32767u, 32768u, 32769u, 65535u, 65536u, 65537u, 98305u})
        v.push_back({"qvf_text_prefix", bytes(text.begin(), text.begin() + n)});
    // Random bytes are one literal each: the first block ends after exactly 16383 of them.
    for (const size_t n : {16382u, 16383u, 16384u, 16385u, 32766u, 32767u})
        v.push_back({"random", random_bytes(n, 32)});
    for (const size_t n : {2u, 3u, 4u, 258u, 259u, 260u, 261u, 33100u}) v.push_back({"one_byte_run", bytes(n, 'a')});
    // A 16-letter alphabet compresses, so its blocks are dynamic; marker trigrams outside it recur
    // exactly 4096 and 4097 bytes later, and a marker 4-byte string 4097 bytes later.
    bytes letters = random_bytes(20000, 33);
    for (auto& c : letters) c = static_cast<unsigned char>('a' + (c & 15));
    const unsigned char near_marker[3] = {0xF0, 0xF1, 0xF2}, far_marker[3] = {0xE0, 0xE1, 0xE2};
    const unsigned char long_marker[4] = {0xD0, 0xD1, 0xD2, 0xD3};
    for (size_t at : {1000u, 9000u}) {
        std::copy_n(near_marker, 3, letters.begin() + at);
        std::copy_n(near_marker, 3, letters.begin() + at + 4096);
        std::copy_n(far_marker, 3, letters.begin() + at + 50);
        std::copy_n(far_marker, 3, letters.begin() + at + 50 + 4097);
        std::copy_n(long_marker, 4, letters.begin() + at + 100);
        std::copy_n(long_marker, 4, letters.begin() + at + 100 + 4097);
    }
    v.push_back({"matches_4096_and_4097_back", letters});
    bytes records;
    std::mt19937 rng(34);
    while (records.size() < 200000) {
        const uint32_t r = rng();
        const unsigned char record[8] = {static_cast<unsigned char>(r & 7),
                                         0,
                                         static_cast<unsigned char>(r >> 8),
                                         1,
                                         static_cast<unsigned char>((r >> 16) & 3),
                                         0,
                                         0,
                                         0};
        records.insert(records.end(), record, record + sizeof record);
    }
    v.push_back({"binary_records", records});
    return v;
}

// The level-6 decisions (where blocks end, their types, every literal and match) match zlib's on
// every input; where zlib builds no Huffman tree the streams are the same bytes.
TEST(Deflate, SameBlocksLiteralsAndMatchesAsZlibLevelSix) {
    for (const auto& s : edge_inputs()) {
        const bytes ours = deflate_bytes(s.data), theirs = zlib_deflate_raw(s.data, 6);
        const std::vector<stream_event> our_events = stream_events(ours), their_events = stream_events(theirs);
        EXPECT_EQ(our_events.size(), their_events.size()) << s.name << " " << s.data.size();
        const auto diff = std::mismatch(our_events.begin(), our_events.end(), their_events.begin(), their_events.end());
        EXPECT_TRUE(diff.first == our_events.end() && diff.second == their_events.end())
            << s.name << " " << s.data.size() << ": first difference at event " << (diff.first - our_events.begin());
        if (!builds_a_tree(their_events)) {
            EXPECT_EQ(ours, theirs) << s.name << " " << s.data.size();
        }
    }
}

// Same tuning as zlib level 6, so sizes stay close to it; far worse would mean a broken matcher or
// a wrong choice of block coding.
TEST(Deflate, SizeStaysCloseToZlibLevelSix) {
    for (const auto& s : samples()) {
        if (s.data.size() < 10000) continue;
        const double ours = static_cast<double>(deflate_bytes(s.data).size());
        const double theirs = static_cast<double>(zlib_deflate_raw(s.data, 6).size());
        EXPECT_LE(ours, theirs * 1.01 + 16) << s.name;
    }
}

// Where no Huffman tree is built (fixed codes, stored blocks), the level-6 encoder's decisions show
// byte for byte: lazy matching, the too-far rule for 3-byte matches, block ends and block choice.
TEST(Deflate, SameStreamAsZlibLevelSixWhereNoTreeIsBuilt) {
    for (const auto& s : samples()) {
        const std::string name = s.name;
        if (name != "empty" && name != "one_byte" && name != "short_text" && name != "random_binary" &&
            name != "repeat_beyond_window" && name != "far_trigrams" && name != "all_byte_values")
            continue;
        EXPECT_EQ(deflate_bytes(s.data), zlib_deflate_raw(s.data, 6)) << s.name;
    }
}

TEST(Deflate, IncompressibleDataCostsOnlyStoredBlockHeaders) {
    const bytes in = random_bytes(300000, 11);
    const bytes stream = deflate_bytes(in);
    // Each stored block adds five bytes; blocks hold at most 65535 bytes, usually one symbol buffer.
    EXPECT_LE(stream.size(), in.size() + 5 * (in.size() / 16000 + 2));
}

TEST(Deflate, RepeatedTextCompressesWell) {
    bytes in;
    const bytes line = from_string("\\B{\\C(x)\\S(187)}\r");
    for (int i = 0; i < 5000; ++i) in.insert(in.end(), line.begin(), line.end());
    EXPECT_LT(deflate_bytes(in).size(), in.size() / 100);
}

TEST(Deflate, SameInputSameStream) {
    const bytes in = qvf_text(50000, 12);
    EXPECT_EQ(deflate_bytes(in), deflate_bytes(in));
}

bytes deflate_in_new_thread(const bytes& in) {
    bytes out;
    std::thread([&] { out = deflate_bytes(in); }).join();
    return out;
}

// A thread keeps its encoder's tables from call to call: what it compressed before (longer,
// shorter, alike or not) must not show in the next stream.
TEST(Deflate, EarlierCallsLeaveNoTraceInTheStream) {
    const bytes text = qvf_text(20000, 21);
    const bytes fresh = deflate_in_new_thread(text);
    const bytes fresh_sample = deflate_in_new_thread(samples().back().data);
    for (const auto& s : samples()) deflate_bytes(s.data);
    EXPECT_EQ(deflate_bytes(text), fresh);
    EXPECT_EQ(deflate_bytes(qvf_text(20000, 22)), deflate_in_new_thread(qvf_text(20000, 22)));
    EXPECT_EQ(deflate_bytes(text), fresh);
    EXPECT_EQ(deflate_bytes(samples().back().data), fresh_sample);
}

// A sink that compresses something else while it receives a stream gets tables of its own.
TEST(Deflate, ASinkThatCompressesAgainGetsTheSameStreams) {
    struct nesting_sink final : mydeflate_sink {
        bytes out, inner;
        const bytes* nested = nullptr;
        void write(const unsigned char* p, size_t n) override {
            out.insert(out.end(), p, p + n);
            if (nested != nullptr && inner.empty()) inner = deflate_bytes(*nested);
        }
    };
    const bytes outer_text = qvf_text(30000, 23), inner_text = qvf_text(5000, 24);
    nesting_sink sink;
    sink.nested = &inner_text;
    deflate_raw(outer_text.data(), outer_text.size(), sink);
    EXPECT_EQ(sink.out, deflate_in_new_thread(outer_text));
    EXPECT_EQ(sink.inner, deflate_in_new_thread(inner_text));
}

bytes deflate_bytes(const bytes& in, size_t repeat_from) {
    collecting_sink sink;
    deflate_raw(in.data(), in.size(), sink, repeat_from);
    return sink.out;
}

bytes read_example(const char* name) {
    std::ifstream in(std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes joined(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Inputs made of a header that differs from one to the next, a part that recurs and a tail: each
// compressed with the hint (after the ones before it, so that the thread's remembered parts are in
// use) gives the stream of the plain encoder.
TEST(DeflateRepeat, EveryInputGivesThePlainStreamWhateverCameBefore) {
    const bytes example = read_example("quadratic.qvf");
    const std::string text(example.begin(), example.end());
    ASSERT_NE(text.find("\\CONTENT"), std::string::npos);
    const size_t settings_at = text.find("\\SETTING");
    const size_t content_at = text.find("\\CONTENT");
    const bytes settings(example.begin() + static_cast<std::ptrdiff_t>(settings_at),
                         example.begin() + static_cast<std::ptrdiff_t>(content_at));
    const bytes generated = qvf_text(4400, 41);
    bytes late_change = settings, early_change = settings;
    late_change[settings.size() - 700] ^= 1;
    early_change[300] ^= 1;

    struct part_case {
        const char* name;
        bytes part;
    };
    const part_case parts[] = {{"settings", settings},
                               {"generated", generated},
                               {"changed_late", late_change},
                               {"settings_again", settings},
                               {"changed_early", early_change}};
    std::mt19937 rng(42);
    auto header = [&](int kind) {
        std::string h = "\\INFORMATION\r{\r\\TITLE(";
        switch (kind) {
            case 0:  // an ordinary title and date
                h += "Equation " + std::to_string(rng() % 100000) +
                     ")\r\\DATE(12, 13, 2026, 04:" + std::to_string(10 + rng() % 50) + ":07)\r";
                break;
            case 1:  // random bytes: the walks find nothing before the part
                for (int i = 0; i < 40; ++i) h += static_cast<char>(' ' + rng() % 90);
                break;
            case 2: {  // a copy of a piece of the recurring part: longer matches before it than inside it
                const bytes& p = parts[rng() % 2].part;
                const size_t at = rng() % (p.size() - 400);
                h.append(p.begin() + static_cast<std::ptrdiff_t>(at),
                         p.begin() + static_cast<std::ptrdiff_t>(at + 300));
                break;
            }
            case 3:  // ends with the part's own first bytes, so a match runs across its start
                h.append(settings.begin(), settings.begin() + 40);
                break;
            default:  // a single byte
                h = std::string(1, 'x');
                break;
        }
        h += "}\r";
        return from_string(h);
    };
    const bytes tails[] = {from_string("\\CONTENT\r{\r\\B{\\C(x)\\S(187)}\r}\r"),
                           qvf_text(600, 43),
                           {},
                           from_string(text.substr(content_at))};
    int checked = 0;
    const deflate_repeat_counts before = deflate_repeat_counts_of_thread();
    for (int round = 0; round < 6; ++round) {
        for (const part_case& p : parts) {
            for (int kind = 0; kind < 5; ++kind) {
                const bytes head = header(kind);
                const bytes& tail = tails[rng() % std::size(tails)];
                const bytes in = joined({head, p.part, tail});
                ASSERT_EQ(deflate_bytes(in, head.size()), deflate_bytes(in))
                    << p.name << " header kind " << kind << " round " << round;
                ++checked;
            }
        }
    }
    const deflate_repeat_counts after = deflate_repeat_counts_of_thread();
    EXPECT_EQ(checked, 6 * 5 * 5);
    // The parts were remembered and most of their decisions taken over, and the headers' bytes
    // lengthened some of the recorded walks.
    EXPECT_GT(after.recorded_parts, before.recorded_parts);
    EXPECT_GT(after.reused_bytes, before.reused_bytes + 400000);
    EXPECT_GT(after.lengthened_walks, before.lengthened_walks);
}

// Random headers, parts that differ in a few bytes and random tails, against the plain encoder.
void check_random_neighbours(int inputs) {
    const bytes base = qvf_text(5000, 51);
    std::mt19937 rng(52);
    for (int i = 0; i < inputs; ++i) {
        bytes part = base;
        const int changes = static_cast<int>(rng() % 3);
        for (int c = 0; c < changes; ++c) part[rng() % part.size()] = static_cast<unsigned char>('0' + rng() % 10);
        bytes head = qvf_text(1 + rng() % 300, static_cast<uint32_t>(rng()));
        head.resize(1 + rng() % head.size());
        if (rng() % 4 == 0) {
            const size_t at = rng() % (part.size() - 100);
            head.insert(head.end(), part.begin() + static_cast<std::ptrdiff_t>(at),
                        part.begin() + static_cast<std::ptrdiff_t>(at + rng() % 100));
        }
        const bytes tail = qvf_text(rng() % 2000, static_cast<uint32_t>(rng()));
        const bytes in = joined({head, part, tail});
        ASSERT_EQ(deflate_bytes(in, head.size()), deflate_bytes(in)) << "input " << i;
    }
}

TEST(DeflateRepeat, RandomNeighboursOfARememberedPart) { check_random_neighbours(300); }

// The same inputs taken over without the wide vector instructions, on a thread with nothing
// remembered yet, whatever the processor has.
TEST(DeflateRepeat, RandomNeighboursWithoutWideVectors) {
    deflate_repeat_counts counts;
    std::thread([&] {
        deflate_allow_wide_vectors(false);
        check_random_neighbours(100);
        counts = deflate_repeat_counts_of_thread();
    }).join();
    EXPECT_GT(counts.reused_bytes, 100000u);
}

// Where the hint cannot help (past the end, too long an input, a part shorter than worth it), the
// stream is still the plain one.
TEST(DeflateRepeat, HintsThatCannotHelpChangeNothing) {
    const bytes text = qvf_text(20000, 61);
    for (const size_t from : {size_t{0}, size_t{1}, size_t{100}, size_t{19900}, size_t{20000}, size_t{40000}})
        EXPECT_EQ(deflate_bytes(text, from), deflate_bytes(text)) << from;
    const bytes small = qvf_text(700, 62);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(deflate_bytes(small, 300), deflate_bytes(small));
}

// A hint so far past the end that adding a part's length to it wraps around is past the end all the
// same: nothing before the input is read, remembered or taken over, even with parts in memory.
TEST(DeflateRepeat, HintsThatWrapAroundAreIgnored) {
    const bytes text = qvf_text(3000, 63);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(deflate_bytes(text, 100), deflate_bytes(text));
    const deflate_repeat_counts before = deflate_repeat_counts_of_thread();
    for (const size_t from : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 100, SIZE_MAX - 511})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(deflate_bytes(text, from), deflate_bytes(text)) << from;
    const deflate_repeat_counts after = deflate_repeat_counts_of_thread();
    EXPECT_EQ(after.recorded_parts, before.recorded_parts);
    EXPECT_EQ(after.reused_bytes, before.reused_bytes);
}

TEST(Deflate, OutputArrivesInStagedPieces) {
    collecting_sink sink;
    const bytes in = qvf_text(600000, 13);
    deflate_raw(in.data(), in.size(), sink);
    EXPECT_GT(sink.pieces, 1u);
    EXPECT_LE(sink.largest_piece, deflate_stage_size);
}

}  // namespace
