// The MathType reader's walk over the MTEF records of both layouts: the header, object lists, lines, piles,
// matrices, the attribute and definition records, and the template record heads.
#include "convert/readers/mathtype/ml_mathtype.h"

#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace mtef_walk {

// Record types; in versions 1 to 4 the low four bits of the tag, in version 5 the whole tag.
enum Record : int {
    kEnd = 0,
    kLine = 1,
    kChar = 2,
    kTmpl = 3,
    kPile = 4,
    kMatrix = 5,
    kEmbell = 6,
    kRuler = 7,
    kFont = 8,
    kSize = 9,
    kFull = 10,
    kSubSymLast = 14,
    kColor = 15,
    kColorDef = 16,
    kFontDef = 17,
    kEqnPrefs = 18,
    kEncodingDef = 19,
    kFutureFirst = 100,
    kFutureLast = 127,
};

constexpr int kOptionNudge = 0x08;
constexpr int kOptionRuler = 0x02;
constexpr int kOptionLineSpacing = 0x04;
constexpr int kNullLine = 1;
constexpr int kNudgeEscape = 0x80;
constexpr int kNudgeBias = 128;
constexpr int kValueEscape = 0xFF;
constexpr int kSizePoints = 101;
constexpr int kSizeIncrement = 100;
constexpr double kThirtySecondsPerPoint = 32;
// Tab stops: a type byte and a 16-bit offset each, in both layouts (the sample files have them so).
constexpr int kTabStopBytes = 3;
constexpr int kNibbleEnd = 15;
constexpr int kColorCmyk = 0x01;
constexpr int kColorName = 0x04;
constexpr int kColorScale = 1000;
constexpr int kVersion5Selectors = 38;
constexpr int kVersion3Selectors = 49;
constexpr int kVersion3MaxVariation = 10;
constexpr int kVariationWide = 0x80;
constexpr int kHeaderBytes = 5;
constexpr int kUserSize1 = 5;
constexpr int kUserSize2 = 6;

bool IsVersion3(int first) { return (first >= 1 && first <= 4) || first == 101; }
bool IsVersion5(int first) { return first == 5 || first == 6; }

int Signed(int byte) { return static_cast<signed char>(static_cast<unsigned char>(byte)); }

}  // namespace mtef_walk

using namespace mtef_walk;

class CMlMathType::SizeScope {
public:
    // line: the list is a line's, whose objects take the typesize in force now as theirs.
    SizeScope(CMlMathType& reader, bool line)
        : reader_(reader), typesize_(reader.typesize_), line_typesize_(reader.line_typesize_) {
        reader.line_typesize_ = line ? reader.typesize_ : kOutsideLine;
    }
    ~SizeScope() {
        reader_.typesize_ = typesize_;
        reader_.line_typesize_ = line_typesize_;
    }
    SizeScope(const SizeScope&) = delete;
    SizeScope& operator=(const SizeScope&) = delete;

private:
    CMlMathType& reader_;
    int typesize_;
    int line_typesize_;
};

CMlMathType::CMlMathType(const cml_import_settings_t& settings) : frame_(settings, "CMlMathType", kIllegalFormat) {}

CMlMathType::~CMlMathType() = default;

bool CMlMathType::Fail(int code, const std::string& context) {
    cml_report_error(code, context);
    return false;
}

void CMlMathType::Warn(const char* item) { cml_add_warning("The Equation was not converted", item); }

bool CMlMathType::Read(const std::uint8_t* data, std::size_t length) {
    record_ = Record{};
    if (!ExtractMTEF(data, length)) {
        if (found_mtef_) PlaceFailure();
        return false;
    }
    const bool read = Read_mt();
    if (!read) PlaceFailure();
    mtef_.clear();
    mtef_.shrink_to_fit();
    colors_.clear();
    fonts_.clear();
    return read;
}

