#include "open_job.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/complete_qvf.h"
#include "app/document/doc_open.h"
#include "app/document/doc_template.h"
#include "app/document/quorvelix_doc.h"
#include "convert/import/word/ml_word_import.h"
#include "convert/readers/mathtype/ml_mathtype.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"
#include "stderr_ui_services.h"
#include "tool_io.h"

namespace {

// The file name of equation n: "-n" before the extension of the name given.
std::string numbered_path(const std::string& path, int n) {
    if (n == 1) return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + std::to_string(n);
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// Equations to standard output (or a device), one after the other, or to files: the first to the name given and
// equation n to the name with "-n" before its extension, written as one set (each file whole and durable before any
// takes its name).
bool write_equations(const std::string& out, const std::vector<std::string>& texts) {
    // Standard output, and a device or a pipe given by name, take every equation, one after the other (a name such
    // as /dev/null-2 beside a device would make files where none belong).
    struct stat target {};
    const bool through =
        out != "-" && ::stat(out.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
    if (output_is_stdout(out) || through) {
        // One write of all of it, so that a failure leaves nothing half written behind; made in one piece of the
        // right size, since a thousand equations are megabytes that growing by doubling would copy again and again.
        std::size_t size = 0;
        for (const std::string& text : texts) size += text.size();
        std::string all;
        all.reserve(size);
        for (const std::string& text : texts) all += text;
        return write_output(out, all);
    }
    std::vector<named_output> outputs;
    outputs.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        outputs.push_back({numbered_path(out, static_cast<int>(i) + 1), texts[i]});
    return write_outputs(outputs);
}

constexpr tool_format k_formats[] = {{"qvf", "QVF equation"}};

namespace fs = std::filesystem;

// The extension that gives bytes read from standard input the type their content shows.
std::string extension_for_content(const std::vector<char>& bytes) {
    const std::string_view text(bytes.data(), bytes.size());
    struct signature {
        std::string_view start;
        const char* extension;
    };
    static constexpr signature k_signatures[] = {
        {"\xC5\xD0\xD3\xC6", ".eps"}, {"%!PS", ".eps"}, {"%PDF", ".pdf"}, {"\x89PNG", ".png"},
        {"\xFF\xD8\xFF", ".jpg"},     {"GIF8", ".gif"}, {"BM", ".bmp"},   {"\xD7\xCD\xC6\x9A", ".wmf"},
    };
    for (const signature& s : k_signatures) {
        if (text.starts_with(s.start)) return s.extension;
    }
    constexpr std::size_t k_emf_mark_at = 40;
    if (text.size() > k_emf_mark_at + 4 && text.substr(k_emf_mark_at, 4) == " EMF") return ".emf";
    if (text.find("\\INFORMATION") != std::string_view::npos) return ".qvf";
    // The native data of a MathType equation object opens by its content.
    if (mtef_detect_source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) == mtef_source::bare)
        return ".mtef";
    if (text.find("<svg") != std::string_view::npos) return ".svg";
    if (text.find("<math") != std::string_view::npos || text.find(":math") != std::string_view::npos) return ".mml";
    return ".tex";
}

// A private folder holding one copy of the input, removed with everything in it at the end.
class input_copy {
public:
    input_copy() = default;
    input_copy(const input_copy&) = delete;
    input_copy& operator=(const input_copy&) = delete;
    ~input_copy() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    bool make(const std::string& name, const std::vector<char>& bytes) {
        std::error_code ec;
        std::string folder = (fs::temp_directory_path(ec) / "quorvelix-open-XXXXXX").string();
        if (ec || ::mkdtemp(folder.data()) == nullptr) {
            tool_error("cannot make a folder for the input: %s", std::strerror(ec ? ec.value() : errno));
            return false;
        }
        folder_ = folder;
        path_ = (folder_ / name).string();
        std::ofstream out(path_, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            tool_error("cannot copy the input to %s", path_.c_str());
            return false;
        }
        return true;
    }
    const std::string& path() const { return path_; }

private:
    fs::path folder_;
    std::string path_;
};

// Whether a path names a Word document the Word import reads.
bool is_word_document(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    std::string lower;
    for (char c : extension) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower == ".doc" || lower == ".docx";
}

// A Word document: every equation it holds, imported in memory (no file or folder of its own is made) and written
// as the other inputs are (one after the other to standard output, or OUT.qvf, OUT-2.qvf ...), complete as the
// editor writes it. An equation the import had to skip, and what a reader could not keep of an equation it gave, are
// said on standard error (the losses as for any other file) and the job ends with status 3.
int run_open_word(const std::string& path, const std::string& label, const std::string& out) {
    word_import_request request;
    request.source = path;
    request.name = "equation";
    CWordImportStatus status(1);
    std::vector<std::string> texts;
    const bool imported = qv::app::import_word_equation_texts(request, &status, &texts);
    bool lossy = false;
    for (const std::string& line : status.lines()) {
        if (line.rfind("      ", 0) == 0 && line.find("not supported") != std::string::npos) {
            if (!lossy) tool_error("%s: some objects were skipped:", label.c_str());
            lossy = true;
            std::fprintf(stderr, "  %s\n", line.substr(6).c_str());
        }
    }
    if (!imported) {
        const std::string reason = status.GetErrorText();
        tool_error("%s cannot be imported: %s", label.c_str(),
                   reason.empty() ? "not a Word document this program reads" : reason.c_str());
        return k_status_failed;
    }
    // Numbered as the equations are written, as a file of several equations numbers them.
    for (const word_equation_losses& equation : status.losses()) {
        lossy = true;
        tool_error("%s: equation %zu lacks what the reader could not keep:", label.c_str(), equation.index + 1);
        for (const std::string& loss : equation.losses) std::fprintf(stderr, "  %s\n", loss.c_str());
    }
    if (!write_equations(out, texts)) return k_status_failed;
    return lossy ? k_status_lossy : k_status_done;
}

std::string qvf_text(qv::app::CQuorvelixDoc& doc) {
    mystring text;
    ceqn_export_mgr::write_equation(&doc, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

}  // namespace

int run_open(const tool_args& args) {
    const std::string* output = args.value("--output");
    const std::string out = output != nullptr ? *output : "-";
    if (!check_output_extension("open", out, k_formats, true)) return k_status_usage;
    std::string path = args.operands[0];
    // Opening would create a file that is not there, as the editor does for a new document's name;
    // a command that reads must not.
    struct stat st {};
    if (path != "-" && ::stat(path.c_str(), &st) != 0) {
        tool_error("cannot read %s: %s", path.c_str(), std::strerror(errno));
        return k_status_failed;
    }
    if (path != "-" && S_ISDIR(st.st_mode)) {
        tool_error("cannot read %s: %s", path.c_str(), std::strerror(EISDIR));
        return k_status_failed;
    }
    // The file is read by the document's readers: no output may be written over it.
    if (path != "-" && S_ISREG(st.st_mode)) note_input_file(path);
    // Standard input, a pipe or a device is read as every command reads its input, into a private copy
    // that opens by its type as a file does: the name's extension, or for standard input its content.
    std::optional<input_copy> copy;
    if (path == "-" || !S_ISREG(st.st_mode)) {
        std::vector<char> bytes;
        if (!read_input(path, qv::app::k_document_max_file_bytes, bytes)) return k_status_failed;
        if (bytes.empty()) {
            tool_error("%s is empty: it holds no equation", input_label(path).c_str());
            return k_status_failed;
        }
        copy.emplace();
        // A pipe whose name says no type is known by its content, as standard input is.
        std::string name = path == "-" ? "standard input" : fs::path(path).filename().string();
        if (qv::app::branch_for_path(name) == qv::app::open_branch::embedding) name += extension_for_content(bytes);
        if (!copy->make(name, bytes)) return k_status_failed;
        path = copy->path();
    }
    if (is_word_document(path)) return run_open_word(path, input_label(args.operands[0]), out);
    stderr_ui_services ui;
    if (copy) ui.name_as(copy->path(), input_label(args.operands[0]));
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();

    // Each equation as it is read: its QVF text and what the reader could not keep. The further equations of a file
    // of several are taken as they are read and their documents closed again, so that a file of thousands never
    // holds thousands of documents at once.
    struct equation_read {
        std::string text;
        std::vector<std::string> losses;
    };
    std::vector<equation_read> equations;
    const auto take = [&](qv::app::CQuorvelixDoc& doc) {
        if (!doc.EquationLoaded()) return;
        // A copy's equation is titled by what was given, not by the private copy's name.
        if (copy) doc.SetTitle(input_label(args.operands[0]));
        equations.push_back({qvf_text(doc), doc.ImportLosses()});
    };
    qv::app::CQuorvelixDocTemplate documents;
    documents.TakeFurtherEquations(take);
    qv::app::CQuorvelixDoc* first = documents.OpenDocumentFile(&path);
    if (first == nullptr) {
        tool_error("%s cannot be opened: out of memory", input_label(args.operands[0]).c_str());
        return k_status_failed;
    }
    if (first->LastOpenResult() != qv::app::open_result::loaded) {
        tool_error("%s holds no equation this program can read", input_label(args.operands[0]).c_str());
        return k_status_failed;
    }
    // The first equation stays open in its document; the others were taken in order after it.
    std::vector<equation_read> further = std::move(equations);
    equations.clear();
    for (qv::app::CQuorvelixDoc* doc : documents.Documents()) take(*doc);
    equations.insert(equations.end(), std::make_move_iterator(further.begin()), std::make_move_iterator(further.end()));
    bool lossy = false;
    int n = 0;
    for (const equation_read& equation : equations) {
        ++n;
        // What the reader could not keep (a LaTeX command kept as its own text, a character put as a question
        // mark) changed the formula: said, and the job ends with status 3.
        if (!equation.losses.empty()) {
            lossy = true;
            tool_error("%s: equation %d lacks what the reader could not keep:", input_label(args.operands[0]).c_str(),
                       n);
            for (const std::string& loss : equation.losses) std::fprintf(stderr, "  %s\n", loss.c_str());
        }
    }
    std::vector<std::string> texts;
    texts.reserve(equations.size());
    for (equation_read& equation : equations) texts.push_back(std::move(equation.text));
    if (!write_equations(out, texts)) return k_status_failed;
    return lossy ? k_status_lossy : k_status_done;
}
