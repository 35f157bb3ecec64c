#include "tool_io.h"

#include <cstdio>
#include <fstream>

#include "core/base/failure_codes.h"
#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"

bool read_input_file(const char* path, std::size_t max_bytes, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "quorvelix: cannot read %s\n", path);
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        std::fprintf(stderr, "quorvelix: cannot read %s\n", path);
        return false;
    }
    if (static_cast<std::uintmax_t>(size) > max_bytes) {
        std::fprintf(stderr, "quorvelix: %s is too large (%lld bytes, at most %zu)\n", path,
                     static_cast<long long>(size), max_bytes);
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(bytes.data(), size)) {
        std::fprintf(stderr, "quorvelix: cannot read %s\n", path);
        return false;
    }
    return true;
}

bool replace_with(const std::string& temporary, const char* path) {
    if (std::rename(temporary.c_str(), path) != 0) {
        std::fprintf(stderr, "quorvelix: cannot write %s\n", path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool write_output_file(const char* path, const char* data, std::size_t length) {
    const std::string temporary = std::string(path) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(length));
        if (!out.flush()) {
            std::fprintf(stderr, "quorvelix: cannot write %s\n", path);
            std::remove(temporary.c_str());
            return false;
        }
    }
    return replace_with(temporary, path);
}

const char* qvf_failure_text(std::uint32_t code) {
    switch (code) {
        case fail_out_of_memory:
            return "out of memory: the equation is larger than the program can hold";
        case fail_malformed_qvf:
            return "malformed QVF text";
        case fail_end_of_data:
            return "unexpected end of data";
        case fail_unexpected_token:
            return "unexpected token";
        default:
            return "read failure";
    }
}

bool load_equation_file(const char* path, ceqn& eqn) {
    std::vector<char> bytes;
    if (!read_input_file(path, k_render_max_qvf_bytes, bytes)) return false;
    std::uint32_t failure = 0;
    if (!read_equation_text(bytes.data(), bytes.size(), eqn, failure)) {
        std::fprintf(stderr, "quorvelix: %s: failure %u (%s)\n", path, failure, qvf_failure_text(failure));
        return false;
    }
    return true;
}
