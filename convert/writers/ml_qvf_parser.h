// The QVF-text parser that every notation writer reads an equation with: it turns the QVF text the editor
// writes into a converter tree (a CMlTopEquation root), with the equation's settings and style slots beside it.
// One implementation serves all the writers; each names itself (the class name that opens every error context,
// "CMlQvfLtx::ReadContent") and says whether its caller writes the short settings keywords.
#pragma once

#include "convert/tree/ml_attribute.h"
#include "convert/tree/top/ml_information.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMlBase;
class CMlTemplate;
class CMlPreference;
class CMlTopEquation;

// One command of QVF text cut into its parts. Groups keep their text exactly as written. The parts are views
// into the text the command was cut from: the parser reads every level of an equation in place, so that a deep
// equation costs no copy of its text per level.
struct CommandInfo {
    std::string_view keyword;     // "\" and the letters ("\T", "\MSA"), or the whole text of "&", "#" or "|"
    std::string_view option;      // the square-bracket group: the attribute list
    std::string_view parameters;  // the parenthesis group
    std::string_view content;     // the curly-bracket group
};

// A ruling line of a matrix: on line index, from cell first to cell last.
struct CMlMatrixLine {
    int index;
    int first;
    int last;
};

// The message of everything the parser passes over instead of refusing.
inline constexpr char kCmlQvfIgnored[] = "The QVF command is not supported. Ignored.";

class CMlQvfParser {
public:
    // The room of one reading: it is taken from a block of the parser's own, then from the room the thread's
    // last parser left, and from the heap only past both; it is taken back whole when the next reading starts. A
    // list grows by taking new room; the room a list leaves, grown or gone, is kept by its size and taken again by
    // the next list of that size: a long equation cuts a list for every template and box in it, each read and
    // gone before the next, which would otherwise all stay taken together. Taken inline: an equation's levels,
    // parts and parameters each take a short list, and a call through a memory resource for each costs more than
    // the cutting. A long equation's group index passes the block: the room past it is handed from parser to
    // parser on a thread (a conversion makes a parser of its own), grown to what a reading needed, up to
    // kSpareBytes.
    class PieceMemory {
    public:
        PieceMemory();
        ~PieceMemory();
        PieceMemory(const PieceMemory&) = delete;
        PieceMemory& operator=(const PieceMemory&) = delete;
        void* Allocate(std::size_t bytes, std::size_t alignment) {
            if (given_back_sizes_ != 0)
                if (void* again = TakeGivenBack(bytes, alignment)) return again;
            const std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
            if (at <= kBytes && bytes <= kBytes - at) {
                used_ = at + bytes;
                return block_.data() + at;
            }
            return AllocateBeyond(bytes, alignment);
        }
        // Room Allocate gave, kept for the next list of its size; it stays the reading's until Release.
        void GiveBack(void* room, std::size_t bytes) noexcept;
        void Release();
        // The room past the block this memory holds now.
        std::size_t SpareSize() const { return spare_size_; }

    private:
        static constexpr std::size_t kBytes = 8192;
        void* AllocateBeyond(std::size_t bytes, std::size_t alignment);
        // What the reading took beyond the block goes into what the spare room should hold.
        void NoteNeed();
        void* TakeGivenBack(std::size_t bytes, std::size_t alignment) noexcept;
        // Forgets the room given back, all of it taken again by what comes next.
        void OpenGivenBack() noexcept;

        // Room given back, one chain per size, linked through the room itself; a size past the last chain is not
        // kept.
        struct GivenBack {
            GivenBack* next;
        };
        static constexpr std::size_t kGivenBackSizes = 16;
        std::array<std::size_t, kGivenBackSizes> given_back_size_{};
        std::array<GivenBack*, kGivenBackSizes> given_back_{};
        std::size_t given_back_sizes_ = 0;

