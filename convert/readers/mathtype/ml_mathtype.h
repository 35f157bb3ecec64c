// The MathType reader: equation data written by MathType or its Equation Editor (MTEF, versions 1 to 5) into the
// converter tree, and from there into QVF text. It finds the MTEF in its carrier first (the printable text form,
// a PICT picture, a Windows metafile comment or the bare bytes), then walks the records: lines, piles, matrices,
// templates, characters with their embellishments, and the attribute and definition records before them.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_attribute.h"
#include "convert/tree/ml_settings.h"
#include "core/qvf/ceqn_import_mgr.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMlTemplate;
class CMlTopEquation;

// Where MTEF was found: the carrier kinds in the order they are tried.
enum class mtef_source : int {
    none = 0,
    text = 1,
    pict = 2,
    placeable_wmf = 3,
    wmf = 4,
    bare = 6,
};

// The carrier of the data, or none.
mtef_source mtef_detect_source(const std::uint8_t* data, std::size_t length);
// Whether the data's carrier holds MathType data at all (read or not): a metafile or an EPS picture without any is
// some other picture, one with it broken is a MathType equation that failed. Leaves the error record as it was.
bool mtef_holds_equation(const std::uint8_t* data, std::size_t length);

// The first four bytes of bare MTEF as MathType and its Equation Editor write them: version, platform, product,
// product version.
inline constexpr std::array<std::array<std::uint8_t, 4>, 8> mtef_bare_headers = {{
    {5, 1, 0, 6},
    {5, 0, 0, 6},
    {5, 1, 0, 5},
    {5, 0, 0, 5},
    {5, 1, 0, 4},
    {5, 0, 0, 4},
    {3, 1, 1, 3},
    {3, 0, 1, 3},
}};

class CMlMathType {
public:
    // Converter error codes of this reader.
    static constexpr int kOutOfMemory = 1;
    static constexpr int kIllegalData = 13;
    static constexpr int kCannotExtract = 14;
    static constexpr int kIllegalFormat = 15;
    static constexpr int kUnsupportedVersion = 16;
    // How deep lines, piles, matrices, templates and embellishments may nest: each level costs a few stack frames
    // here and in every output of the tree later.
    static constexpr int kMaxReadDepth = ceqn_qvf_max_nesting;
    // The most matrix cells one equation may make; every other node costs at least one byte of the data.
    static constexpr std::size_t kMaxCells = ceqn_qvf_max_nodes;
    // The longest font definition name; a longer one fails the read.
    static constexpr std::size_t kMaxNameLength = 2047;

    explicit CMlMathType(const cml_import_settings_t& settings);
    ~CMlMathType();
    CMlMathType(const CMlMathType&) = delete;
    CMlMathType& operator=(const CMlMathType&) = delete;

    // Extracts the MTEF from its carrier and reads it into a fresh tree. False with the reason in CMlError.
    bool Read(const std::uint8_t* data, std::size_t length);
    // False, with error 15, when the tree gives no QVF text.
    bool OutputQvf(std::string& out) { return frame_.OutputQvf(out); }
    CMlTopEquation* GetRoot() const { return frame_.GetRoot(); }
    // The MTEF bytes the last extraction found (kept for the tests and the direct import).
    const std::vector<std::uint8_t>& GetMtef() const { return mtef_; }

    // The carrier extraction alone: fills GetMtef(); false with the reason in CMlError.
    bool ExtractMTEF(const std::uint8_t* data, std::size_t length);
    // Whether the last extraction found MathType data in its carrier (a marker, a MATH block, a MathType comment,
    // bare MTEF), read or not: a carrier that holds none is some other file.
    bool FoundMtef() const { return found_mtef_; }

private:
    struct ColorDef {
        int number;
        int rgb;
    };
    struct FontDef {
        int number;
        std::string name;
    };

    // Carriers.
    bool ReadEncoded(const std::uint8_t* data, std::size_t length);
    bool ReadPICT(const std::uint8_t* data, std::size_t length);
    bool ReadWMF(const std::uint8_t* data, std::size_t length, bool placeable);

