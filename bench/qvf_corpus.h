// The equations the converter benchmarks read: those of examples/ and of the test fixtures (QVF samples, the QVF
// reader's seeds, the contents of the golden cases and the writers' cases, which hold every template code, those
// under an example's settings), as QVF texts.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::string qv_bench_read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The examples' QVF texts, in the order of their file names.
inline std::vector<std::string> qv_bench_example_texts() {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "examples"))
        if (e.path().extension() == ".qvf") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const fs::path& p : paths) texts.push_back(qv_bench_read_file(p));
    return texts;
}

inline std::vector<std::string> qv_bench_qvf_corpus() {
    namespace fs = std::filesystem;
    const auto read_file = qv_bench_read_file;
    const fs::path root = QV_SOURCE_DIR;
    std::vector<std::string> texts;
    for (const fs::path& folder : {root / "examples", root / "tests" / "data" / "qvf"}) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".qvf") texts.push_back(read_file(entry.path()));
    }
    const std::string example = read_file(root / "examples" / "quadratic.qvf");
    const std::string header = example.substr(0, example.find("\\CONTENT"));
    for (const auto& entry : fs::directory_iterator(root / "fuzz" / "corpus" / "qvf_reader")) {
        const std::string text = read_file(entry.path());
        const std::size_t content = text.find("\\CONTENT");
        if (content != std::string::npos) texts.push_back(header + text.substr(content));
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / "tests" / "data")) {
        if (entry.path().extension() != ".test") continue;
        // The writers' cases stand in one folder per notation, alike: one folder's are enough.
        const std::string path = entry.path().string();
        if (path.find("/convert/") != std::string::npos && path.find("/convert/latex/") == std::string::npos) continue;
        std::istringstream lines(read_file(entry.path()));
        std::string line;
        bool in_qvf = false;
        bool in_content = false;
        while (std::getline(lines, line)) {
            if (line.rfind("<<< qvf", 0) == 0) {
                in_qvf = true;
            } else if (line.rfind("<<< content", 0) == 0) {
                in_content = true;
            } else if (in_qvf) {
                const std::size_t content = line.find("\\CONTENT");
                if (content != std::string::npos) texts.push_back(header + line.substr(content));
                break;
            } else if (in_content) {
                texts.push_back(header + "\\CONTENT{" + line + "}");
                break;
            }
        }
    }
    return texts;
}
