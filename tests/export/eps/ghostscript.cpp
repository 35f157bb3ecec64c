#include "export/eps/ghostscript.h"

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/fonts/fonts.h"

namespace qv::test {

namespace fs = std::filesystem;

std::string find_ghostscript() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / "gs";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

gs_result run_ghostscript(const std::string& gs, const std::vector<std::string>& args) {
    std::vector<std::string> all = {gs,        "-q",      "-dNOPAUSE",
                                    "-dBATCH", "-dSAFER", "-sFONTPATH=" + qv::platform::font_dir().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    char log_template[] = "/tmp/qv_gs_log_XXXXXX";
    const int log_fd = mkstemp(log_template);
    gs_result r;
    if (log_fd < 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(log_fd, 1);
        dup2(log_fd, 2);
        if (std::freopen("/dev/null", "r", stdin) == nullptr) _exit(92);
        execv(argv[0], argv.data());
        _exit(93);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    ::close(log_fd);
    std::ifstream in(log_template, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log_template);
    return r;
}

std::optional<ink_box> ghostscript_ink_box(const std::string& gs, const std::string& eps_path, std::string& log) {
    const gs_result r = run_ghostscript(gs, {"-sDEVICE=bbox", eps_path, "-c", "showpage"});
    log = r.out;
    if (r.status != 0) return std::nullopt;
    const std::size_t at = r.out.find("%%HiResBoundingBox:");
    if (at == std::string::npos) return std::nullopt;
    ink_box b;
    std::istringstream numbers(r.out.substr(at + std::strlen("%%HiResBoundingBox:")));
    if (!(numbers >> b.llx >> b.lly >> b.urx >> b.ury)) return std::nullopt;
    return b;
}

std::optional<qv::platform::bitmap> ghostscript_picture(const std::string& gs, const std::string& prologue,
                                                        const std::string& eps_path, int width, int height,
                                                        int pixels_per_point, int supersample, std::string& log) {
    char png_template[] = "/tmp/qv_gs_png_XXXXXX";
    const int fd = mkstemp(png_template);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    const int dpi = 72 * pixels_per_point * supersample;
    const gs_result r = run_ghostscript(
        gs, {"-sDEVICE=png16m", "-r" + std::to_string(dpi), "-dDownScaleFactor=" + std::to_string(supersample),
             "-dDEVICEWIDTHPOINTS=" + std::to_string(static_cast<double>(width) / pixels_per_point),
             "-dDEVICEHEIGHTPOINTS=" + std::to_string(static_cast<double>(height) / pixels_per_point), "-dFIXEDMEDIA",
             "-sOutputFile=" + std::string(png_template), "-c", prologue, "-f", eps_path, "-c", "showpage"});
    log = r.out;
    std::optional<qv::platform::bitmap> picture;
    if (r.status == 0) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(png_template);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            qv::platform::bitmap bm(w, h);
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p = 0;
                    std::memcpy(&p, data + y * stride + 4 * x, sizeof p);
                    bm.set_pixel(x, y, qv::platform::rgb_color::from_pixel(p));
                }
            picture = std::move(bm);
        }
        cairo_surface_destroy(s);
    }
    std::remove(png_template);
    return picture;
}

}  // namespace qv::test