        alignas(std::max_align_t) std::array<std::byte, kBytes> block_;
        std::size_t used_ = 0;
        std::unique_ptr<std::byte[]> spare_;
        std::size_t spare_size_ = 0;
        std::size_t spare_used_ = 0;
        std::size_t beyond_ = 0;  // bytes taken from overflow_ in this reading, with their alignment
        std::size_t needed_ = 0;  // the most room past the block a reading of this memory needed
        std::pmr::monotonic_buffer_resource overflow_;
    };
    template <class T>
    class PieceAllocator {
    public:
        using value_type = T;
        explicit PieceAllocator(PieceMemory* memory) noexcept : memory_(memory) {}
        template <class U>
        PieceAllocator(const PieceAllocator<U>& other) noexcept : memory_(other.Memory()) {}
        T* allocate(std::size_t count) {
            if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
            return static_cast<T*>(memory_->Allocate(count * sizeof(T), alignof(T)));
        }
        void deallocate(T* room, std::size_t count) noexcept { memory_->GiveBack(room, count * sizeof(T)); }
        PieceMemory* Memory() const noexcept { return memory_; }
        template <class U>
        bool operator==(const PieceAllocator<U>& other) const noexcept {
            return memory_ == other.Memory();
        }

    private:
        PieceMemory* memory_;
    };
    // Commands or parameters cut from a text, held in the reading's own memory.
    using Pieces = std::vector<std::string_view, PieceAllocator<std::string_view>>;

    // Group kinds of SkipGroup and ReadGroup; any other value is a square-bracket group.
    static constexpr int kParentheses = 1;
    static constexpr int kBraces = 2;
    static constexpr int kBrackets = 3;
    static constexpr int kStyleSlotCount = 11;
    using StyleSlots = std::array<CMlAttribute, kStyleSlotCount>;
    // Failure codes of the parser.
    static constexpr int kNoMemory = 1;
    static constexpr int kIllegalFormat = 3;
    static constexpr int kVersionUnsupported = 7;
    // What one equation may hold, as the editor's reader takes it: items nest at most this deep (a template's
    // parts, a pile's lines and a matrix's cells stand at their template's level), and an attribute list or
    // parameter group holds at most so many bytes; beyond, the reader fails as if memory had run out, and so
    // does this parser. Every equation the editor reads converts.
    static constexpr int kMaxNesting = 256;
    static constexpr std::size_t kMaxGroupBytes = std::size_t{8} << 20;
    static constexpr std::size_t kMaxNodes = std::size_t{1} << 20;

    // class_name opens every error context; compact: the settings rows use the short keywords.
    CMlQvfParser(std::string class_name, std::int16_t compact);
    ~CMlQvfParser();
    CMlQvfParser(const CMlQvfParser&) = delete;
    CMlQvfParser& operator=(const CMlQvfParser&) = delete;

    // Reads the creator, the settings and the content of one equation; replaces whatever an earlier call built.
    // False with the reason in CMlError.
    bool ReadQvf(std::string_view text);

    // The MathML writer reads an equation otherwise in a few places, because MathML shows what the other
    // notations cannot: the angle division and the mirrored roots keep their own template numbers (the center
    // arrow is warned about by name), a vertical fraction keeps the code of its bar, a template takes no
    // attribute of its own list (its nudges included) and an element no nudge, a character takes the face of
    // the style slot its list names as it stands, and a Greek symbol keeps the face its attribute gives it.
    // With comments set, a skipped command also leaves a comment node where it stood.
    void ReadForMathML(bool comments);
    bool IsReadingForMathML() const { return mathml_; }

    // Removes every CR and LF: line ends carry no meaning in QVF text.
    static void RemoveLineEnds(std::string& text);

    // The lexer. A position is a byte index; groups count only brackets of their own kind that are not escaped.
    // What it returns are views into the text it was given.
    static void SkipLetters(std::string_view text, std::size_t& pos);
    static std::string_view ReadLetters(std::string_view text, std::size_t& pos);
    static void SkipGroup(int kind, std::string_view text, std::size_t& pos);
    static std::string_view ReadGroup(int kind, std::string_view text, std::size_t& pos);
    static std::vector<std::string_view> SplitCommands(std::string_view text);
    static std::vector<std::string_view> SplitParameters(std::string_view text);
    // The leading integer or real of a parameter; 0 when it does not begin with a number.
    static int ParameterInt(std::string_view text);
    static double ParameterReal(std::string_view text);
    bool GetCommandInfo(std::string_view text, CommandInfo& info) const;

