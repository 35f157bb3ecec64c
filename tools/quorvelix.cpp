// Command-line front end: the program's headless jobs.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "convert_job.h"
#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/pack/packed_block.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/equation_render.h"
#include "layout/startup.h"
#include "layout_job.h"
#include "open_job.h"
#include "platform/settings/settings.h"
#include "tool_io.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: quorvelix pack-check FILE\n"
                 "       quorvelix qvf-check FILE.qvf [-o OUT.qvf]\n"
                 "       quorvelix layout FILE.qvf\n"
                 "       quorvelix render FILE.qvf OUT.png [--zoom PERCENT]\n"
                 "       quorvelix convert FILE.qvf --to latex [-o OUT]\n"
                 "       quorvelix open FILE [-o OUT.qvf]\n");
    return 2;
}

// Reads a .qvf file into an equation and writes it back as QVF text (to stdout, or to a file).
int job_qvf_check(const char* path, const char* out_path) {
    ceqn eqn;
    if (!load_equation_file(path, eqn)) return 1;
    mystring text;
    ceqn_export_mgr::write_equation(&eqn, &text);
    if (!ceqn_missing_fonts().empty()) {
        std::fprintf(stderr, "quorvelix: fonts not installed: %s\n", ceqn_missing_fonts().c_str());
    }
    if (out_path == nullptr) {
        std::fwrite(text.data(), 1, text.length(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return write_output_file(out_path, text.data(), text.length()) ? 0 : 1;
}

struct packed_buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};
using packed_ptr = std::unique_ptr<packed_buffer, packed_buffer_deleter>;

// Packs the file, unpacks the block again and checks that the data and the ten trailing zero bytes
// come back.
int job_pack_check(const char* path) {
    std::vector<char> bytes;
    if (!read_input_file(path, packed_block_max_length - packed_length_bias, bytes)) return 1;
    const auto length = static_cast<uint32_t>(bytes.size());
    uint32_t packed_size = 0;
    packed_ptr packed(pack_block(bytes.data(), length, &packed_size));
    if (!packed) {
        std::fprintf(stderr, "quorvelix: packing %s failed\n", path);
        return 1;
    }
    const double ratio = length ? static_cast<double>(packed_size) / length : 0.0;
    std::printf("%s: %u bytes, packed %u bytes, ratio %.3f\n", path, length, packed_size, ratio);

    uint32_t unpacked_size = 0;
    packed_ptr unpacked(unpack_block(packed->bytes, packed_size, &unpacked_size));
    if (!unpacked) {
        std::fprintf(stderr, "quorvelix: unpacking the block of %s failed\n", path);
        return 1;
    }
    if (unpacked_size != length + packed_length_bias) {
        std::fprintf(stderr, "quorvelix: unpacked size %u, expected %u\n", unpacked_size, length + packed_length_bias);
        return 1;
    }
    if (length && std::memcmp(unpacked->bytes, bytes.data(), length) != 0) {
        std::fprintf(stderr, "quorvelix: unpacked data differ from %s\n", path);
        return 1;
    }
    for (uint32_t i = length; i < unpacked_size; ++i) {
        if (unpacked->bytes[i] != 0) {
            std::fprintf(stderr, "quorvelix: byte %u after the data is not zero\n", i);
            return 1;
        }
    }
    std::printf("round trip ok\n");
    return 0;
}

// A zoom argument: decimal digits only, within the range a picture can be rendered at.
bool parse_zoom(const char* text, int& zoom) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 5) return false;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (value < k_render_min_zoom || value > k_render_max_zoom) return false;
    zoom = value;
    return true;
}

// Reads a .qvf file, lays it out at the zoom and writes the picture as PNG (through a temporary
// file, so that an old picture stays until the new one is complete).
int job_render(const char* path, const char* out_path, int zoom) {
    ceqn eqn;
    if (!load_equation_file(path, eqn)) return 1;
    qv::platform::bitmap picture;
    if (!render_equation(eqn, zoom, picture)) {
        std::fprintf(stderr, "quorvelix: %s cannot be rendered at %d %%\n", path, zoom);
        return 1;
    }
    const std::string temporary = std::string(out_path) + ".tmp";
    if (!picture.write_png(temporary)) {
        std::fprintf(stderr, "quorvelix: cannot write %s\n", out_path);
        std::remove(temporary.c_str());
        return 1;
    }
    if (!replace_with(temporary, out_path)) return 1;
    std::printf("%s: %d x %d pixels at %d %%\n", out_path, picture.width(), picture.height(), zoom);
    return 0;
}

// Runs the job the arguments name.
int run(int argc, char** argv) {
    qv_startup({.user_default_settings = true});
    // The import/export option that chooses the settings keywords QVF text is written with.
    constexpr int k_compact_format_default = 1;
    ceqn_writer_env().compact_format = qv::platform::profile().get_int(qv::platform::k_section_impexp_options,
                                                                       "CompactFormat", k_compact_format_default);
    if (argc < 3) return usage();
    if (std::strcmp(argv[1], "qvf-check") == 0) {
        if (argc == 3) return job_qvf_check(argv[2], nullptr);
        if (argc == 5 && std::strcmp(argv[3], "-o") == 0) return job_qvf_check(argv[2], argv[4]);
        return usage();
    }
    if (std::strcmp(argv[1], "render") == 0) {
        int zoom = 100;
        if (argc == 4) return job_render(argv[2], argv[3], zoom);
        if (argc == 6 && std::strcmp(argv[4], "--zoom") == 0) {
            if (!parse_zoom(argv[5], zoom)) {
                std::fprintf(stderr, "quorvelix: --zoom takes a percentage from %d to %d\n", k_render_min_zoom,
                             k_render_max_zoom);
                return 2;
            }
            return job_render(argv[2], argv[3], zoom);
        }
        return usage();
    }
    if (std::strcmp(argv[1], "convert") == 0) {
        if (argc == 5 && std::strcmp(argv[3], "--to") == 0) return job_convert(argv[2], argv[4], nullptr);
        if (argc == 7 && std::strcmp(argv[3], "--to") == 0 && std::strcmp(argv[5], "-o") == 0)
            return job_convert(argv[2], argv[4], argv[6]);
        return usage();
    }
    if (std::strcmp(argv[1], "open") == 0) {
        if (argc == 3) return job_open(argv[2], nullptr);
        if (argc == 5 && std::strcmp(argv[3], "-o") == 0) return job_open(argv[2], argv[4]);
        return usage();
    }
    if (std::strcmp(argv[1], "layout") == 0) return job_layout(argv[2], stdout);
    if (std::strcmp(argv[1], "pack-check") == 0) return job_pack_check(argv[2]);
    return usage();
}

}  // namespace

// Whatever a job allocates may fail, in the core (failure codes) or in the C++ library: either
// ends the job with a message and status 1, never with an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (std::uint32_t code) {
        std::fprintf(stderr, "quorvelix: failure %u (%s)\n", code, qvf_failure_text(code));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quorvelix: out of memory\n");
    }
    return 1;
}
