// The document: one equation editor (the document is the editor) with its title, file path,
// modified flag and save format, the readers that load files into it, opening a file by its type,
// and the embedding storage other applications keep it in. It has no window of its own: the GUI
// attaches a view, the command-line program a view without a window (document_view).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/myinputstream.h"
#include "editing/editor/ceqn_editor.h"

struct cml_import_settings_t;
class cml_mathml_equations;

class byte_source;
struct native_search;

namespace qv::app {

// What the document asks of the window that shows it.
class document_view {
public:
    virtual ~document_view() = default;
    // The scrolled area: the equation's extent in layout units.
    virtual void set_scroll_sizes(int width, int height) = 0;
    virtual void set_scroll_position(int x, int y) = 0;
    // Paints the off-screen picture of the equation again.
    virtual void repaint() = 0;
    // Hides the caret, copies the picture to the window and shows the caret; false when the window
    // cannot be drawn on.
    virtual bool show_on_window() = 0;
};

// A view without a window, for the programs that have none: every request succeeds.
class headless_view final : public document_view {
public:
    void set_scroll_sizes(int, int) override {}
    void set_scroll_position(int, int) override {}
    void repaint() override {}
    bool show_on_window() override { return true; }
};

class document_template;
enum class open_branch;  // doc_open.h

// The save format last chosen in any document (1 to 16; 0 before the first), which new documents
// start from.
extern int g_nLastSaveFormat;

// The embedding storage: a 28-byte header (all little-endian: reserved word, version word 1,
// reserved word 0, reserved word, uint32 length N, 16 reserved bytes), then the N bytes of the QVF
// text.
inline constexpr std::size_t k_embedding_header_bytes = 28;
inline constexpr std::uint16_t k_embedding_version = 1;

inline constexpr const char* k_default_document_title = "Equation";
inline constexpr const char* k_unsupported_format_message = "Does not Support this file format!";
inline constexpr const char* k_incorrect_format_message = "This file has incorrect Quorvelix Format.";
// Largest file a reader takes into memory: no equation or picture of one comes near it.
inline constexpr std::size_t k_document_max_file_bytes = 64u << 20;
// The program version the converters are told (three digits).
inline constexpr std::int16_t k_converter_version = 774;

// What opening a file gave.
enum class open_result {
    loaded,      // a reader (or one of its fall-backs) loaded an equation
    created,     // the file did not exist and was created empty
    empty_file,  // the file exists and is empty: an empty equation under its name
    failed,      // nothing could be read; the document stays untitled with its equation
    refused,     // memory ran out; no window should open
};

class CQuorvelixDoc : public ceqn_editor {
public:
    CQuorvelixDoc();
    ~CQuorvelixDoc() override;

    // The window showing the document (not owned); null while it has none.
    void AttachView(document_view* view) { m_view = view; }
    document_view* GetFirstView() const { return m_view; }
    // The template that made the document opens further documents on it (multi-equation files).
    void SetDocTemplate(document_template* owner) { m_template = owner; }
    document_template* GetDocTemplate() const { return m_template; }

