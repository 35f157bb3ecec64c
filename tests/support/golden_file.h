#pragma once
// Golden files: test cases kept as files, so that a new case needs only a file. A file holds a
// case's inputs and the outputs expected of it, as named sections of text:
//
//   # free text up to the first section: what the case shows, for the reader
//   <<< qvf
//   (an input: what the test reads)
//   >>> boxes
//   (an expected output: what the test must produce from the inputs)
//
// A section's text is its lines, each with its line break; a text that does not end with a line
// break is written with one and the line "\ no line break at the end" after it. No line of a text
// can begin with "<<<" or ">>>". A test runs every "*.test" file of a folder through a producer that
// makes the outputs from the inputs; with QV_UPDATE_GOLDEN=1 in the environment it writes what was
// produced into the files instead of failing, for a reviewer to read.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct golden_section {
    bool input = false;
    std::string name;
    std::string text;
};

class golden_file {
public:
    // Reads a file's content; throws std::runtime_error naming the line when it is malformed (a
    // header without a name, a name given twice, a misplaced end marker).
    static golden_file parse(std::string_view content);
    // The content of the file; parse(format()) gives the same file.
    std::string format() const;

    const std::string& preamble() const { return preamble_; }
    const std::vector<golden_section>& sections() const { return sections_; }
    const golden_section* find(bool input, std::string_view name) const;
    // The text of an input section; throws std::runtime_error when the file has none.
    const std::string& input(std::string_view name) const;
    // Sets the text of an expected section, adding the section at the end when there is none.
    void set_expected(std::string_view name, std::string text);

private:
    std::string preamble_;
    std::vector<golden_section> sections_;
};

// Whether a text can be kept as a section: none of its lines begins with "<<<" or ">>>" or is the
// end marker.
bool golden_text_fits(std::string_view text);

// An output a producer made, by the name of the expected section it is compared with.
struct golden_output {
    std::string name;
    std::string text;
};
// Makes a case's outputs from its inputs; throws std::exception when it cannot (the message is
// reported as the case's failure).
using golden_producer = std::function<std::vector<golden_output>(const golden_file&)>;

struct golden_run {
    int cases = 0;
    int rewritten = 0;
    // One message per failing case, beginning with the file's name.
    std::vector<std::string> failures;
};

// Runs every "*.test" file of the folder, in name order, and compares each output with its
// expected section. A case fails when it cannot be read or produced, when an output differs from
// its section or has none, or when an expected section is produced by nothing. With update set,
// a file whose outputs differ or are missing is rewritten with them (its free text, inputs and
// order of sections kept) and does not fail. A folder without cases is a failure of its own.
golden_run run_golden_folder(const std::filesystem::path& folder, const golden_producer& produce, bool update);

// Whether the environment asks for expected outputs to be rewritten (QV_UPDATE_GOLDEN=1).
bool golden_update_requested();

}  // namespace qv::test
