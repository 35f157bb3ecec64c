// Pictures carry their equation's packed block, and the golden pictures and the pictures people
// already have depend on its exact bytes: the encoder may become cheaper, never different. The
// golden files tests/data/pack/*.test name their inputs ("<<< inputs", one a line) and hold the
// size and CRC-32 of each input's packed block (">>> blocks"). QV_UPDATE_GOLDEN=1 writes them.
//
// An input line is one of
//   file PATH               a file of the source tree
//   repeat_file SIZE PATH   the file over and over, cut to SIZE bytes
//   bytes SIZE VALUE        one byte value SIZE times
//   pattern SIZE TEXT       TEXT over and over, cut to SIZE bytes
//   random SIZE SEED        random bytes
//   qvf_text SIZE SEED      generated equation text of at least SIZE bytes
// A file's block is also made with the hint the native block gives (its settings recur), twice in
// turn over every file of the case, so that the second round takes remembered decisions over: both
// must give the plain block's bytes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pack/deflate.h"
#include "core/pack/packed_block.h"
#include "support/codec_samples.h"
#include "support/golden_file.h"

namespace {

using namespace qv::test;
using codec_samples::bytes;

const std::filesystem::path source_root = std::filesystem::path(QV_TEST_DATA_DIR) / ".." / "..";

bytes read_source_file(const std::string& path) {
    std::ifstream in(source_root / path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes repeated_to(const bytes& unit, std::size_t size) {
    if (unit.empty()) throw std::runtime_error("nothing to repeat");
    bytes out;
    out.reserve(size);
    while (out.size() < size)
        out.insert(out.end(), unit.begin(), unit.begin() + std::min(unit.size(), size - out.size()));
    return out;
}

struct input_t {
    bytes data;
    bool is_file = false;
};

input_t make_input(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    input_t in;
    if (kind == "file") {
        std::string path;
        words >> path;
        in.data = read_source_file(path);
        in.is_file = true;
        return in;
    }
    std::size_t size = 0;
    if (!(words >> size)) throw std::runtime_error("no size in \"" + line + "\"");
    if (kind == "repeat_file") {
        std::string path;
        words >> path;
        in.data = repeated_to(read_source_file(path), size);
    } else if (kind == "bytes") {
        unsigned value = 0;
        words >> value;
        in.data.assign(size, static_cast<unsigned char>(value));
    } else if (kind == "pattern") {
        std::string text;
        words >> text;
        in.data = repeated_to(codec_samples::from_string(text), size);
    } else if (kind == "random") {
        std::uint32_t seed = 0;
        words >> seed;
        in.data = codec_samples::random_bytes(size, seed);
    } else if (kind == "qvf_text") {
        std::uint32_t seed = 0;
        words >> seed;
        in.data = codec_samples::qvf_text(size, seed);
    } else {
        throw std::runtime_error("unknown input \"" + line + "\"");
    }
    return in;
}

struct buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};
using buffer_ptr = std::unique_ptr<packed_buffer, buffer_deleter>;

bytes pack(const bytes& in, size_t repeat_from) {
    uint32_t size = 0;
    buffer_ptr b(pack_block(in.data(), static_cast<uint32_t>(in.size()), &size, repeat_from));
    if (!b) throw std::runtime_error("pack_block failed");
    return bytes(b->bytes, b->bytes + size);
}

std::string digest(const bytes& block) {
    const auto crc = crc32(crc32(0, nullptr, 0), block.data(), static_cast<uInt>(block.size()));
    char text[64];
    std::snprintf(text, sizeof text, "%zu bytes, crc32 %08lx", block.size(), static_cast<unsigned long>(crc));
    return text;
}

// Where the native block's hint points: the settings after the header.
size_t settings_at(const bytes& qvf) {
    static const std::string settings = "\\SETTING";
    const auto at = std::search(qvf.begin(), qvf.end(), settings.begin(), settings.end());
    return at == qvf.end() ? 0 : static_cast<size_t>(at - qvf.begin());
}

TEST(PackedBlockGolden, EveryInputPacksToTheBytesItsFileSays) {
    const auto run = run_golden_folder(
        std::filesystem::path(QV_TEST_DATA_DIR) / "pack",
        [](const golden_file& file) {
            std::vector<std::string> lines;
            std::vector<input_t> inputs;
            std::istringstream text(file.input("inputs"));
            for (std::string line; std::getline(text, line);) {
                if (line.empty()) continue;
                lines.push_back(line);
                inputs.push_back(make_input(line));
            }
            std::vector<bytes> plain;
            std::string out;
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                plain.push_back(pack(inputs[i].data, 0));
                out += lines[i] + ": " + digest(plain.back()) + "\n";
            }
            const size_t reused_before = deflate_repeat_counts_of_thread().reused_bytes;
            bool files = false;
            for (int round = 0; round < 2; ++round)
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    if (!inputs[i].is_file) continue;
                    files = true;
                    if (pack(inputs[i].data, settings_at(inputs[i].data)) != plain[i])
                        throw std::runtime_error(lines[i] + ": the hinted block differs from the plain one");
                }
            // Otherwise the remembered decisions went untested.
            if (files && deflate_repeat_counts_of_thread().reused_bytes == reused_before)
                throw std::runtime_error("no hinted block took remembered decisions over");
            return std::vector<golden_output>{{"blocks", out}};
        },
        golden_update_requested());
    EXPECT_GT(run.cases, 0);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
}

}  // namespace
