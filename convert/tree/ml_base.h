// The converter tree: the node interface every notation reader builds and every notation writer walks, its
// composite, and the output helpers that several node kinds share.
#pragma once

#include "convert/tree/ml_attribute.h"
#include "convert/tree/ml_node_pool.h"
#include "convert/tree/ml_settings.h"
#include "convert/xml/ml_mathml_document.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMlCharacter;
class CMlTemplate;

// Node kind codes; kinds not listed keep CML_KIND_OTHER.
enum CMlKind : int {
    CML_KIND_OTHER = 0,
    CML_KIND_TOP_EQUATION = 1,
    CML_KIND_PILE = 2,
    CML_KIND_BOX = 3,
    CML_KIND_SYMBOL = 4,
    CML_KIND_SPACE = 5,
    CML_KIND_FENCE = 6,
    CML_KIND_ACCENT = 7,
    CML_KIND_UNDER_OVER = 8,
    CML_KIND_CHARACTER = 9,
    CML_KIND_SCRIPT = 10,
    CML_KIND_MULTI_SCRIPT = 11,
    CML_KIND_FRACTION = 12,
};

// Word classes that the character node reports to the spoken-text output.
enum CMlSpeechClass : int {
    CML_SPEECH_OTHER = 0,
    CML_SPEECH_DIGIT = 1,
    CML_SPEECH_LETTER = 2,
};

// How a point size is written in LaTeX. The converter settings of the running conversion answer it; they are
// installed with a CMlLatexSizeScope for the length of a conversion.
class CMlLatexSizeSource {
public:
    virtual ~CMlLatexSizeSource() = default;
    // "\tiny" ... "\Huge".
    virtual std::string LatexSizeCommand(double size) const = 0;
    // "\scriptscriptstyle", "\scriptstyle" or empty.
    virtual std::string LatexScriptStyle(double size) const = 0;
    // Sources are alike by their own data, which their classes compare: the interface holds none.
    bool operator==(const CMlLatexSizeSource&) const = default;
};

// Installs a source (null: sizes are not written) for its lifetime and puts back the one before it.
class CMlLatexSizeScope {
public:
    explicit CMlLatexSizeScope(const CMlLatexSizeSource* source);
    ~CMlLatexSizeScope();
    CMlLatexSizeScope(const CMlLatexSizeScope&) = delete;
    CMlLatexSizeScope& operator=(const CMlLatexSizeScope&) = delete;

private:
    const CMlLatexSizeSource* previous_;
};

// The source installed now, or null.
const CMlLatexSizeSource* cml_get_latex_size_source();

class CMlBase {
public:
    explicit CMlBase(int kind = CML_KIND_OTHER) : kind(kind) {}
    virtual ~CMlBase() = default;
    CMlBase(const CMlBase&) = delete;
    CMlBase& operator=(const CMlBase&) = delete;