namespace mtef_walk {

// The records' names by tag: version 5 and version 3 share the object records; the attribute records differ.
constexpr std::array<const char*, 20> kRecordNames5 = {
    "END",  "LINE", "CHAR", "TMPL", "PILE",   "MATRIX", "EMBELL",    "RULER",    "FONT_STYLE_DEF", "SIZE",
    "FULL", "SUB",  "SUB2", "SYM",  "SUBSYM", "COLOR",  "COLOR_DEF", "FONT_DEF", "EQN_PREFS",      "ENCODING_DEF"};
constexpr std::array<const char*, 15> kRecordNames3 = {"END",    "LINE",   "CHAR",  "TMPL", "PILE",
                                                       "MATRIX", "EMBELL", "RULER", "FONT", "SIZE",
                                                       "FULL",   "SUB",    "SUB2",  "SYM",  "SUBSYM"};

}  // namespace mtef_walk

std::string CMlMathType::RecordText() const {
    using namespace mtef_walk;
    const std::string at = " at byte " + std::to_string(record_.at) + " of the MTEF";
    if (record_.kind == kNoRecord) return "the data ends where a record was due" + at;
    if (record_.kind < 0) return {};
    const auto kind = static_cast<std::size_t>(record_.kind);
    const char* name = v5_ ? (kind < kRecordNames5.size() ? kRecordNames5[kind] : nullptr)
                           : (kind < kRecordNames3.size() ? kRecordNames3[kind] : nullptr);
    if (name == nullptr) return "record of unknown tag " + std::to_string(record_.kind) + at;
    return std::string(name) + " record" + at;
}

std::string CMlMathType::CarrierText() const {
    const std::string bytes = std::to_string(carrier_size_) + " bytes";
    switch (carrier_) {
        case mtef_source::text:
            return "in the MathType text form, in " + bytes + " of text";
        case mtef_source::pict:
            return "in the MATH block at byte " + std::to_string(carrier_at_) + " of a PICT picture of " + bytes;
        case mtef_source::placeable_wmf:
        case mtef_source::wmf:
            return "in the MathType comment at byte " + std::to_string(carrier_at_) + " of a Windows metafile of " +
                   bytes;
        case mtef_source::bare:
            return "in bare MathType data of " + bytes;
        case mtef_source::none:
            break;
    }
    return {};
}

void CMlMathType::PlaceFailure() {
    CMlError& error = CMlError::GetInstance();
    std::string message = error.GetMessage();
    const std::string record = RecordText();
    if (!record.empty()) message += (message.empty() ? "" : ": ") + record;
    const std::string carrier = CarrierText();
    if (!carrier.empty()) message += (message.empty() ? "" : ", ") + carrier;
    error.Set(error.GetCode() != 0 ? error.GetCode() : kIllegalFormat, message);
}

// ---------------------------------------------------------------------------------------------------------------
// Byte access

int CMlMathType::ReadByte() {
    if (position_ < mtef_.size()) return mtef_[position_++];
    position_ = mtef_.size() + 1;
    return 0;
}

int CMlMathType::PeekByte(std::size_t offset) const {
    return position_ + offset < mtef_.size() ? mtef_[position_ + offset] : 0;
}

void CMlMathType::Skip(std::size_t count) {
    position_ = count > mtef_.size() - std::min(position_, mtef_.size()) ? mtef_.size() + 1 : position_ + count;
}

int CMlMathType::ReadWord() {
    const int low = ReadByte();
    return low | ReadByte() << 8;
}

int CMlMathType::ReadValue() {
    const int first = ReadByte();
    return first == kValueEscape ? ReadWord() : first;
}

void CMlMathType::ReadNudge(int& dx, int& dy) {
    // Offsets within a byte's reach come as two bytes, each biased by 128; larger ones as two bytes of 128 and then
    // both offsets as signed 16-bit values. MathType and its Equation Editor write them so in every version.
    const int b0 = ReadByte();
    const int b1 = ReadByte();
    if (b0 == kNudgeEscape && b1 == kNudgeEscape) {
        dx = static_cast<std::int16_t>(ReadWord());
        dy = static_cast<std::int16_t>(ReadWord());
    } else {
        dx = b0 - kNudgeBias;
        dy = b1 - kNudgeBias;
    }
}

