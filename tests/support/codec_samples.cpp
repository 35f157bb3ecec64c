#include "support/codec_samples.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace codec_samples {

bytes from_string(const std::string& s) { return bytes(s.begin(), s.end()); }

bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

bytes qvf_text(std::size_t at_least, std::uint32_t seed) {
    static const char* const pieces[] = {
        "\\B{",        "\\C(x)",  "\\S(187)", "}",        "\\C(\\(-b\\S(291)\\C(\\)/2a)",
        "\\FRACTION{", "\\SQRT{", "\\C(y)",   "\\NUDGE(", "\\SIZE(",
        "\\STYLE(2)",  "\\SUB{"};
    std::mt19937 rng(seed);
    std::string s = "\\INFORMATION\r{\r\\CREATOR(Quorvelix Pro)\r}\r\\CONTENT\r{\r";
    while (s.size() < at_least) {
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
        s += std::to_string(rng() % 1000);
        s += ",";
        s += std::to_string(static_cast<int>(rng() % 2000) - 1000);
        s += ")\r";
    }
    return from_string(s);
}

std::vector<sample> samples() {
    std::vector<sample> v;
    v.push_back({"empty", {}});
    v.push_back({"one_byte", {'Q'}});
    v.push_back({"short_text", from_string("Quadratic formula: x = (-b +- sqrt(b^2 - 4ac)) / 2a\r")});
    v.push_back({"qvf_text", qvf_text(20000, 1)});
    v.push_back({"random_binary", random_bytes(100000, 2)});
    bytes runs;
    for (int i = 0; i < 40; ++i) runs.insert(runs.end(), 1000 + 317 * i, static_cast<unsigned char>(i * 37));
    v.push_back({"long_runs", runs});
    v.push_back({"one_byte_run_over_64k", bytes(70000, 0)});
    v.push_back({"qvf_over_1mb", qvf_text(1100000, 3)});
    // Random data repeated at a distance just beyond the window: nothing to match, stored blocks win.
    bytes far = random_bytes(33000, 4);
    far.insert(far.end(), far.begin(), far.end());
    v.push_back({"repeat_beyond_window", far});
    // Short repeats far back: only 3-byte matches beyond 4096 bytes, which the encoder must skip.
    bytes trigrams = random_bytes(200000, 5);
    for (std::size_t i = 5000; i + 3 < trigrams.size(); i += 97)
        std::copy_n(trigrams.begin() + (i - 4500), 3, trigrams.begin() + i);
    v.push_back({"far_trigrams", trigrams});
    bytes all;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 256; ++c) all.push_back(static_cast<unsigned char>(c));
    v.push_back({"all_byte_values", all});
    return v;
}

bool zlib_inflate_raw(const unsigned char* in, std::size_t n, bytes& out, std::size_t* used) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    out.clear();
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = static_cast<uInt>(n);
    unsigned char chunk[65536];
    int r;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (r == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    if (used) *used = n - z.avail_in;
    inflateEnd(&z);
    return r == Z_STREAM_END;
}

bytes zlib_deflate_raw(const bytes& in, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    bytes out(deflateBound(&z, in.size()));
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace codec_samples