    // Nodes come and go a tree at a time: their room is kept per thread for the next tree (ml_node_pool.h). The
    // size given back is the whole node's, the destructor being virtual.
    static void* operator new(std::size_t size) { return cml_node_allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { cml_node_release(block, size); }

    // Output and apply operations, answered per node kind.
    virtual bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                                const mathml_export_options_t& settings);
    // The node's QVF text added to the end of out: a row writes the nodes it holds (characters, symbols, rows)
    // straight into its own text, rather than each making a text of its own that the row then copies.
    virtual void AppendQvf(std::string& out, const cml_import_settings_t& settings);
    std::string GenerateQvf(const cml_import_settings_t& settings) {
        std::string text;
        AppendQvf(text, settings);
        return text;
    }
    virtual void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                               std::string& script_unit);
    virtual std::string GenerateLatex(const latex_export_options_t& options);
    virtual std::string GenerateAsciiMath(const asciimath_options_t& settings);
    virtual std::string GenerateMathematica(const asciimath_options_t& settings);
    virtual std::string GenerateMathSpeech(const speech_options_t& settings);
    virtual void SetColor(int color, int color_index, bool apply);
    virtual void NormalizeStyle();
    // Answered by the character node, which also reports its word class; the composite's spoken text asks
    // it only of character nodes.
    virtual std::string GenerateMathSpeechChar(const speech_options_t& settings, int& speech_class);
    // Whether the spoken text reads the node's words back as one word: a character, a symbol, or a construct that
    // opens with its own word and closes with its end ("fraction a over b,"), never one that applies to the word
    // before it ("x prime", "a slash b"). A word that takes the next word alone (an operator's operand, a slash's
    // denominator) or the word before (a slash's numerator, an accent's base) takes the node whole only then.
    virtual bool SpeaksAsOneWord() const { return false; }
    // The node as a composite or as a character node, null when it is none: the passes that walk every node of a
    // tree ask it of each, where a cast per node cost as much as the rest of the pass.
    virtual CMlTemplate* AsTemplate() { return nullptr; }
    virtual const CMlCharacter* AsCharacter() const { return nullptr; }

    // Shared by the node kinds.
    CMlAttribute GetInheritedAttribute() const;
    // The face the node is drawn in: its own when it has formatting of its own, else the nearest ancestor's.
    int GetEffectiveFace() const;
    void CompareWithInherited(bool& color_differs, bool& size_differs, bool& style_differs,
                              bool with_style_number) const;
    bool HasSiblingOfKind(int kind) const;

    CMlMathMLElement OpenMathMLTarget(bool content, CMlMathMLDocument& document, CMlMathMLElement parent) const;
    CMlMathMLElement OpenStyledMathML(bool content, CMlMathMLDocument& document, CMlMathMLElement parent) const;
    std::string GetMathColor() const;
    std::string GetMathSize() const;
    // A fixed text ("bold", "italic", "bold-italic"), empty for a face without one.
    std::string_view GetMathVariant() const;
    static void AppendEntity(const std::string& name, CMlMathMLDocument& document, CMlMathMLElement parent);
    static void AppendNotice(const std::string& text, int number, CMlMathMLDocument& document, CMlMathMLElement parent);

    std::string GetQvfAttributes(const cml_import_settings_t& settings, int form, bool with_size) const;
    std::string GetQvfAttributesOf(const cml_import_settings_t& settings, const CMlAttribute& attribute, int form,
                                   bool with_size) const;
    std::string GetQvfTemplateAttributes(const cml_import_settings_t& settings) const;

    // with_face false: the text carries its face itself (words in a text command), only colour, size and nudges
    // are added.
    std::string ApplyLatexAttributes(const std::string& text, const latex_export_options_t& options,
                                     bool with_face = true) const;
    // The same without the script level a node's own size level asks for.
    std::string ApplyLatexAttributesAtLevel(const std::string& text, const latex_export_options_t& options,
                                            bool with_face) const;
    static std::string WrapLatexArgument(const std::string& text, int form);
    static std::string GetPackageHint(std::uint32_t package_mask);
    static std::string GetLatexComment(const std::string& subject, const std::string& message,
                                       const std::string& newline);

    static std::string ParenthesizeIfLong(const std::string& text);
    static std::string TrimBlanks(const std::string& text);
    static std::string StripParentheses(const std::string& text);
    static std::string GetSpeechSeparator(const speech_options_t& settings);
    static std::string PadSpeechWord(const std::string& word, const speech_options_t& settings, int placement);

    int kind;
    CMlTemplate* parent = nullptr;  // the owning composite; null for the root and before the node is added
    CMlAttribute attribute;
};