void CMlMathType::SkipRuler(int bytes_per_stop) {
    const int count = Signed(ReadByte());
    if (count > 0) Skip(static_cast<std::size_t>(count) * static_cast<std::size_t>(bytes_per_stop));
}

void CMlMathType::SkipRulerRecord() {
    // The RULER record after a line's or a pile's head, with its tag (written without one, the tab stops alone).
    if (PeekByte(0) == kRuler) ReadByte();
    SkipRuler(kTabStopBytes);
}

bool CMlMathType::SkipText(std::string* into) {
    while (!AtEnd()) {
        const int c = ReadByte();
        if (c == 0) return true;
        if (into == nullptr) continue;
        // A name longer than any font has is no font definition.
        if (into->size() == kMaxNameLength) return false;
        into->push_back(static_cast<char>(c));
    }
    // A text that runs to the end of the data leaves the position beyond it.
    position_ = mtef_.size() + 1;
    return true;
}

void CMlMathType::SkipDimensions(int count) {
    // Two nibbles a byte, high first; a list ends on a byte boundary.
    bool pending = false;
    int low = 0;
    const auto nibble = [&]() {
        if (pending) {
            pending = false;
            return low;
        }
        const int byte = ReadByte();
        low = byte & 0x0F;
        pending = true;
        return byte >> 4;
    };
    for (int i = 0; i < count && !PastEnd(); ++i) {
        nibble();  // the unit
        while (!PastEnd() && nibble() != kNibbleEnd) {}
    }
}

bool CMlMathType::ReadEqnPrefs() {
    ReadByte();  // options
    SkipDimensions(ReadByte());
    SkipDimensions(ReadByte());
    const int styles = ReadByte();
    for (int i = 0; i < styles && !PastEnd(); ++i)
        if (ReadByte() != 0) ReadByte();
    return !PastEnd();
}

bool CMlMathType::Enter(const char* context) {
    if (depth_ >= kMaxReadDepth)
        return Fail(kIllegalFormat, std::string(context) + " nesting deeper than " + std::to_string(kMaxReadDepth));
    ++depth_;
    return true;
}