    // Byte access: a read past the end yields 0 and leaves the position beyond the end, where the next record
    // start reports the data as malformed.
    int ReadByte();
    int PeekByte(std::size_t offset) const;
    void Skip(std::size_t count);
    bool AtEnd() const { return position_ >= mtef_.size(); }
    bool PastEnd() const { return position_ > mtef_.size(); }
    int ReadWord();
    int ReadValue();
    void ReadNudge(int& dx, int& dy);
    void SkipRuler(int bytes_per_stop);
    void SkipRulerRecord();
    // Passes over a text ended by a zero byte, keeping it in into when given; false for a name longer than
    // kMaxNameLength.
    bool SkipText(std::string* into);
    bool ReadEqnPrefs();
    void SkipDimensions(int count);

    bool Read_mt();
    bool Enter(const char* context);
    void Leave() { --depth_; }
    bool Fail(int code, const std::string& context);
    // The same for a record reader: its failure result.
    int FailRecord(int code, const std::string& context) {
        Fail(code, context);
        return -1;
    }
    double SizeOfLevel(int level) const;

    // The object lists, one object and the attribute records of both layouts. Object readers return 1 (read),
    // 0 (the list ended) or -1 (failure); parent null means the record is read and nothing is built.
    int ReadList(const CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadElement(CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadAttributes(CMlAttribute& attribute);
    int ReadAttributeRecord(int type, CMlAttribute& attribute);
    int ReadAttributeOfElement(CMlAttribute& attribute, CMlBase* node);
    int ReadSlot(const CMlAttribute& attribute, CMlTemplate* box, bool build);
    int SkipObjects(const CMlAttribute& attribute, int count);
    int ReadLine(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadPile(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadMatrix(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadTemplate(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadCharacter(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadEmbell(int options, const CMlAttribute& attribute, CMlTemplate* parent, bool build, bool placeholder);
    CMlTemplate* ReadEmbellList(const CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int SkipEmbellList();

    // The typesize in force and that of the line being read, kept for the span of a line's, a template's, a pile's
    // or a matrix's own list.
    class SizeScope;

    // Templates of version 5 and of versions 1 to 4, and the steps their readers share.
    class TemplateSlots;
    int ReadTemplate5(int selector, int variation, const CMlAttribute& attribute, CMlTemplate* parent, bool build);
    // template_options: the template's own options byte, whose bit 0 makes an integral's sign stretchy.
    int ReadTemplate3(int selector, int variation, int template_options, const CMlAttribute& attribute,
                      CMlTemplate* parent, bool build);
    int ReadFence(int left, int right, int variation, const CMlAttribute& attribute, CMlTemplate* parent, bool build);
    int ReadBigOperator(int kind, int symbol, const CMlAttribute& attribute, CMlTemplate* parent, bool build,
                        bool integral_limits);

    // Characters.
    int MakeCharacter5(int typeface, int code, int position, CMlAttribute attribute, CMlTemplate* parent);
    int MakeCharacter3(int typeface, int code, int options, CMlAttribute attribute, CMlTemplate* parent);
    bool CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent);
    bool CreateCharacter(int code, const CMlAttribute& attribute, CMlTemplate* parent);
    void Warn(const char* item);

    int Platform() const { return frame_.GetSettings().platform; }
    int Version() const { return frame_.GetSettings().version; }

    // The record being read (its kind, -1 none, kNoRecord where one was expected) and where it starts in the MTEF:
    // after a failure, the innermost record that failed. Its name and place, and the carrier's, end the reason.
    static constexpr int kNoRecord = -2;
    struct Record {
        int kind = -1;
        std::size_t at = 0;
    };
    std::string RecordText() const;
    std::string CarrierText() const;
    // The reason in CMlError with the failed record and the carrier added.
    void PlaceFailure();

    CMlReaderFrame frame_;
    std::vector<std::uint8_t> mtef_;
    std::size_t position_ = 0;
    Record record_;
    mtef_source carrier_ = mtef_source::none;
    // Where the MTEF starts in the carrier's bytes (the text form's is encoded: none).
    std::size_t carrier_at_ = 0;
    std::size_t carrier_size_ = 0;
    bool found_mtef_ = false;
    int depth_ = 0;
    // The typesize the records set (0 full, 1 subscript, 2 sub-subscript, 3 symbol, 4 sub-symbol) and the one the
    // line being read began with (kOutsideLine in a template's, a pile's or a matrix's own list): an object of a
    // line read at another typesize than the line's is one the user made smaller or larger than its place.
    static constexpr int kOutsideLine = -1;
    int typesize_ = 0;
    int line_typesize_ = kOutsideLine;
    bool v5_ = true;
    double full_size_ = 12;
    std::size_t cells_ = 0;
    std::vector<ColorDef> colors_;
    std::vector<FontDef> fonts_;
};
