/*
 * Runs outside programs for tests inside a fresh folder under /tmp. The given files and input.txt
 * are written there first. The program is then run with itself as argv[0], and one named file may
 * be read back before the folder is deleted. ml_pdflatex_compiles uses this to run pdflatex on a
 * single equation.tex. It judges success by the exit status and a non-empty equation.pdf.
 * ml_is_ascii is a separate byte check.
 */
#include "convert/support/ml_external.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

qv::test::program_result ml_run_program(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& input,
                                        const std::vector<std::pair<std::string, std::string>>& files,
                                        const std::string& keep, std::string* kept) {
    qv::test::program_result result;
    // mkdtemp overwrites the trailing XXXXXX in place, so the template must be a writable array,
    // not a literal; on failure only out is set, and the other result fields keep their defaults.
    char folder_template[] = "/tmp/qv_consumer_XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) {
        result.out = "no temporary folder";
        return result;
    }
    const fs::path dir = folder;
    // Each temporary ofstream is closed at the end of its statement, so every file is complete
    // before the program starts; a file named input.txt in files is overwritten by the next line.
    for (const auto& [name, content] : files) std::ofstream(dir / name, std::ios::binary) << content;
    std::ofstream(dir / "input.txt", std::ios::binary) << input;
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), program);
    // run_program gets the path of input.txt and the folder alongside the argument list.
    result = qv::test::run_program(std::move(argv), {(dir / "input.txt").string(), dir.string()});
    // An absent file and an empty one both leave kept empty.
    if (!keep.empty() && kept != nullptr) *kept = fs::exists(dir / keep) ? ReadFile(dir / keep) : std::string();
    // The error_code overload keeps remove_all from throwing, so a folder that cannot be removed
    // still lets the result be returned.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}

bool ml_pdflatex_compiles(const std::string& pdflatex, const std::string& document, std::string& log,
                          std::string* pdf) {
    std::string written;
    const qv::test::program_result run =
        ml_run_program(pdflatex, {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "equation.tex"}, "",
                       {{"equation.tex", document}}, "equation.pdf", &written);
    // Only the last 2000 bytes of output are kept: 5000 bytes of output give substr(3000).
    log = run.out.size() > 2000 ? run.out.substr(run.out.size() - 2000) : run.out;
    if (pdf != nullptr) *pdf = written;
    // An exit status of 0 is not enough: the run must have started and equation.pdf must exist
    // with content.
    return run.ran && run.status == 0 && !written.empty();
}

bool ml_is_ascii(const std::string& text) {
    for (unsigned char c : text) {
        // Any byte of 0x80 or above fails, which covers every byte of a multi-byte UTF-8 or
        // code-page character; empty text returns true.
        if (c >= 0x80) return false;
    }
    return true;
}
