#include "convert_batch_job.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/batch/batch_formats.h"
#include "export/batch/batch_converter.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"
#include "stderr_ui_services.h"

namespace {

namespace fs = std::filesystem;

struct target_name {
    std::string_view name;
    batch_kind kind;
};

constexpr target_name k_targets[] = {
    {"same", batch_kind::same_format},
    {"qvf", batch_kind::native_text},
    {"wmf", batch_kind::wmf},
    {"eps", batch_kind::eps},
    {"pdf", batch_kind::pdf},
    {"bmp", batch_kind::bmp},
    {"jpg", batch_kind::jpeg},
    {"jpeg", batch_kind::jpeg},
    {"gif", batch_kind::gif},
    {"png", batch_kind::png},
    {"svg", batch_kind::svg},
    {"mathml", batch_kind::mathml},
    {"amslatex", batch_kind::ams_latex},
    {"latex", batch_kind::latex},
    {"plaintex", batch_kind::plain_tex},
    {"mediawiki", batch_kind::mediawiki},
    {"asciimath", batch_kind::asciimath},
};

bool read_count(const char* option, const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high) {
        tool_error("convert-batch: %s takes a number from %ld to %ld, not \"%s\"", option, low, high, text.c_str());
        return false;
    }
    return true;
}

// The sources an operand stands for: a folder's files the batch reads, in name order; anything else
// as given (a file the batch cannot read gets its line in the log).
bool add_sources(const std::string& operand, std::vector<std::string>& sources) {
    std::error_code ec;
    if (!fs::is_directory(operand, ec)) {
        sources.push_back(operand);
        return true;
    }
    std::vector<std::string> found;
    for (fs::directory_iterator it(operand, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (classify_batch_source(extension).reader != batch_reader::none) found.push_back(it->path().string());
    }
    if (ec) {
        tool_error("convert-batch: cannot list %s: %s", operand.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    sources.insert(sources.end(), found.begin(), found.end());
    return true;
}

}  // namespace

int run_convert_batch(const tool_args& args) {
    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();

    const std::string* output = args.value("--output");
    batch_settings settings = qv::app::batch_settings_from_options(output != nullptr ? *output : ".");
    if (output != nullptr) settings.target_folder = *output;
    std::error_code ec;
    if (!fs::is_directory(settings.target_folder, ec)) {
        tool_error("convert-batch: %s is no folder to write into", settings.target_folder.c_str());
        return k_status_usage;
    }
    settings.target_kind = 0;
    if (const std::string* to = args.value("--to")) {
        const auto* found = std::find_if(std::begin(k_targets), std::end(k_targets),
                                         [&](const target_name& t) { return t.name == *to; });
        if (found == std::end(k_targets)) {
            tool_error(
                "convert-batch: cannot convert to %s (known: same, qvf, wmf, eps, pdf, bmp, jpg, gif, png, svg, "
                "mathml, amslatex, latex, plaintex, mediawiki, asciimath)",
                to->c_str());
            return k_status_usage;
        }
        settings.target_kind = static_cast<int>(found->kind);
    }
    settings.naming_mode = 0;
    if (const std::string* name = args.value("--name")) {
        settings.naming_mode = 1;
        settings.name_template = *name;
    }
    if (const std::string* next = args.value("--next")) {
        long value = 0;
        if (!read_count("--next", *next, 0, 999999999, value)) return k_status_usage;
        settings.counter = static_cast<int>(value);
    }
    settings.keep_old = !args.has("--no-keep-old");
    if (const std::string* style = args.value("--style-set")) {
        settings.apply_style_set = true;
        settings.style_set = *style;
    }
    settings.style_set_non_default = args.has("--style-set-all");
    if (args.has("--style-set-all") && !settings.apply_style_set) {
        tool_error("convert-batch: --style-set-all goes with --style-set NAME");
        return k_status_usage;
    }
    if (args.has("--log") && args.has("--no-log")) {
        tool_error("convert-batch: --log and --no-log together");
        return k_status_usage;
    }
    if (const std::string* log = args.value("--log")) {
        settings.logging = true;
        settings.log_path = *log;
    }
    if (args.has("--no-log")) settings.logging = false;
    long jobs = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    if (const std::string* given = args.value("--jobs")) {
        if (!read_count("--jobs", *given, 1, 256, jobs)) return k_status_usage;
    }

    std::vector<std::string> sources;
    for (const std::string& operand : args.operands) {
        if (!add_sources(operand, sources)) return k_status_failed;
    }
    if (settings.logging) {
        std::FILE* probe = std::fopen(settings.log_path.c_str(), "a");
        if (probe == nullptr) {
            tool_error("convert-batch: cannot write the log %s: %s (the run goes on without it)",
                       settings.log_path.c_str(), std::strerror(errno));
        } else {
            std::fclose(probe);
        }
    }

    qv::app::document_batch_formats formats;
    int tried = 0;
    int converted = 0;
    // Whether a file converted without something its source held, which its target then lacks.
    bool lossy = false;
    {
        CBatchConverter converter(settings, formats);
        // Progress goes to a terminal only: a log or a pipe gets the result line alone.
        const bool terminal = ::isatty(STDERR_FILENO) == 1;
        const batch_progress progress = [&](std::size_t done, std::size_t total, const std::string& path) {
            if (terminal) std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total, path.c_str());
            if (terminal && done == total) std::fputc('\n', stderr);
            return true;
        };
        // Without a log, standard error is the only place a failed file's reason can go; what a target lacks is
        // said there in any case, with the file and the equation, as `convert` says it.
        const bool logged = converter.logging();
        converter.set_report([&](const std::string& source, bool ok, const std::string& log_text) {
            std::vector<std::string> said;
            std::size_t start = 0;
            while (start < log_text.size()) {
                std::size_t end = log_text.find('\n', start);
                if (end == std::string::npos) end = log_text.size();
                const std::string line = log_text.substr(start, end - start);
                const std::size_t text = line.find_first_not_of(' ');
                start = end + 1;
                if (text == std::string::npos) continue;
                const bool lost = line.compare(text, 5, "Lost:") == 0;
                // The log's "Convert:" line names the source again.
                if (lost || (!ok && !logged && line.compare(text, 8, "Convert:") != 0))
                    said.push_back(line.substr(text));
            }
            if (said.empty()) return;
            lossy = lossy || ok;
            if (terminal) std::fputs("\r\033[K", stderr);
            if (ok) {
                tool_error("convert-batch: %s: the target lacks what the conversion left out:", source.c_str());
            } else {
                tool_error("convert-batch: %s failed:", source.c_str());
            }
            for (const std::string& line : said) std::fprintf(stderr, "  %s\n", line.c_str());
        });
        converter.ConvertAll(sources, false, static_cast<int>(jobs), progress);
        tried = converter.files_tried();
        converted = converter.files_converted();
    }
    std::printf("%d of %d files converted\n", converted, tried);
    if (std::fflush(stdout) != 0) return k_status_failed;
    // As `convert` and `open` end: a failure first, then a loss.
    if (converted != tried) return k_status_failed;
    return lossy ? k_status_lossy : k_status_done;
}