double CMlMathType::SizeOfLevel(int level) const {
    CMlPreference::Size size{};
    if (!frame_.GetPreference()->FindSize(level, size)) return full_size_;
    switch (size.unit) {
        case CMlPreference::kUnitPercent:
            return size.value * full_size_ / 100;
        case CMlPreference::kUnitPoint:
            return size.value;
        case CMlPreference::kUnitQ:
            return size.value * 0.708661;
        case CMlPreference::kUnitMillimetre:
            return size.value * 2.83465;
        case CMlPreference::kUnitInch:
            return size.value * 72;
        case CMlPreference::kUnitPica:
            return size.value * 12;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Setting up and the header

bool CMlMathType::Read_mt() {
    position_ = 0;
    depth_ = 0;
    cells_ = 0;
    typesize_ = 0;
    line_typesize_ = kOutsideLine;
    if (!frame_.SetUp("Read_mt")) return false;
    CMlPreference::Size full{};
    full_size_ = frame_.GetPreference()->FindSize(0, full) ? full.value : 12;
    // The equation's own settings give every object its formatting; only the records that say otherwise make an
    // attribute of an object's own.
    CMlTopEquation* top = frame_.GetRoot();
    const int first = mtef_.empty() ? 0 : mtef_[0];
    if (IsVersion5(first)) {
        v5_ = true;
        Skip(kHeaderBytes);
        SkipText(nullptr);
        ReadByte();
    } else if (IsVersion3(first)) {
        v5_ = false;
        Skip(kHeaderBytes);
    } else {
        char context[64];
        std::snprintf(context, sizeof context, "%s : %d", "CMlMathType::Read_mt version", Signed(first));
        return Fail(kUnsupportedVersion, context);
    }
    if (PastEnd()) return Fail(kIllegalFormat, "CMlMathType::Read_mt the header runs past the data's end");
    return ReadList(top->attribute, top, true) == 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Object lists and objects

int CMlMathType::ReadList(const CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    CMlAttribute current = attribute;
    for (;;) {
        const int result = ReadElement(current, parent, build);
        if (result <= 0) return result == 0 ? 1 : -1;
    }
}

int CMlMathType::ReadElement(CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    const char* context = v5_ ? "CMlMathType::Read_v5_element" : "CMlMathType::Read_v3_element";
    CMlAttribute working = attribute;
    if (ReadAttributes(working) < 0) return -1;
    // Only the outermost list may end with the data instead of its END record.
    if (position_ == mtef_.size() && depth_ == 0) return 0;
    if (AtEnd()) {
        record_ = Record{kNoRecord, position_};
        return FailRecord(kIllegalFormat, context);
    }
    // A failure leaves the record it happened in as the one being read; a record read whole gives its place back.
    const Record outer = record_;
    record_ = Record{v5_ ? PeekByte(0) : PeekByte(0) & 0x0F, position_};
    const int tag = ReadByte();
    const int type = v5_ ? tag : tag & 0x0F;
    int options = v5_ ? 0 : tag >> 4;
    if (v5_ && type >= kLine && type <= kEmbell) options = ReadByte();
    // In a line, a size record other than the line's own makes the objects after it smaller or larger than their
    // place makes them: they take that typesize's size as their own (the records after them keep the line's).
    const bool resized = line_typesize_ != kOutsideLine && typesize_ != line_typesize_;
    // What the size record changes, kept to be given back after the object (the whole attribute is not copied for
    // every record).
    struct kept_size {
        bool present;
        double size;
        std::string unit;
    };
    std::optional<kept_size> unsized;
    if (resized) {
        unsized = kept_size{working.present, working.size, working.size_unit};
        working.present = true;
        working.size = SizeOfLevel(typesize_);
        working.size_unit = "pt";
    }
    int result = -1;
    switch (type) {
        case kEnd:
            record_ = outer;
            return 0;
        case kLine:
            result = ReadLine(options, working, parent, build);
            break;
        case kChar:
            result = ReadCharacter(options, working, parent, build);
            break;
        case kTmpl:
            result = ReadTemplate(options, working, parent, build);
            break;
        case kPile:
            result = ReadPile(options, working, parent, build);
            break;
        case kMatrix:
            result = ReadMatrix(options, working, parent, build);
            break;
        case kEmbell:
            result = ReadEmbell(options, working, parent, build, true);
            break;
        default:
            if (v5_ && type >= kFutureFirst && type <= kFutureLast) {
                Skip(static_cast<std::size_t>(ReadValue()));
                result = 1;
                break;
            }
            Fail(kIllegalFormat, context);
            return -1;
    }
    if (result < 0) return -1;
    record_ = outer;
    if (unsized) {
        working.present = unsized->present;
        working.size = unsized->size;
        working.size_unit = std::move(unsized->unit);
    }
    if (!(type == kLine && dynamic_cast<CMlMultiLine*>(parent) != nullptr)) attribute = working;
    return 1;
}

int CMlMathType::ReadAttributes(CMlAttribute& attribute) {
    while (!AtEnd()) {
        const int tag = PeekByte(0);
        const int type = v5_ ? tag : tag & 0x0F;
        const int last = v5_ ? kEncodingDef : kSubSymLast;
        if (type < kRuler || type > last) break;
        const Record outer = record_;
        record_ = Record{type, position_};
        ReadByte();
        if (ReadAttributeRecord(type, attribute) < 0) return -1;
        record_ = outer;
    }
    return 1;
}

int CMlMathType::ReadAttributeRecord(int type, CMlAttribute& attribute) {
    const auto size_points = [&](double points) {
        attribute.present = true;
        attribute.size = points;
        attribute.size_unit = "pt";
    };
    switch (type) {
        case kRuler:
            SkipRuler(kTabStopBytes);
            break;
        case kFont:
            if (v5_) {
                int index = ReadByte();
                if (index == kValueEscape) {
                    index = Signed(ReadByte());
                    ReadByte();
                }
                const int style = ReadByte();
                attribute.present = true;
                // The index counts the font definitions from 1 in the order they came.
                if (index >= 1 && static_cast<std::size_t>(index) <= fonts_.size()) {
                    const std::string& name = fonts_[static_cast<std::size_t>(index - 1)].name;
                    attribute.font_name = name;
                    attribute.font_number = frame_.GetPreference()->AddNewFont(name, true);
                }
                int face = style == 0 ? CMlAttribute::kFacePlain : 0;
                for (int bit = 0; bit < 5; ++bit)
                    if ((style & (1 << bit)) != 0) face |= 2 << bit;
                attribute.face = face;
            } else {
                ReadByte();
                ReadByte();
                SkipText(nullptr);
            }
            break;
        case kSize: {
            const int form = ReadByte();
            if (form == kSizePoints) {
                size_points(static_cast<int>(ReadWord() / kThirtySecondsPerPoint));
            } else if (form == kSizeIncrement) {
                const int level = ReadByte();
                // A signed delta: the large form also carries sizes 4 points or more below the level's.
                const int increment = static_cast<std::int16_t>(ReadWord());
                size_points(static_cast<int>(SizeOfLevel(level) + increment / kThirtySecondsPerPoint));
            } else {
                ReadByte();
                // A size level is the size the editor gives the object's place in its template by itself (the
                // settings block carries the sizes of the levels); the user's two sizes, levels 5 and 6, are
                // the settings' sizes of those levels, taken as point sizes.
                if (form == kUserSize1 || form == kUserSize2) size_points(SizeOfLevel(form));
                if (form <= kSubSymLast - kFull) typesize_ = form;
            }
            break;
        }
        case kColor: {
            const int index = ReadByte();
            int rgb = 0;
            if (index == 0) {
                rgb = frame_.GetPreference()->GetColor(0, Platform() != 0);
            } else {
                const auto found = std::find_if(colors_.begin(), colors_.end(),
                                                [&](const ColorDef& def) { return def.number == index - 1; });
                if (found == colors_.end()) break;
                rgb = found->rgb;
            }
            attribute.present = true;
            attribute.color = rgb;
            attribute.color_index = frame_.GetPreference()->GetColorIndex(rgb, true, Platform() != 0);
            break;
        }
        case kColorDef: {
            const int options = ReadByte();
            int values[4] = {};
            const int count = (options & kColorCmyk) != 0 ? 4 : 3;
            for (int i = 0; i < count; ++i) values[i] = ReadWord();
            if ((options & kColorName) != 0) SkipText(nullptr);
            const auto scale = [](int value) { return static_cast<int>(std::min(value, kColorScale) * 0.255); };
            int r = values[0], g = values[1], b = values[2];
            if (count == 4) {
                r = kColorScale - std::min(kColorScale, values[0] + values[3]);
                g = kColorScale - std::min(kColorScale, values[1] + values[3]);
                b = kColorScale - std::min(kColorScale, values[2] + values[3]);
            }
            const int rgb = scale(r) << 16 | scale(g) << 8 | scale(b);
            if (std::none_of(colors_.begin(), colors_.end(), [&](const ColorDef& def) { return def.rgb == rgb; }))
                colors_.push_back({static_cast<int>(colors_.size()), rgb});
            break;
        }
        case kFontDef: {
            FontDef def{Signed(ReadByte()), {}};
            if (!SkipText(&def.name))
                return FailRecord(kIllegalFormat, "CMlMathType::Read_v5_attribute font name longer than " +
                                                      std::to_string(kMaxNameLength));
            fonts_.push_back(std::move(def));
            break;
        }
        case kEqnPrefs:
            ReadEqnPrefs();
            break;
        case kEncodingDef:
            SkipText(nullptr);
            break;
        default:
            // The size levels (full, script, sub-script, symbol, sub-symbol) are the editor's own in every
            // template place; in a line they resize what follows (ReadElement).
            if (type >= kFull && type <= kSubSymLast) typesize_ = type - kFull;
            break;
    }
    return 1;
}

int CMlMathType::ReadSlot(const CMlAttribute& attribute, CMlTemplate* box, bool build) {
    CMlAttribute working = attribute;
    return ReadElement(working, build ? box : nullptr, build && box != nullptr) == 1 ? 1 : -1;
}

int CMlMathType::SkipObjects(const CMlAttribute& attribute, int count) {
    for (int i = 0; i < count; ++i)
        if (ReadSlot(attribute, nullptr, false) != 1) return -1;
    return 1;
}

int CMlMathType::ReadAttributeOfElement(CMlAttribute& attribute, CMlBase* node) {
    CMlAttribute own = attribute;
    if (ReadAttributes(own) < 0) return -1;
    if (node != nullptr) node->attribute = own;
    CMlAttribute skipped = own;
    return ReadElement(skipped, nullptr, false) == 1 ? 1 : -1;
}

int CMlMathType::ReadLine(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    if (options == kNullLine) return 1;
    if (!Enter(v5_ ? "CMlMathType::Read_v5_line" : "CMlMathType::Read_v3_line")) return -1;
    if ((options & kOptionNudge) != 0) ReadNudge(attribute.nudge_x, attribute.nudge_y);
    // The distance from the line above, which the editor's own line spacing replaces.
    if ((options & kOptionLineSpacing) != 0) ReadWord();
    if ((options & kOptionRuler) != 0) SkipRulerRecord();
    CMlTemplate* box = nullptr;
    if (build && parent != nullptr) {
        box = parent->AddChild(std::make_unique<CMlBox>());
        box->attribute = attribute;
    }
    const SizeScope sizes(*this, true);
    int result = 1;
    if (!AtEnd() && PeekByte(0) == kEnd) {
        ReadByte();
    } else {
        result = ReadList(attribute, box, build && box != nullptr);
    }
    if (result == 1) Leave();
    return result;
}

int CMlMathType::ReadPile(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    if (!Enter("CMlMathType::Read_v5_pile")) return -1;
    if ((options & kOptionNudge) != 0) ReadNudge(attribute.nudge_x, attribute.nudge_y);
    const int h = ReadByte();
    const int v = ReadByte();
    if ((options & kOptionRuler) != 0) SkipRulerRecord();
    CMlMultiLine* pile = nullptr;
    if (build && parent != nullptr) {
        const int alignment = h == 2 ? 1 : h == 3 ? 2 : h == 4 ? 3 : h == 5 ? 5 : 0;
        const int vertical = v == 0 ? 1 : v == 2 ? 2 : 0;
        pile = parent->AddChild(std::make_unique<CMlMultiLine>(alignment, vertical, 0));
        pile->attribute = attribute;
    }
    const SizeScope sizes(*this, false);
    const int result = ReadList(attribute, pile, pile != nullptr);
    if (pile != nullptr) pile->UpdateLines();
    if (result == 1) Leave();
    return result;
}

int CMlMathType::ReadMatrix(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    static constexpr char kContext[] = "CMlMathType::Read_v5_matrix";
    if (!Enter(kContext)) return -1;
    if ((options & kOptionNudge) != 0) ReadNudge(attribute.nudge_x, attribute.nudge_y);
    ReadByte();  // vertical alignment
    const int c = ReadByte();
    const int r = ReadByte();
    const int rows = ReadByte();
    const int columns = ReadByte();
    Skip(static_cast<std::size_t>((rows + 4) / 4));
    Skip(static_cast<std::size_t>((columns + 4) / 4));
    if (PastEnd()) return FailRecord(kIllegalFormat, kContext);
    if (rows == 0 || columns == 0) return FailRecord(kIllegalFormat, std::string(kContext) + " without cells");
    cells_ += static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (cells_ > kMaxCells)
        return FailRecord(kIllegalFormat, std::string(kContext) + " more than " + std::to_string(kMaxCells) + " cells");
    // Every cell of every matrix starts at a byte of its own, so the cells of all matrices together are at most
    // as many as the data has bytes: a matrix that claims more is refused before its cells are made (made
    // first, nested matrices of 229 x 229 cells each made thousands of cells for every byte read).
    if (cells_ > mtef_.size())
        return FailRecord(kIllegalFormat, std::string(kContext) + " more cells than the data holds");
    CMlMatrix* matrix = nullptr;
    if (build && parent != nullptr) {
        const int row_alignment = r == 0 ? 1 : r == 2 ? 2 : 0;
        const int column_alignment = c == 1 ? 1 : c == 2 ? 2 : c == 3 ? 3 : c == 4 ? 5 : 0;
        matrix = parent->AddChild(std::make_unique<CMlMatrix>(rows, columns, row_alignment, column_alignment));
        matrix->attribute = attribute;
    }
    const SizeScope sizes(*this, false);
    for (int row = 0; row < rows; ++row) {
        bool row_ended = false;
        for (int column = 0; column < columns && !row_ended; ++column) {
            CMlAttribute cell = attribute;
            CMlTemplate* box = matrix != nullptr ? matrix->GetCell(row, column) : nullptr;
            const int result = ReadElement(cell, box, box != nullptr);
            if (result < 0) return -1;
            row_ended = result == 0;
        }
        // The data ran out: the rows left have nothing to read.
        if (row_ended && AtEnd()) break;
    }
    CMlAttribute closing = attribute;
    if (ReadElement(closing, nullptr, false) < 0) return -1;
    Leave();
    return 1;
}

int CMlMathType::ReadTemplate(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    const char* context = v5_ ? "CMlMathType::Read_v5_tmpl" : "CMlMathType::Read_v3_tmpl";
    if (!Enter(context)) return -1;
    if ((options & kOptionNudge) != 0) ReadNudge(attribute.nudge_x, attribute.nudge_y);
    const int selector = ReadByte();
    int variation = ReadByte();
    if (v5_ && (variation & kVariationWide) != 0) variation = (variation & 0x7F) | ReadByte() << 8;
    const int template_options = ReadByte();
    if (PastEnd()) return FailRecord(kIllegalFormat, context);
    const SizeScope sizes(*this, false);
    const bool known =
        v5_ ? selector < kVersion5Selectors : selector < kVersion3Selectors && variation <= kVersion3MaxVariation;
    if (!known) {
        Fail(kIllegalFormat, std::string(context) + " selector " + std::to_string(selector) + " variation " +
                                 std::to_string(variation));
        return -1;
    }
    const int result =
        v5_ ? ReadTemplate5(selector, variation, attribute, parent, build && parent != nullptr)
            : ReadTemplate3(selector, variation, template_options, attribute, parent, build && parent != nullptr);
    if (result != 1) {
        // Every template failure has a reason: a reader that gives none is a variation it has no form for.
        if (CMlError::GetInstance().GetCode() == 0)
            Fail(kIllegalFormat, std::string(context) + " variation " + std::to_string(variation));
        return -1;
    }
    // The template's objects end with its END record; objects after those its selector reads (the division sign
    // of a long division) are passed over.
    for (;;) {
        CMlAttribute rest = attribute;
        const int result = ReadElement(rest, nullptr, false);
        if (result < 0) return -1;
        if (result == 0) break;
    }
    Leave();
    return 1;
}
