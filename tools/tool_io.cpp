#include "tool_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "core/base/failure_codes.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "layout/paint/equation_render.h"
#include "platform/system/replace_file.h"
#include "tool_command.h"

namespace {

// Formats the program knows by their extensions: those it writes today and those it will, so that a
// text job does not write its text under a picture's name.
constexpr tool_format k_known_formats[] = {
    {"png", "PNG picture"}, {"svg", "SVG picture"},   {"pdf", "PDF document"},  {"eps", "EPS picture"},
    {"ps", "PostScript"},   {"jpg", "JPEG picture"},  {"jpeg", "JPEG picture"}, {"gif", "GIF picture"},
    {"bmp", "BMP picture"}, {"tif", "TIFF picture"},  {"tiff", "TIFF picture"}, {"wmf", "WMF picture"},
    {"emf", "EMF picture"}, {"qvf", "QVF equation"},  {"tex", "LaTeX"},         {"mml", "MathML"},
    {"zip", "ZIP archive"}, {"docx", "Word document"}};

// Symbolic links followed at most, as the system does.
constexpr int k_max_links = 40;

const tool_format* known_format(const std::string& extension) {
    for (const tool_format& format : k_known_formats) {
        if (extension == format.extension) return &format;
    }
    return nullptr;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor of standard output or error when `target` is the file it is open on, else -1.
int standard_descriptor_of(const struct stat& target) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open_on {};
        if (fstat(fd, &open_on) == 0 && same_file(open_on, target)) return fd;
    }
    return -1;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The regular files the job reads, as the system knows them, with the names they were given: an output that is
// one of them would replace what is being read.
struct input_file {
    dev_t device;
    ino_t inode;
    std::string name;
};
std::vector<input_file> g_input_files;

void note_input(const std::string& name, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return;
    for (const input_file& input : g_input_files)
        if (input.device == info.st_dev && input.inode == info.st_ino) return;
    g_input_files.push_back({info.st_dev, info.st_ino, name});
}

const input_file* input_file_of(const struct stat& target) {
    for (const input_file& input : g_input_files)
        if (input.device == target.st_dev && input.inode == target.st_ino) return &input;
    return nullptr;
}

bool write_failed(const std::string& name, int error) {
    tool_error("cannot write %s: %s", output_label(name).c_str(), std::strerror(error));
    return false;
}

// The path a name leads to once symbolic links in its last component are followed (the file a link
// points to may not exist yet). Answers false with errno for a loop or an unreadable link.
bool follow_links(const std::string& name, std::string& path) {
    path = name;
    for (int hop = 0; hop < k_max_links; ++hop) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        std::string target(static_cast<std::size_t>(std::max<off_t>(link.st_size, 0)) + 256, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return false;
        target.resize(static_cast<std::size_t>(length));
        if (!target.empty() && target[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    errno = ELOOP;
    return false;
}

// Opens a named pipe for writing once a program has it open for reading: a plain open would wait for ever when
// none comes, so the open is tried without waiting until one does or wait_ms have passed. -1 with the reason on
// stderr when it fails.
int open_pipe_for_writing(const std::string& name, int wait_ms) {
    constexpr auto k_retry = std::chrono::milliseconds(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            // From here on written as any pipe is: wait while the reader reads.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO) {
            write_failed(name, errno);
            return -1;
        }
        if (std::chrono::steady_clock::now() >= until) {
            tool_error("cannot write %s: it is a named pipe and no program read from it within %d seconds",
                       name.c_str(), (wait_ms + 999) / 1000);
            return -1;
        }
        std::this_thread::sleep_for(k_retry);
    }
}

// Writes straight through to what is already there (a device, a pipe), without truncating or creating.
bool write_through(const std::string& name, std::string_view data) {
    struct stat named {};
    const bool fifo = ::stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
    const int fd = fifo ? open_pipe_for_writing(name, k_pipe_reader_wait_ms)
                        : ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fifo ? false : write_failed(name, errno);
    const bool written = write_all(fd, data);
    const int error = errno;
    if (::close(fd) != 0 && written) return write_failed(name, errno);
    return written ? true : write_failed(name, error);
}

// Writes a regular file through a temporary file in its folder, which then takes its place.
bool replace_file(const std::string& name, const std::string& path, std::string_view data) {
    const qv::platform::file_write_result written = qv::platform::replace_file(path, data);
    if (written) return true;
    if (written.error != 0) return write_failed(name, written.error);
    tool_error("%s", written.message.c_str());
    return false;
}

bool read_failed(const std::string& name, int error) {
    tool_error("cannot read %s: %s", input_label(name).c_str(), std::strerror(error));
    return false;
}

bool too_large(const std::string& name, std::size_t max_bytes) {
    tool_error("%s is too large (more than %zu bytes)", input_label(name).c_str(), max_bytes);
    return false;
}

}  // namespace

std::string input_label(const std::string& name) { return name == "-" ? "standard input" : name; }

std::string output_label(const std::string& name) { return name == "-" ? "standard output" : name; }

bool read_input(const std::string& name, std::size_t max_bytes, std::vector<char>& bytes) {
    return read_input(name, max_bytes, bytes, k_pipe_writer_wait_ms);
}

bool read_input(const std::string& name, std::size_t max_bytes, std::vector<char>& bytes, int writer_wait_ms) {
    bytes.clear();
    const bool standard = name == "-";
    int fd = -1;
    if (standard) {
        fd = STDIN_FILENO;
    } else {
        // A named pipe is opened without waiting for its writer (a plain open would wait for ever
        // when none comes); then a writer is given a while to come and write or close its end.
        struct stat named {};
        const bool fifo = ::stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
        if (fd >= 0 && fifo) {
            struct pollfd wait_for {
                fd, POLLIN, 0
            };
            int ready = 0;
            do {
                ready = ::poll(&wait_for, 1, writer_wait_ms);
            } while (ready < 0 && errno == EINTR);
            if (ready <= 0) {
                const int error = errno;
                ::close(fd);
                if (ready < 0) return read_failed(name, error);
                tool_error("cannot read %s: it is a named pipe and no program wrote to it within %d seconds",
                           name.c_str(), (writer_wait_ms + 999) / 1000);
                return false;
            }
            // From here on read as from any pipe: wait for the rest while the writer writes.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (fd < 0) return read_failed(name, errno);
    struct closer {
        int fd;
        bool standard;
        ~closer() {
            if (!standard) ::close(fd);
        }
    } close_at_end{fd, standard};

    struct stat info {};
    if (fstat(fd, &info) != 0) return read_failed(name, errno);
    if (S_ISDIR(info.st_mode)) return read_failed(name, EISDIR);
    note_input(input_label(name), info);
    // A regular file says its size before anything is read; a pipe or a device is read in pieces,
    // and refused as soon as it passes the bound.
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large(name, max_bytes);
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    constexpr std::size_t k_piece = 64 * 1024;
    for (;;) {
        const std::size_t had = bytes.size();
        const std::size_t want = std::min(k_piece, max_bytes + 1 - had);
        bytes.resize(had + want);
        const ssize_t got = ::read(fd, bytes.data() + had, want);
        if (got < 0) {
            bytes.resize(had);
            if (errno == EINTR) continue;
            return read_failed(name, errno);
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) break;
        if (bytes.size() > max_bytes) return too_large(name, max_bytes);
    }
    return true;
}

void note_input_file(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) note_input(name, info);
}

std::string file_extension(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // ".profile" is a name, not an extension.
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = base.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool read_zoom_option(const char* command, const tool_args& args, int& zoom) {
    const std::string* text = args.value("--zoom");
    if (text == nullptr) return true;
    const std::optional<int> given = ceqn_parse_zoom(*text);
    if (!given) {
        tool_error("%s: --zoom takes a percentage from %d to %d, not \"%s\"", command, ceqn_zoom_least, ceqn_zoom_most,
                   text->c_str());
        return false;
    }
    zoom = *given;
    return true;
}

bool check_output_extension(const char* command, const std::string& name, std::span<const tool_format> formats,
                            bool any_text) {
    if (name == "-") return true;
    const std::string extension = file_extension(name);
    if (extension.empty()) return true;
    for (const tool_format& format : formats) {
        if (extension == format.extension) return true;
    }
    const tool_format* other = known_format(extension);
    if (any_text && other == nullptr) return true;
    std::string writes;
    for (const tool_format& format : formats) {
        if (!writes.empty()) writes += ", ";
        writes += std::string(".") + format.extension + " (" + format.name + ")";
    }
    if (other != nullptr) {
        tool_error("%s: cannot write %s (%s): %s writes %s", command, name.c_str(), other->name, command,
                   writes.c_str());
    } else {
        tool_error("%s: cannot write %s (an unknown extension): %s writes %s", command, name.c_str(), command,
                   writes.c_str());
    }
    return false;
}

bool output_is_stdout(const std::string& name) {
    if (name == "-") return true;
    struct stat target {};
    return stat(name.c_str(), &target) == 0 && standard_descriptor_of(target) == STDOUT_FILENO;
}

namespace {

// Writes data to an output that is no regular file at once (answering whether it went), or says the regular file
// `path` (a link followed) is to be replaced through a temporary file: `replace` is then set.
bool route_output(const std::string& name, std::string_view data, std::string& path, bool& replace) {
    replace = false;
    if (name == "-") {
        std::fflush(stdout);
        return write_all(STDOUT_FILENO, data) ? true : write_failed(name, errno);
    }
    struct stat existing {};
    if (stat(name.c_str(), &existing) == 0) {
        // Standard output redirected to a file and named (/dev/stdout) goes on through the open
        // descriptor, keeping its offset and append mode, instead of replacing the file under it.
        const int standard = standard_descriptor_of(existing);
        if (standard >= 0) {
            std::fflush(standard == STDOUT_FILENO ? stdout : stderr);
            return write_all(standard, data) ? true : write_failed(name, errno);
        }
        if (S_ISDIR(existing.st_mode)) return write_failed(name, EISDIR);
        if (!S_ISREG(existing.st_mode)) return write_through(name, data);
    } else if (errno != ENOENT) {
        return write_failed(name, errno);
    }
    // A regular file, or none yet: a symbolic link is followed, so that the file it leads to is replaced
    // (or made) and the link stays.
    if (!follow_links(name, path)) return write_failed(name, errno);
    if (stat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT) return write_failed(name, errno);
        replace = true;
        return true;
    }
    if (!S_ISREG(existing.st_mode)) return write_through(name, data);
    if (const input_file* input = input_file_of(existing)) {
        if (input->name == name)
            tool_error("cannot write %s: it is the file being read", name.c_str());
        else
            tool_error("cannot write %s: it is %s, the file being read", name.c_str(), input->name.c_str());
        return false;
    }
    // Renaming needs only the folder's permission: the file's own must be asked.
    if (access(path.c_str(), W_OK) != 0) return write_failed(name, errno);
    replace = true;
    return true;
}

}  // namespace

bool write_output(const std::string& name, std::string_view data) {
    std::string path;
    bool replace = false;
    if (!route_output(name, data, path, replace)) return false;
    return !replace || replace_file(name, path, data);
}

bool write_outputs(std::span<const named_output> outputs) {
    std::vector<qv::platform::file_contents> files;
    for (const named_output& output : outputs) {
        std::string path;
        bool replace = false;
        if (!route_output(output.name, output.data, path, replace)) return false;
        if (replace) files.push_back({path, output.data});
    }
    if (files.empty()) return true;
    const qv::platform::file_write_result written = qv::platform::replace_files(files);
    if (!written) tool_error("%s", written.message.c_str());
    return written.ok;
}

text_position position_in_text(std::span<const char> text, std::size_t offset) {
    text_position at;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: the LF ends the line
        if (c == '\r' || c == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

const char* qvf_failure_text(std::uint32_t code) {
    switch (code) {
        case fail_out_of_memory:
            return "out of memory: the equation is larger than the program can hold";
        case fail_malformed_qvf:
            return "malformed QVF text";
        case fail_end_of_data:
            return "the QVF text ends too early";
        case fail_unexpected_token:
            return "a malformed number";
        default:
            return "the QVF text cannot be read";
    }
}

void report_qvf_failure(const std::string& label, std::span<const char> bytes, std::uint32_t failure,
                        std::size_t stopped_at, const std::string& reason) {
    if (failure == fail_out_of_memory) {
        // A reason names the bound the equation goes past; without one, memory ran out.
        tool_error("%s: %s", label.c_str(), reason.empty() ? qvf_failure_text(failure) : reason.c_str());
        return;
    }
    const bool blank =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (blank) {
        tool_error("%s is empty: it holds no QVF text", label.c_str());
        return;
    }
    // QVF text never holds a NUL byte; pictures, archives and other binary files nearly always do.
    if (std::find(bytes.begin(), bytes.end(), '\0') != bytes.end()) {
        tool_error("%s is not QVF text (it holds binary data)", label.c_str());
        return;
    }
    static constexpr std::string_view k_header = "\\INFORMATION";
    if (std::search(bytes.begin(), bytes.end(), k_header.begin(), k_header.end()) == bytes.end()) {
        tool_error("%s is not QVF text (it has no \\INFORMATION header)", label.c_str());
        return;
    }
    // The reader has taken the byte that stopped it, unless the text ran out.
    const std::size_t offset = failure == fail_end_of_data || stopped_at == 0 ? stopped_at : stopped_at - 1;
    const text_position at = position_in_text(bytes, offset);
    tool_error("%s:%zu:%zu: %s%s%s", label.c_str(), at.line, at.column, qvf_failure_text(failure),
               reason.empty() ? "" : ": ", reason.c_str());
}

namespace {

bool g_input_losses = false;

// What the reader tells while a job reads its input: what it could not keep.
class input_loss_reports final : public ceqn_reader_reports {
public:
    bool version_alert(const std::string&) override { return true; }
    void unsupported_variable(const std::string& text) override { losses.push_back(text); }
    void replaced_character(const std::string& text) override { losses.push_back(text); }
    std::vector<std::string> losses;
};

}  // namespace

bool input_losses() { return g_input_losses; }

bool read_qvf_input(const std::string& name, std::span<const char> bytes, ceqn& eqn) {
    std::uint32_t failure = 0;
    std::size_t stopped_at = 0;
    const char* data = bytes.empty() ? "" : bytes.data();
    std::string reason;
    input_loss_reports reports;
    bool read = false;
    {
        const ceqn_scoped_reader_reports listening(&reports);
        read = read_equation_text(data, bytes.size(), eqn, failure, &stopped_at, &reason);
    }
    if (!read) {
        report_qvf_failure(input_label(name), bytes, failure, stopped_at, reason);
        return false;
    }
    if (!reports.losses.empty()) {
        g_input_losses = true;
        tool_error("%s: the equation read lacks what the reader could not keep:", input_label(name).c_str());
        for (const std::string& loss : reports.losses) std::fprintf(stderr, "  %s\n", loss.c_str());
    }
    return true;
}

bool load_equation(const std::string& name, ceqn& eqn) {
    std::vector<char> bytes;
    if (!read_input(name, k_render_max_qvf_bytes, bytes)) return false;
    return read_qvf_input(name, bytes, eqn);
}
