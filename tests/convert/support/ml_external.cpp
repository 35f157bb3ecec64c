#include "convert/support/ml_external.h"

#include <sys/wait.h>
#include <unistd.h>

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

std::string ml_find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

MlRunResult ml_run_program(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& input, const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& keep, std::string* kept) {
    MlRunResult result;
    char folder_template[] = "/tmp/qv_consumer_XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) {
        result.output = "no temporary folder";
        return result;
    }
    const fs::path dir = folder;
    for (const auto& [name, content] : files) std::ofstream(dir / name, std::ios::binary) << content;
    std::ofstream(dir / "input.txt", std::ios::binary) << input;
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(90);
        if (std::freopen("output.txt", "w", stdout) == nullptr) _exit(91);
        if (std::freopen("input.txt", "r", stdin) == nullptr) _exit(92);
        dup2(fileno(stdout), fileno(stderr));
        execv(program.c_str(), argv.data());
        _exit(93);
    }
    int status = -1;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.ran = true;
        result.status = WEXITSTATUS(status);
    }
    result.output = ReadFile(dir / "output.txt");
    if (!keep.empty() && kept != nullptr) *kept = fs::exists(dir / keep) ? ReadFile(dir / keep) : std::string();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}

bool ml_pdflatex_compiles(const std::string& pdflatex, const std::string& document, std::string& log,
                          std::string* pdf) {
    std::string written;
    const MlRunResult run =
        ml_run_program(pdflatex, {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "equation.tex"}, "",
                       {{"equation.tex", document}}, "equation.pdf", &written);
    log = run.output.size() > 2000 ? run.output.substr(run.output.size() - 2000) : run.output;
    if (pdf != nullptr) *pdf = written;
    return run.ran && run.status == 0 && !written.empty();
}

bool ml_is_ascii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}