    void ClearMatrixLines();
    bool HasHorizontalLine(int a, int b) const;
    bool HasVerticalLine(int a, int b) const;

    // The content reader and the readers it dispatches to.
    // Reads the items of the text into parent, one level deeper than the command that holds them.
    bool ReadContent(std::string_view text, CMlTemplate* parent);
    // Reads a template's part (a slot's box command, a pile's line, a matrix cell) into its box, at the level of
    // the template itself.
    bool ReadPart(std::string_view command, CMlTemplate* box);
    bool ReadTemplate(std::string_view parameters, std::string_view option, std::string_view content,
                      CMlTemplate* parent);
    bool ReadBox(std::string_view content, CMlTemplate* parent);
    bool ReadAlign(CMlTemplate* parent);
    bool ReadMultiBox(std::string_view parameters, std::string_view content, CMlTemplate* parent);
    bool ReadSlot(int code, std::string_view option, std::string_view content, CMlTemplate* parent);

    // The template readers, one per family of template codes; each receives the template number where its
    // family has more than one, the template's attribute list and body, and the parent.
    bool ReadFence(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadUpperLowerHorizontal(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadMid(std::string_view option, std::string_view content, CMlTemplate* parent);
    // The MathML writer's vertical fraction keeps the code of its bar, the leading number of its third command.
    bool ReadFraction(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadRoot(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadScript(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadSum(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadIntegral(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadLongArrow(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadUnderOver(int number, std::string_view option, std::string_view content, CMlTemplate* parent);
    // rows x columns cells; the two alignments every cell has until its column sets its own.
    bool ReadMatrix(std::string_view option, std::string_view content, CMlTemplate* parent, int rows, int columns,
                    int row_alignment, int column_alignment);
    // A rule of a matrix: line kind 23 horizontal, any other vertical; the parameters style, index, first, last.
    bool SetMatrixLine(int line_kind, std::string_view parameters);
    bool ReadAccent2(std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadWide(std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadNegate(std::string_view option, std::string_view content, CMlTemplate* parent);
    bool ReadTempBox(std::string_view option, std::string_view content, CMlTemplate* parent);

    // The element readers and attribute lists.
    bool ReadAttribute(std::string_view text, CMlAttribute& attribute) const;
    bool ReadTemplateAttribute(std::string_view template_text, std::string_view command, CMlAttribute& attribute) const;
    bool ReadCharacter(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent);
    bool IsTextRun(std::string_view option, const CMlAttribute& parsed, std::string_view parameters,
                   std::size_t count) const;
    bool ReadWord(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent);
    bool ReadSymbol(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent);
    // A symbol node of the table's id under the parsed attribute list of its item, added to the parent.
    bool AddSymbol(const CMlAttribute& parsed, int id, int strut, CMlTemplate* parent);
    bool ReadUnicode(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent);
    bool ReadSpace(std::string_view parameters, CMlTemplate* parent);
    // An integral element ("\I": sign kind and count) or a large operator ("\L": symbol id) standing alone in a
    // row: the node of its template without limits, marked as a sign alone, so that every notation writes its
    // sign.
    bool ReadIntegralSign(std::string_view option, std::string_view parameters, CMlTemplate* parent);
    bool ReadOperatorSign(std::string_view option, std::string_view parameters, CMlTemplate* parent);
    bool ReadAccent(std::string_view option, std::string_view parameters, std::string_view content,
                    CMlTemplate* parent);

    CMlTopEquation* GetRoot() const { return root_.get(); }
    // The equation's settings; null before the first equation is read. The settings of a header read lately are
    // shared with the list of such headers: they are only read there, and the first ask for settings that may
    // change takes a copy of its own.
    const CMlPreference* GetPreference() const { return preference_.get(); }
    CMlPreference* GetPreference();
    CMlInformation* GetInformation() const { return information_read_ ? &information_ : nullptr; }
    const CMlAttribute& GetStyleSlot(int id) const { return (*style_slots_)[static_cast<std::size_t>(id)]; }
    int GetPlatform() const { return platform_; }
    int GetVersionNumber() const { return version_number_; }
    // The text read, without line ends.
    std::string GetQvfText() const { return known_header_ ? header_text_ + *known_header_ + qvf_text_ : qvf_text_; }
    // How many settings blocks this thread keeps now, and at most.
    static std::size_t KnownSettingsCount();
    static constexpr std::size_t kKnownSettings = 8;
    // The heap room a parser leaves for the next one made on its thread: its texts' and what its readings took
    // past the block of their own, each kept only up to this many bytes. And the bytes this thread keeps now.
    static constexpr std::size_t kSpareBytes = std::size_t{1} << 18;
    static std::size_t SpareRoomBytes();

    std::vector<CMlMatrixLine> horizontal_lines;
    std::vector<CMlMatrixLine> vertical_lines;

private:
    struct ScriptGroup;
    // A command of a level together with its parts, found in the one pass that cuts the level: each command's
    // groups are found once, not again when it is read.
    struct Command {
        std::string_view text;
        CommandInfo info;
    };
    using CommandList = std::vector<Command, PieceAllocator<Command>>;

    std::string Context(const char* method) const { return class_name_ + "::" + method; }
    bool Fail(int code, const char* method) const;
    bool ReadSettings(std::string_view settings);
    // Where the creator and settings stood in the text without line ends: the end of the creator's group, the
    // settings keyword, the end of the settings group and whether a bracket closed it.
    struct HeaderPlaces {
        std::size_t creator_end = 0;
        std::size_t settings_at = 0;
        std::size_t settings_end = 0;
        bool settings_closed = false;
    };
    // ReadQvf in two steps: the creator and settings, then the content, whose keyword is looked for from
    // search_from on.
    bool ReadHeader(HeaderPlaces& places);
    // The platform and version of a creator group's text.
    bool ReadCreator(std::string_view creator);
    bool ReadBody(std::size_t search_from);
    // The content's group, whose opening brace stands at pos after blanks (empty when none does), with the
    // groups of the text from that brace on indexed.
    std::string_view IndexContent(std::size_t pos);
    // Settings read lately whose bytes the raw text holds: the creator before them is read, what the settings
    // gave is taken and the rest of the text made ready to read. False when the text cannot be read so; read
    // then tells whether the creator was read. And the settings just read, kept for the next time.
    bool ReadKnownSettings(std::string_view text, bool& read);
    void KeepSettings(std::string_view raw, const HeaderPlaces& places);
    // The style slots of the settings just read, in the settings' base colour.
    void FillStyleSlots();
    // Script grouping at command i: fills group and moves next past the commands it takes.
    bool GatherScripts(std::span<const Command> commands, std::size_t i, ScriptGroup& group, std::size_t& next) const;
    bool TemplateNumber(const CommandInfo& info, int& number) const;
    bool ReadMultiScript(const ScriptGroup& group, CMlTemplate* parent);
    bool ReadCommands(std::span<const Command> commands, CMlTemplate* parent);
    // ReadContent of a text already cut into these commands.
    bool ReadCommandsOfLevel(std::span<const Command> commands, CMlTemplate* parent);
    // ReadPart of a command already cut, as ReadPart of its text cuts it again: into itself.
    bool ReadPart(const Command& command, CMlTemplate* box);
    // The parts of a command already cut, with the checks GetCommandInfo makes of its text.
    bool PartsOf(const Command& command, CommandInfo& info) const;
    // ReadTemplateAttribute of a sign command whose parts were found (cut false: GetCommandInfo refused it).
    bool ReadTemplateAttributeOf(std::string_view template_text, bool cut, const CommandInfo& info,
                                 CMlAttribute& attribute) const;
    bool ReadKeyword(const CommandInfo& info, int& strut, CMlTemplate* parent);
    // The groups of the equation's content, matched once before it is read: each level of an equation is cut
    // from the level around it, and finding a group's end by scanning it again at every level would cost its
    // length times its depth. IndexGroups matches every bracket of the text; Group finds a group as FindGroup
    // does, from the index where the text lies inside the indexed one.
    void IndexGroups(std::string_view text);
    void ClearGroupIndex() {
        indexed_size_ = 0;
        group_ends_ = nullptr;
    }
    bool Group(int kind, std::string_view text, std::size_t pos, std::size_t& begin, std::size_t& end,
               std::size_t& after) const;
    // The commands of a text as SplitCommands cuts them (through Group), each with the parts GetCommandInfo
    // would find in it.
    CommandList CommandsWithParts(std::string_view text) const;
    // A text's parameters as SplitParameters cuts them, and an empty list, in the reading's memory.
    Pieces Parameters(std::string_view text) const;
    Pieces NewPieces() const { return Pieces(PieceAllocator<std::string_view>(&piece_memory_)); }
    CommandList NewCommands() const { return CommandList(PieceAllocator<Command>(&piece_memory_)); }
    // A new node, or null (code 1 for the caller to report) when memory or the equation's node budget ran out.
    template <class T, class... Args>
    std::unique_ptr<T> NewNode(Args&&... args) {
        if (nodes_ >= kMaxNodes) return nullptr;
        ++nodes_;
        try {
            return std::make_unique<T>(std::forward<Args>(args)...);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // The spoken-text and MathML writers name their two refusals of a template command apart.
    const char* TemplateContext() const;
    const char* MatrixContext() const;
    // The MathML writer names its three refusals of a creator line apart: the platform word, the version table
    // and a version number of 0.
    const char* CreatorContext(int refusal) const;
    bool ReadUnknownKeyword(std::string_view keyword, CMlTemplate* parent);
    // Shared steps of the template readers: the body cut into commands, at least needed of them; the parameters of
    // a sign command (of the keyword unless it is empty), at least needed of them, or its code (the first); the
    // template's attribute given to its node. Refusals are reported with the reader's method.
    bool TemplateCommands(std::string_view content, std::size_t needed, const char* method,
                          CommandList& commands) const;
    bool SignParameters(const Command& command, std::string_view keyword, std::size_t needed, const char* method,
                        Pieces& parameters) const;
    bool SignCode(const Command& command, std::string_view keyword, const char* method, int& code) const;
    void GiveTemplateAttribute(std::string_view option, const CommandList& commands, CMlBase& node) const;
    // The formatting of a character of class c under the parsed attribute list, written over result: into the
    // node's own attribute, rather than through a copy.
    void ElementAttribute(const CMlAttribute& parsed, int char_class, CMlAttribute& result) const;

    std::string class_name_;
    std::int16_t compact_;
    // Null to callers until an equation is read; reset, keeping its room, for each one after.
    mutable CMlInformation information_;
    bool information_read_ = false;
    std::shared_ptr<CMlPreference> preference_;
    bool preference_shared_ = false;  // preference_ is also in the list of settings read lately
    std::unique_ptr<CMlTopEquation> root_;
    // The text being read, without line ends; after settings read lately, only what follows them, the text
    // before them standing in header_text_ and theirs in known_header_.
    std::string qvf_text_;
    std::string header_text_;
    std::shared_ptr<const std::string> known_header_;
    std::shared_ptr<const StyleSlots> style_slots_;  // filled from the settings; shared as they are
    int platform_ = 0;
    int version_number_ = 0;
    std::string version_text_;
    bool mathml_ = false;    // read as the MathML writer reads
    bool comments_ = false;  // with mathml_: a comment node for each skipped command
    int depth_ = 0;          // level of the items being read
    std::size_t nodes_ = 0;  // nodes made for this equation
    // The lists of one reading: the group index, and the pieces a level of an equation, a template's parts and a
    // command's parameters are cut into, each a few views long and gone when the level is read.
    mutable PieceMemory piece_memory_;
    // The group index: for each byte of the indexed text that opens a group, where the group closes.
    const char* indexed_ = nullptr;
    std::size_t indexed_size_ = 0;
    std::uint32_t* group_ends_ = nullptr;  // in piece_memory_
};