    // The title is also the equation's own, which the QVF header carries.
    void SetTitle(std::string_view title);
    const std::string& GetTitle() const { return m_title; }
    void SetPathName(std::string_view path) { m_path = path; }
    const std::string& GetPathName() const { return m_path; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    // Both change flags of the editor and the document's modified flag cleared.
    void MarkNotModified();

    // A new, empty equation titled "Equation"; false without a view or when it cannot be drawn.
    bool OnNewDocument();

    // The embedding storage, written from the whole equation and read back into it.
    std::string SerializeStore();
    // False, with the equation unchanged and the user told, when the data is no embedding of ours.
    bool SerializeLoad(std::string_view data);
    // Whether data begins as an embedding of ours: the header and a stored length within the data.
    static bool IsSerializedData(std::string_view data);

    // The re-display after a load or save: with set_name (and neither keep_name nor embedded mode)
    // the path becomes the title and the path name; relayout sizes and repaints the view; redraw
    // shows the picture on the window.
    void ShowLoadedEquation(const std::string* path, bool set_name, bool relayout, bool redraw, bool keep_name);

    // --- Readers: 1 when an equation was loaded, 0 otherwise (the equation then stays) ---
    // refusal, when given, receives why a text that gave no equation was refused (quorvelix_doc.cpp).
    int LoadNativeStream(mybufferinputstream& in, std::string* refusal = nullptr);
    int OpenNativeFile(const std::string& path);
    int ImportEpsFile(const std::string& path);
    int ImportPdfFile(const std::string& path);
    int ImportMetafile(const std::string& path);
    // A file of bare MathType equation data (the native data of an equation object).
    int ImportMtefFile(const std::string& path);
    int ImportBmpFile(const std::string& path);
    int ImportJpegFile(const std::string& path);
    int ImportGifFile(const std::string& path);
    int ImportPngFile(const std::string& path);
    int ImportSvgFile(const std::string& path);
    // Equation n (from 1) of the file; 0 without a message when the file holds fewer.
    int ImportMathMLFile(const std::string& path, int n);
    int ImportLaTeXFile(const std::string& path, int n);
    // Equation n of the MathML file at path whose text is `text`, taken from the text parsed once when `parsed` is
    // given (a file of many equations is not parsed again for each), else from the text itself.
    int ImportMathMLText(const std::string& text, cml_mathml_equations* parsed, const std::string& path, int n);
    // Equation n of the LaTeX file at path, read from `text`: the file's text (index n) or the text of that
    // equation's segment alone (index 1), so that a file of many equations is read once.
    int ImportLaTeXText(const std::string& text, const std::string& path, int n, int index);
    int ImportAsciiMathFile(const std::string& path);
    int ImportSpeechTextFile(const std::string& path);

    // Opening a file by its type (the extension table); further equations of a multi-equation file
    // open in new documents of the template.
    open_result OnOpenDocument(const std::string& path);
    // Opening by a reader branch the caller chose (File Open's filter) rather than the name's.
    open_result OnOpenDocument(const std::string& path, open_branch branch);
    open_result LastOpenResult() const { return m_last_open; }
    // Whether an equation was read into the document (from a file, a block or the embedding).
    bool EquationLoaded() const { return m_loaded; }
    // What the reader of another notation could not keep while reading the document's equation ("\\foo: The
    // Command was ignored" for a LaTeX command it does not know, a character put as '?', a MathType template left
    // out): a reading that lost meaning, which a caller reports.
    const std::vector<std::string>& ImportLosses() const { return m_import_losses; }
    // Why the picture last read gave no equation, in the words opening it tells (what of its equation data is
    // missing or damaged, and where in the file); empty when a picture reader kept no reason.
    const std::string& NativeProblem() const { return m_native_problem; }
    // When the converter of another notation read the file but the equation it wrote could not be taken in (more
    // nodes than one equation may hold), why, in the user's words; else empty. A converter that failed after it
    // (the converter error is set again) has the last word.
    const std::string& TakeInProblem() const { return m_take_in_problem; }
    // Tells the user which fonts of the loaded equation are not installed.
    void CheckMissingFonts();

    // --- Saving by type (doc_save.cpp): each write goes to a temporary file that replaces the
    // target only when it is complete; a failure is reported, and answers false with the old file
    // and the document's modified state as they were. ---
    // Save and Save As (replace true: the document takes the saved file's name) and the saves the
    // program starts itself. An empty path asks the save prompter (doc_save.h).
    bool DoSave(const std::string& path, bool replace);
    // Save a Copy: the prompter's path and filter, then SaveCopyAs.
    bool OnFileSaveCopy();
    // Writes a copy in the format of the filter (from 2 up), else of the path's extension, leaving
    // the document's name and modified state alone.
    bool SaveCopyAs(std::string path, int filter_index);
    // Writes save format `format` (doc_save.h) to `path`.
    bool WriteSaveFormat(int format, const std::string& path);
    // The writers by format; LaTeX flavour 0 LaTeX, 1 AMS LaTeX, 2 MediaWiki TeXvc.
    bool ExportLaTeXFile(const std::string& path, int flavour);
    bool ExportMathMLFile(const std::string& path);
    bool ExportAsciiMathFile(const std::string& path);
    bool ExportSpeechTextFile(const std::string& path);
    bool ExportEpsFile(const std::string& path);
    bool ExportPdfFile(const std::string& path);
    int m_nSaveFormat = 0;

private:
    // The file m_nSaveFormat was chosen for: saving that file again keeps its format.
    std::string m_save_format_path;
    using raster_finder = bool (*)(byte_source&, std::string&, native_search*);
    int ImportRasterFile(const std::string& path, raster_finder find);
    // Loads QVF text (a whole file's bytes or an unpacked block).
    int LoadNativeText(std::string_view text, std::string* refusal = nullptr);
    // A picture's wrapped or bare characters, decoded, unpacked and loaded.
    int LoadNativeCharacters(std::string_view characters);
    // The same for what a picture's finder found, keeping why it gave no equation when it gives none; and the QVF
    // text a packed block a finder found holds, loaded likewise.
    int LoadPackedBlock(std::string_view block, const native_search& search);
    int LoadNativeCharacters(std::string_view characters, const native_search& search);
    // Keeps why a picture gave no equation, unless a reader tried before it in this open kept a reason.
    void KeepNativeProblem(std::string problem);
    // Installs a tree read by the QVF reader (its settings already copied).
    void InstallRoot(ceq* root);
    // The "Error while Importing" message of a text reader.
    void ReportImportFailure(const char* notation, const std::string& path);
    // What a failed open leaves: a missing file created empty, an empty file under its name, else
    // an untitled document, with the reason told unless a reader told it.
    open_result FinishFailedOpen(const std::string& path, const std::string& notation_failure);
    int LoadConvertedText(const std::string& qvf, const std::string& title);
    // QVF text a converter's reader just wrote, loaded, with the reader's losses kept as the import's.
    int LoadConverterText(const std::string& qvf);
    // A LaTeX text with its first "$$" pair made single, or the display math the LaTeX reader leaves
    // to the Plain TeX reader; what either lost is kept as the import's losses. 0 with the converter
    // error set when neither reads.
    // An EPS whose native block lies past the part of it that is searched: said, with the bound.
    void ReportNativeBlockOutOfReach(byte_source& file, const std::string& path);
    int LoadLaTeXOrPlainTeX(const std::string& text, const cml_import_settings_t& settings, const std::string& title);

    document_view* m_view = nullptr;
    document_template* m_template = nullptr;
    std::string m_title;
    std::string m_path;
    bool m_modified = false;
    // Set when a reader told the user why it failed, so that opening adds no message of its own.
    bool m_failure_reported = false;
    // Why the picture being opened gave no equation, in the user's words: what its carrier of equation data
    // lacks, or where that data is damaged. Told with the file's name when the open fails.
    std::string m_native_problem;
    // Why the QVF text a converter's reader wrote last was not taken in; empty when it was, or no reader wrote any.
    std::string m_take_in_problem;
    std::vector<std::string> m_import_losses;
    open_result m_last_open = open_result::failed;
    bool m_loaded = false;
};

// Makes documents and opens files into them; the GUI's template gives each document its window.
class document_template {
public:
    virtual ~document_template() = default;
    // A new document: untitled (OnNewDocument) for a null path, else the file opened into it. Null
    // when the document cannot be made or opened (a new one without a view, memory).
    virtual CQuorvelixDoc* OpenDocumentFile(const std::string* path) = 0;
    // Told of each further equation of a file of several (the second on) once it is read into the new document
    // OpenDocumentFile(nullptr) made for it. True keeps the document, a window per equation; false: the template
    // has taken the equation, and the document is closed already.
    virtual bool KeepFurtherEquation(CQuorvelixDoc&) { return true; }
};

}  // namespace qv::app
