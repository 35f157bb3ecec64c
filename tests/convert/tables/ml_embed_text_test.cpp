// cmake/QvEmbedText.cmake compiles a resource file into the library (the bundled MathML entity set); it must
// carry every byte value and an empty file, not only the ASCII text the entity set happens to hold today.
#include "convert/tables/ml_entity_set.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EmbedText, EntitySetIsTheResourceFile) {
    // The embedded entity set must equal the resource file byte for byte.
    EXPECT_EQ(cml_mathml_entity_set(), ReadFile(fs::path(QV_RESOURCE_DIR) / "MATHML.DTD"));
}

TEST(EmbedText, EveryByteAndAnEmptyFileRoundTrip) {
    // The process id keeps concurrent runs apart. The directory is cleared first in case an
    // earlier run left files behind.
    const fs::path dir = fs::temp_directory_path() / ("qv_embed_text_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string all_bytes;
    // All 256 byte values in order, including NUL and bytes above 0x7F.
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
    std::ofstream(dir / "all.bin", std::ios::binary) << all_bytes;
    // The temporary stream creates the file and closes it at once, leaving it empty.
    std::ofstream(dir / "empty.bin", std::ios::binary);
    // Exit code 1 means the size is wrong, 2 a byte differs, and 3 the empty resource was not
    // empty.
    std::ofstream(dir / "main.cpp") << "#include <string_view>\n"
                                       "std::string_view embedded_all();\n"
                                       "std::string_view embedded_empty();\n"
                                       "int main() {\n"
                                       "    std::string_view all = embedded_all();\n"
                                       "    if (all.size() != 256) return 1;\n"
                                       "    for (int b = 0; b < 256; ++b)\n"
                                       "        if (static_cast<unsigned char>(all[b]) != b) return 2;\n"
                                       "    return embedded_empty().empty() ? 0 : 3;\n"
                                       "}\n";
    const fs::path module = fs::path(QV_RESOURCE_DIR) / ".." / "cmake" / "QvEmbedText.cmake";
    std::string command;
    // Runs the module in CMake script mode once per input, each run producing a .cpp that defines
    // embedded_<name>. The && chain stops at the first failure.
    for (const char* name : {"all", "empty"}) {
        command += "cmake -DIN='" + (dir / (std::string(name) + ".bin")).string() + "' -DOUT='" +
                   (dir / (std::string(name) + ".cpp")).string() + "' -DFUNCTION=embedded_" + name + " -P '" +
                   module.string() + "' && ";
    }
    // Compiler diagnostics are discarded. The check program runs last, so std::system returns 0
    // only when both embeddings, the build and the byte check all succeed.
    command += "c++ -std=c++20 -o '" + (dir / "check").string() + "' '" + (dir / "main.cpp").string() + "' '" +
               (dir / "all.cpp").string() + "' '" + (dir / "empty.cpp").string() + "' 2>/dev/null && '" +
               (dir / "check").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // EXPECT_EQ does not abort the test, so the directory is removed even after a failure.
    fs::remove_all(dir);
}

}  // namespace
