// Batch conversion: a set of files turned into equations of another format in one run. The engine
// classifies each source by its extension, names its target (the source's name or a file-name
// template), keeps an existing target as an "_Old" copy when asked, has the source read into QVF
// text and the target written by the format adapters (batch_formats), and keeps the log. The
// adapters live above this layer (they read with the document's readers and write with the
// program's exports); tests give their own.
//
// A target is written to a private name in the target folder and takes its name only when it is
// complete, so a failed write never leaves a partial target; a run removes what killed runs left
// under such names. A file that fails leaves the target folder as it was: a Word document's targets
// written before its failure go again, and its pictures reach their folder only once it converted. A
// run may convert files in several worker processes; the log keeps the order the files were given in.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What each target kind writes (the item values of the convert dialog's target list).
enum class batch_kind : int {
    same_format = 0,  // the source's own format; native text for the equations of a Word document
    native_text = 1,
    wmf = 2,
    eps = 3,
    pdf = 4,
    bmp = 5,
    jpeg = 6,
    gif = 7,
    png = 8,
    svg = 9,
    mathml = 10,
    ams_latex = 11,
    latex = 12,
    plain_tex = 13,
    mediawiki = 14,
    asciimath = 15,
};
inline constexpr int k_batch_kind_count = 16;

// The result of one file; the log shows its text.
enum class batch_result : int {
    none = 0,
    exists = 1,
    memory = 2,
    read_error = 3,
    convert_error = 4,
    write_error = 5,
    illegal_name = 6,
    word_error = 7,
    unsupported = 8,
};
// "File already exist", ...; empty for none and for a Word error (whose text is the importer's).
const char* batch_result_text(batch_result result);

// The readers a source goes through.
enum class batch_reader {
    none,
    native,
    eps,
    pdf,
    metafile,
    bmp,
    jpeg,
    gif,
    png,
    svg,
    mathml,
    latex,
    asciimath,
    text,    // ".txt": LaTeX first when it looks like LaTeX, else AsciiMath first
    speech,  // ".mathtxt": accepted, but no batch reader takes spoken text
    word,    // ".doc", ".docx"
};

// What an extension (lower case, with its dot) is read as, and the source kind it gives: the first
// reader and the second tried when the first fails.
struct batch_source_class {
    batch_reader reader = batch_reader::none;  // none: the extension is refused
    int kind = 0;
    batch_reader second = batch_reader::none;
    int second_kind = 0;
};
batch_source_class classify_batch_source(std::string_view extension);
// The extension of a target of `kind` (target kind 0 takes the source's extension); `mathml_ext` is
// ".xml" or ".html" as the options choose.
std::string batch_target_extension(int kind, const std::string& source_extension, const char* mathml_ext);

// The file names of the run's log and of what is written into it.
inline constexpr const char* k_batch_log_name = "BatchConvert.log";
inline constexpr const char* k_batch_application_title = "Quorvelix Pro";

// What a Word document's import is asked to do.
struct batch_word_request {
    std::string source;
    std::string intermediate_folder;  // a private folder of the run's, never the target folder
    std::string image_folder;
    std::string base_name;
    bool extract_images = false;
    bool keep_old = false;
};

// The format adapters: reading a source into QVF text, writing QVF text as a target's bytes,
// applying a style set and importing a Word document.
class batch_formats {
public:
    virtual ~batch_formats() = default;
    // Reads `path` with `reader` into QVF text; none on success.
    virtual batch_result read(batch_reader reader, const std::string& path, std::string& qvf) = 0;
    // Whether a ".txt" text is taken for LaTeX.
    virtual bool looks_like_latex(const std::string& path) = 0;
    // The bytes of target kind `kind` for the QVF text (any kind not listed: the QVF text itself).
    virtual batch_result write(int kind, const std::string& qvf, std::string& bytes) = 0;
    // The style set `name` (or "Factory Setting") applied to the QVF text.
    virtual batch_result apply_style_set(const std::string& name, bool non_default_too, std::string& qvf) = 0;
    // Imports a Word document: the native files it wrote (one per equation) into `natives`, its own log
    // lines into `log_text`, its error text into `error`. False when the import failed. The objects it skipped are
    // taken afterwards with take_losses.
    virtual bool import_word(const batch_word_request& request, std::vector<std::string>& natives,
                             std::string& log_text, std::string& error) = 0;
    // What the last read or write said beyond its result, in the user's words, taken once: why it failed, and
    // what a target written lacks (what the reader or the writer left out, or the objects a Word import skipped).
    virtual std::string take_failure() { return {}; }
    virtual std::vector<std::string> take_losses() { return {}; }
    // Whether the last read refused its source for holding or making a larger equation than one may be: the source
    // was that reader's, and another reader would make another equation of it.
    virtual bool read_past_the_bound() { return false; }
};

// The settings of one run.
struct batch_settings {
    std::string target_folder;
    int target_kind = 0;
    int naming_mode = 0;  // 0 the source's name, 1 the template
    bool keep_old = true;
    std::string name_template;
    int counter = 1;
    bool apply_style_set = false;
    bool style_set_non_default = false;
    std::string style_set = "Factory Setting";
    bool logging = false;
    std::string log_path;
    bool extract_word_images = true;
    const char* mathml_extension = ".xml";
    std::string application_title = k_batch_application_title;
};