// The children of a template, in order. Most templates hold one to three (a slot's box, a template's parts): that
// many are kept in the node itself, and only a longer row takes room, from where the nodes take theirs.
class CMlChildList {
public:
    CMlChildList() = default;
    ~CMlChildList();
    CMlChildList(const CMlChildList&) = delete;
    CMlChildList& operator=(const CMlChildList&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    CMlBase* operator[](std::size_t index) const { return data_[index]; }
    CMlBase* back() const { return data_[size_ - 1]; }
    CMlBase* const* begin() const { return data_; }
    CMlBase* const* end() const { return data_ + size_; }

    // Room for one more child; may throw, leaving the list as it was.
    void MakeRoom() {
        if (size_ == capacity_) Grow();
    }
    // After MakeRoom: never throws.
    void push_back(CMlBase* child) { data_[size_++] = child; }
    void pop_back() { --size_; }

private:
    static constexpr std::size_t kInline = 3;

    void Grow();

    CMlBase* inline_[kInline] = {};
    CMlBase** data_ = inline_;  // inline_, or room from cml_node_allocate for capacity_ children
    std::size_t size_ = 0;
    std::size_t capacity_ = kInline;
};

// A node with children, which it owns.
class CMlTemplate : public CMlBase {
public:
    explicit CMlTemplate(int kind = CML_KIND_OTHER) : CMlBase(kind) {}
    ~CMlTemplate() override;

    CMlTemplate* AsTemplate() override { return this; }

    // Appends the child, makes this template its parent and owner, and returns it.
    template <class T>
    T* AddChild(std::unique_ptr<T> child) {
        T* added = child.get();
        AdoptChild(std::move(child));
        return added;
    }
    // The child at index, or null past the end.
    CMlBase* GetChild(std::size_t index) const;
    std::size_t GetChildCount() const { return children_.size(); }
    // Takes the last child out of the tree and hands it to the caller; null when there is none.
    std::unique_ptr<CMlBase> RemoveLastChild();
    // Takes the children from index `first` to the last out of the tree and hands them over in their order; none
    // when `first` is past them.
    std::vector<std::unique_ptr<CMlBase>> RemoveChildrenFrom(std::size_t first);
    // Answered from a count per kind, kept as children come and go: characters ask it of their row for each
    // output, and a scan would make a row's output quadratic in its length.
    bool HasChildOfKind(int kind) const;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override { AppendRowQvf(out, settings); }
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    // The row's spoken text as one word: as it is when its one node speaks as one word, else held together as a
    // group ("quantity x y," or "quantity x y end quantity").
    std::string GenerateMathSpeechAsOneWord(const speech_options_t& settings);
    // The row's spoken text as an operator's operand: as it is when it is one word (or none), else after "of" and up
    // to the separator or the operator's end words ("of k squared," or "of k squared end sum").
    std::string GenerateMathSpeechOperand(const std::string& operator_words, const speech_options_t& settings);
    // Whether the row holds one node that speaks as one word.
    bool SpeaksAsOneRowWord() const { return GetChildCount() == 1 && GetChild(0)->SpeaksAsOneWord(); }
    void SetColor(int color, int color_index, bool apply) override;
    void NormalizeStyle() override;

    bool has_alignment_mark = false;  // set on the box into which a QVF parser read an alignment mark

protected:
    // The row's QVF text ("\\B{" and its children, or its one box alone) added to the end of out.
    void AppendRowQvf(std::string& out, const cml_import_settings_t& settings);

private:
    void AdoptChild(std::unique_ptr<CMlBase> child);
    void CountChild(const CMlBase& child, int step);
    // Spoken words held together: the opening word, the words, then the separator (or the end words, when every
    // clause is said to its end).
    static std::string SpeechHeldTogether(const std::string& opening, const std::string& spoken,
                                          const std::string& end_words, const speech_options_t& settings);

    // Kinds from CML_KIND_OTHER to CML_KIND_FRACTION are counted; a kind outside them is looked for.
    static constexpr std::size_t kCountedKinds = CML_KIND_FRACTION + 1;

    CMlChildList children_;
    std::array<std::uint32_t, kCountedKinds> kind_counts_{};
};
