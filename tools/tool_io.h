// Input and output of the command-line jobs: bounded reads of files or standard input, writes that
// replace a file only once the new one is complete (or go straight through to a device, a pipe or
// standard output), and messages that say what is wrong and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct tool_args;

// How messages name an input or output: "standard input" / "standard output" for "-".
std::string input_label(const std::string& name);
std::string output_label(const std::string& name);

// How long a named pipe given as input is waited on for a program to write to it, and one given as output for a
// program to read from it.
inline constexpr int k_pipe_writer_wait_ms = 5000;
inline constexpr int k_pipe_reader_wait_ms = 5000;

// Reads a whole input: the named file, or standard input for "-" (a pipe or a terminal as well). A named
// pipe is read as standard input is, once a program writes to it (or closes its end); one that nobody
// writes to within writer_wait_ms is refused. Refuses an input larger than max_bytes before reading it
// all. Reports the reason on stderr and answers false.
bool read_input(const std::string& name, std::size_t max_bytes, std::vector<char>& bytes);
bool read_input(const std::string& name, std::size_t max_bytes, std::vector<char>& bytes, int writer_wait_ms);

// Notes a named file the job reads other than through read_input (which notes its own), so that no output is
// written over it.
void note_input_file(const std::string& name);

// An output format, known by its file extension.
struct tool_format {
    const char* extension;  // "png", without the dot
    const char* name;       // "PNG picture"
};

// Whether a job that writes `formats` may write to `name`, judged by its extension: "-" and a name without an
// extension take the job's own format; an extension of one of `formats` is that format; for a text job
// (`any_text`) any extension that names no other format the program knows is taken as text. Otherwise
// reports on stderr which formats the command writes and answers false.
bool check_output_extension(const char* command, const std::string& name, std::span<const tool_format> formats,
                            bool any_text);
// The --zoom option of a job that draws: `zoom` stays as it is when the option is not given; a value
// that is no zoom of the zoom range (ceqn_scale.h) is reported on stderr and answers false.
bool read_zoom_option(const char* command, const tool_args& args, int& zoom);
// The extension of a name's last component, in lower case ("" when it has none).
std::string file_extension(const std::string& name);

// Whether writing to `name` ends up on this program's standard output ("-", or a name for the file or
// pipe standard output is open on, such as /dev/stdout), where a job's notes must then not go.
bool output_is_stdout(const std::string& name);

// Writes data to an output:
// - "-", or a name for the file standard output or error is open on: through that descriptor;
// - an existing device, pipe or other file that is not a regular file: written straight through (a named pipe
//   once a program opens it for reading: one that no program reads from within k_pipe_reader_wait_ms is refused);
// - a symbolic link: to the file it leads to (the link stays);
// - a regular file: through a temporary file beside it that then takes its place, so that the old file
//   stays until the new one is complete; an existing file keeps its permissions, and one the user may not
//   write is refused, as is a file the job reads (by any name: a link to it, another link of it).
// Reports the reason on stderr and answers false.
bool write_output(const std::string& name, std::string_view data);

// Writes several outputs as write_output writes each, in order, except that the regular files among them are
// written together: each is complete under a temporary name and durable before any takes its name, their flushes
// overlapping (platform/system/replace_file.h, replace_files) rather than one file waiting for the last. A failure
// before the regular files' renames leaves every one of them as it was. Reports the first failure on stderr and
// answers false.
struct named_output {
    std::string name;
    std::string_view data;
};
bool write_outputs(std::span<const named_output> outputs);

// Line and column (from 1; a CR, an LF or a CR LF ends a line; columns count characters of UTF-8 text) of
// a byte offset into text.
struct text_position {
    std::size_t line = 1;
    std::size_t column = 1;
};
text_position position_in_text(std::span<const char> text, std::size_t offset);

// What a failure code of the QVF reader means, in the user's words.
const char* qvf_failure_text(std::uint32_t code);

// Why bytes read from `label` are not an equation: a message on stderr for a failed read of the QVF reader
// (its failure code and the offset where it stopped), naming an empty or binary file as such, else the
// line and column.
void report_qvf_failure(const std::string& label, std::span<const char> bytes, std::uint32_t failure,
                        std::size_t stopped_at, const std::string& reason = {});

// Reads QVF text as load_equation does, reporting a failure as report_qvf_failure does and every character the
// reader replaced by a question mark (the job then ends with status 3, see input_losses).
class ceqn;
bool read_qvf_input(const std::string& name, std::span<const char> bytes, ceqn& eqn);

// Reads an equation (its settings and its tree) from a .qvf file or standard input. Reports the reason on
// stderr and answers false.
bool load_equation(const std::string& name, ceqn& eqn);

// Whether reading an input lost content (characters read as question marks, symbols this version does not
// know): it was listed on stderr, and a job that succeeds ends with status 3 rather than 0.
bool input_losses();