// Writes n bytes to a descriptor as write(2) does; a test puts its own in to make the disk fill.
using batch_write_function = std::function<ssize_t(int fd, const void* data, std::size_t n)>;

// Told after each file (in the order given): the files done and the total; false stops the run
// before the next file.
using batch_progress = std::function<bool(std::size_t done, std::size_t total, const std::string& path)>;

class CBatchConverter {
public:
    CBatchConverter(batch_settings settings, batch_formats& formats);
    ~CBatchConverter();
    CBatchConverter(const CBatchConverter&) = delete;
    CBatchConverter& operator=(const CBatchConverter&) = delete;

    // One file of any supported kind; false when it failed.
    bool ConvertFiles(const std::string& source);
    // One Word document.
    bool ConvertWordFile(const std::string& source);
    // Every file in order: each goes to ConvertWordFile when `word` is set, else ConvertFiles; with
    // more than one worker the files convert in that many processes at once. Answers whether the run
    // went through to its end (false: progress stopped it).
    bool ConvertAll(const std::vector<std::string>& sources, bool word, int workers, const batch_progress& progress);

    // The template with its tokens replaced, at `now`; advances the counter when it used it.
    std::string ExpandNameTemplate(const std::string& document_name, const std::tm& now);
    std::string ExpandNameTemplate(const std::string& document_name);
    // Folder + name + extension; empty when the path has no file name.
    std::string TargetPath(const std::string& source, bool word_output);
    // Decides about an existing target (code 1 when refused; the backup made when kept).
    bool RenameExisting(const std::string& target, std::string& log_text);
    // Copies an existing target to its "_Old" name, which it takes back if the new one fails.
    bool KeepOldTarget(const std::string& target, std::string& log_text);

    const char* ErrorText() const;
    int files_tried() const { return m_tried; }
    int files_converted() const { return m_converted; }
    int counter() const { return m_settings.counter; }
    batch_result result() const { return m_result; }
    bool logging() const { return m_log != nullptr; }

    void set_write_function(batch_write_function write) { m_write = std::move(write); }
    // Told of every file once it is done, in the order given: its source, whether it converted and its lines
    // of the log (written or not), so that a run without a log can still say why a file failed.
    using batch_report = std::function<void(const std::string& source, bool ok, const std::string& log_text)>;
    void set_report(batch_report report) { m_report = std::move(report); }

private:
    struct job;
    struct outcome {
        bool ok = false;
        bool counted = true;  // a Word document counts itself
        std::string log;
    };
    job plan(const std::string& source, bool word);
    outcome run(const job& j);
    outcome run_file(const job& j);
    void fail(batch_result result, std::string detail = {});
    // The private folder a Word document's equations are imported into; false when it cannot be made.
    bool ensure_intermediate_folder();
    // Removes the copy of the old target made for a file that then failed.
    void drop_backup();
    outcome run_word(const job& j);
    // A target a Word document's run wrote, and the copy of the old one it replaced (empty when there was none).
    struct written_target {
        std::string target;
        std::string backup;
    };
    // The pictures the import put in `staged`, each into `folder` (made when it is missing: `made_folder`) as a
    // target; false at the first that fails.
    bool put_word_pictures(const std::string& staged, const std::string& folder, std::string& log,
                           std::vector<written_target>& written, bool& made_folder);
    // Puts back what the targets replaced, and removes those that replaced nothing.
    static void undo_targets(const std::vector<written_target>& written);
    // Removes what runs that were killed left under a private name in a folder; once per folder and process.
    void clear_stale_parts(const std::string& folder);
    void account(const outcome& o, const std::string& source);
    bool read_and_write(const job& j, const std::string& source, batch_reader reader, int kind);
    bool WriteTarget(const std::string& qvf, const std::string& target, int source_kind);
    bool put_target(const std::string& target, const std::string& bytes);
    std::optional<bool> put_unnamed(const std::string& target, const std::string& bytes);
    // The result's line of the log; of a Word document's equation n when equation is n.
    void LogError(std::string& log, const std::string& word_error = {}, int equation = 0);
    // A line for each thing the target just written lacks.
    void LogLosses(std::string& log, int equation);
    void write_log(const std::string& text);
    bool run_parallel(const std::vector<job>& jobs, std::size_t workers, const batch_progress& progress);

    batch_settings m_settings;
    batch_formats& m_formats;
    std::FILE* m_log = nullptr;
    int m_tried = 0;
    int m_converted = 0;
    batch_result m_result = batch_result::none;
    // What the result's text does not say: the file and the reason ("No space left on device").
    std::string m_error_detail;
    mutable std::string m_error_text;
    int m_write_error = 0;
    // The copy of the old target made for the file under way.
    std::string m_backup;
    // What the target just written lacks.
    std::vector<std::string> m_losses;
    std::string m_word_error;
    batch_write_function m_write;
    batch_report m_report;
    mode_t m_create_mode = 0644;
    // Set when an existing target was kept as a backup: the new target then takes its place.
    bool m_replace_existing = false;
    std::string m_intermediate_folder;
    // The folders rid of what killed runs left.
    std::set<std::string> m_cleared_folders;
};
