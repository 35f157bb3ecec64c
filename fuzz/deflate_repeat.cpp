// Compresses a short run of inputs that share a long part after headers that differ, each with a
// hint where the part starts (right, wrong, at 0, at or past the end), through the encoder that
// remembers a part's decisions: every stream must be the plain encoder's, byte for byte, and zlib
// must inflate it back to its input. The run gets a fresh thread, so that what the thread remembers
// comes from this fuzz input alone and a failing input fails again on its own.
//
// The fuzz input's last bytes steer the run (how the shared part is made, then per input its header,
// edits, tail and hint); the bytes before them are the text the part is made from. With
// QV_FUZZ_DUMP naming a directory, a failing run writes its inputs up to the failing one there as
// <number from 1>_from_<hint>.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/pack/deflate.h"
#include "support/codec_samples.h"

namespace {

using codec_samples::bytes;

struct collecting_sink final : mydeflate_sink {
    bytes out;
    void write(const unsigned char* p, size_t n) override { out.insert(out.end(), p, p + n); }
};

// Picks lengths and positions once the steering bytes have said what kind of thing to make.
class generator {
public:
    explicit generator(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A value in [0, n); 0 when n is 0.
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }

private:
    uint64_t state_;
};

// Equation-like text: keywords, numbers and lines, so that matches come at many lengths and distances.
void append_text(bytes& out, size_t count, generator& g) {
    static const char* const words[] = {"\\B{", "\\C(", ")", "\\S(", "}\r",  "\\SETTING(", "\\SIZE(",       "\\STYLE(",
                                        ", ",   "\r",   "x", "{\r",  "\\T{", "\\L{",       "\\CONTENT\r{\r"};
    const size_t end = out.size() + count;
    while (out.size() < end) {
        const size_t w = g.below(std::size(words) + 3);
        std::string piece =
            w < std::size(words) ? words[w] : std::to_string(g.below(w == std::size(words) ? 10 : 1000));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    out.resize(end);
}

void append_random(bytes& out, size_t count, generator& g) {
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<unsigned char>(g.next()));
}

void append_piece(bytes& out, const bytes& from, size_t at_most, generator& g) {
    if (from.empty()) return;
    const size_t at = g.below(from.size());
    const size_t n = std::min(1 + g.below(at_most), from.size() - at);
    out.insert(out.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
               from.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Lengths of the shared part around what the encoder treats specially: too short to remember, at and
// past the most it records, and near the longest input it takes hints for.
constexpr size_t part_lengths[] = {0,
                                   300,
                                   511,
                                   512,
                                   513,
                                   1500,
                                   4000,
                                   deflate_repeat_max_bytes - 1,
                                   deflate_repeat_max_bytes,
                                   deflate_repeat_max_bytes + 1,
                                   12000,
                                   deflate_repeat_max_input - 1,
                                   deflate_repeat_max_input,
                                   deflate_repeat_max_input + 1,
                                   deflate_repeat_max_input + 2000};

// Mutated text leaves mostly printable bytes at the end of a fuzz input; spread over every value,
// they still choose every kind of input and hint.
uint8_t spread(uint8_t steering) { return static_cast<uint8_t>(steering * 167u + 91u); }

struct step {
    bytes input;
    size_t repeat_from;
};

// The run of inputs the fuzz input describes.
std::vector<step> make_run(const uint8_t* data, size_t size) {
    FuzzedDataProvider steer(data, size);
    generator g(steer.ConsumeIntegral<uint32_t>());
    const uint8_t part_kind = spread(steer.ConsumeIntegral<uint8_t>());
    const uint8_t part_length = spread(steer.ConsumeIntegral<uint8_t>());
    const size_t count = steer.ConsumeIntegralInRange<size_t>(3, 10);
    std::vector<uint8_t> ops(count);
    for (uint8_t& op : ops) op = spread(steer.ConsumeIntegral<uint8_t>());
    const bytes text = steer.ConsumeRemainingBytes<unsigned char>();

    // The text's header (up to its settings, where it has them) and the part that recurs.
    static const char settings_key[] = "\\SETTING";
    const auto settings_at =
        std::search(text.begin(), text.end(), settings_key, settings_key + std::strlen(settings_key));
    const size_t split = part_kind & 1 ? g.below(text.size() + 1) : static_cast<size_t>(settings_at - text.begin());
    const bytes lead(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(split));
    bytes part(text.begin() + static_cast<std::ptrdiff_t>(split), text.end());
    if (part_kind & 2) {
        const size_t want =
            part_lengths[part_length % std::size(part_lengths)] + (part_length & 0x80 ? g.below(64) : 0);
        switch (part_kind >> 2 & 3) {
            case 0:  // the text again and again
                if (part.empty()) append_text(part, 1, g);
                for (size_t n = part.size(); part.size() < want;)
                    part.insert(part.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
                break;
            case 1:  // random bytes: hardly a match anywhere
                append_random(part, want > part.size() ? want - part.size() : 0, g);
                break;
            default:  // equation-like text
                append_text(part, want > part.size() ? want - part.size() : 0, g);
                break;
        }
        if (part_kind & 0x10) part.resize(std::min(part.size(), want));
    }

    std::vector<step> run;
    bytes last_head = lead;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t op = ops[i];
        bytes body = part;
        switch (op >> 3 & 3) {
            case 0:
                break;
            case 1:  // a byte changed anywhere
                if (!body.empty()) body[g.below(body.size())] ^= static_cast<unsigned char>(1 + g.below(255));
                break;
            case 2:  // a byte changed near the start or the end
                if (!body.empty()) {
                    const size_t k = g.below(std::min<size_t>(body.size(), 24));
                    body[g.next() & 1 ? k : body.size() - 1 - k] ^= static_cast<unsigned char>(1 + g.below(255));
                }
                break;
            default:  // cut short, a byte taken out or a byte put in
                if (g.next() & 1) {
                    body.resize(g.below(body.size() + 1));
                } else if (!body.empty()) {
                    const auto at = body.begin() + static_cast<std::ptrdiff_t>(g.below(body.size()));
                    if (g.next() & 1)
                        body.erase(at);
                    else
                        body.insert(at, static_cast<unsigned char>(g.next()));
                }
                break;
        }
        bytes tail;
        if (op & 0x20) {
            if (g.next() & 1)
                append_text(tail, g.below(2000), g);
            else
                append_piece(tail, part, 600, g);
        }
        bytes head;
        switch (op & 7) {
            case 0: {  // the text's own header with a number that changes
                head = lead;
                const std::string n = "(" + std::to_string(g.below(100000)) + ")\r";
                head.insert(head.end(), n.begin(), n.end());
                break;
            }
            case 1:  // random bytes: the walks find nothing before the part
                append_random(head, 1 + g.below(64), g);
                break;
            case 2:  // a piece of the part: longer matches before it than inside it
                append_piece(head, part, 400, g);
                break;
            case 3:  // ends with the part's first bytes, so a match runs across its start
                head = lead;
                head.insert(head.end(), part.begin(),
                            part.begin() + static_cast<std::ptrdiff_t>(std::min(part.size(), 1 + g.below(64))));
                break;
            case 4:
                head.push_back(static_cast<unsigned char>(g.next()));
                break;
            case 5:
                break;
            case 6: {  // as long as makes the input end at, just before or past the longest taken with a hint
                const size_t total = deflate_repeat_max_input - 2 + g.below(5);
                append_text(head, total > body.size() + tail.size() ? total - body.size() - tail.size() : 1, g);
                break;
            }
            default:  // the header before with one byte changed
                head = last_head;
                if (!head.empty()) head[g.below(head.size())] ^= static_cast<unsigned char>(1 + g.below(255));
                break;
        }
        last_head = head;
        step s;
        s.input = head;
        s.input.insert(s.input.end(), body.begin(), body.end());
        s.input.insert(s.input.end(), tail.begin(), tail.end());
        const size_t length = s.input.size();
        switch (op >> 6) {
            case 0:
            case 1:
                s.repeat_from = head.size();
                break;
            case 2:  // off by a few bytes either way
                s.repeat_from = head.size() + g.below(17) - std::min<size_t>(head.size(), 8);
                break;
            default:
                switch (g.below(5)) {
                    case 0:
                        s.repeat_from = 0;
                        break;
                    case 1:
                        s.repeat_from = length;
                        break;
                    case 2:
                        s.repeat_from = length + 1 + g.below(1000);
                        break;
                    case 3:
                        s.repeat_from = SIZE_MAX - g.below(2);
                        break;
                    default:
                        s.repeat_from = g.below(length + 1);
                        break;
                }
                break;
        }
        run.push_back(std::move(s));
    }
    return run;
}

bytes compress(const bytes& in, const size_t* repeat_from) {
    collecting_sink sink;
    if (repeat_from)
        deflate_raw(in.data(), in.size(), sink, *repeat_from);
    else
        deflate_raw(in.data(), in.size(), sink);
    return sink.out;
}

void dump_and_trap(const std::vector<step>& run, size_t failed, const char* what) {
    std::fprintf(stderr, "deflate_repeat: input %zu of %zu (%zu bytes, hint %zu) %s\n", failed + 1, run.size(),
                 run[failed].input.size(), run[failed].repeat_from, what);
    if (const char* dir = std::getenv("QV_FUZZ_DUMP")) {
        for (size_t i = 0; i <= failed; ++i) {
            const std::string name =
                std::string(dir) + "/" + std::to_string(i + 1) + "_from_" + std::to_string(run[i].repeat_from);
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(run[i].input.data(), 1, run[i].input.size(), f);
                std::fclose(f);
            }
        }
    }
    __builtin_trap();
}

void check_run(const std::vector<step>& run) {
    for (size_t i = 0; i < run.size(); ++i) {
        const bytes& in = run[i].input;
        const bytes hinted = compress(in, &run[i].repeat_from);
        const bytes plain = compress(in, nullptr);
        if (hinted != plain) dump_and_trap(run, i, "differs from the plain stream");
        bytes back;
        size_t used = 0;
        if (!codec_samples::zlib_inflate_raw(plain.data(), plain.size(), back, &used) || used != plain.size() ||
            back != in)
            dump_and_trap(run, i, "does not inflate back to the input");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<step> run = make_run(data, size);
    std::thread worker(check_run, std::cref(run));
    worker.join();
    return 0;
}
