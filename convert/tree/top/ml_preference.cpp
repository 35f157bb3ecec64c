/*
 * Holds the settings record. SetBuiltinDefaults fills it from the constant tables below, and the
 * Add methods take parsed rows, cutting their names to the field capacities. Every lookup scans
 * its list by id and takes the first match. The colour methods convert stored components
 * (fractions or 16-bit values) to 8-bit channels, and to the 16-bit numbers that WriteSetting
 * writes into the "\SETTING" block. The LaTeX size methods read the row of the document point
 * size; that size stays 12 until SetBaseFontSize derives it from size 0.
 */
#include "convert/tree/top/ml_preference.h"

#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/tree/top/ml_line_string.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace {

// Any other platform value is treated as Windows by SetBuiltinDefaults.
constexpr int kPlatformMac = 1;
// Windows versions from this one on have the full settings (names, gaps, arrowheads, SUM, INT, SHOWBASE).
constexpr int kWindowsFullSettingsVersion = 372;
// GetColorIndex gives added colours the first unused id from here upward, so ids below 128 are
// never picked for them.
constexpr int kFirstAddedColorId = 128;
constexpr double kByteMax = 255.0;
constexpr double kSixteenBitMax = 65535.0;
// The error code GetFontSize reports when the size id is absent.
constexpr int kMalformed = 3;

// Without the full settings only styles with id below 8 are kept, so ids 8, 9 and 10 of
// kBuiltinStyles drop out.
constexpr int kOldStyleCount = 8;

// Faces as the settings' style rows write them: variables and small Greek italic, vectors bold.
const CMlPreference::Style kBuiltinStyles[] = {
    {0, "REDivur", 0},     {1, "REDivur", 0},         {2, "REDivur", 2},  {3, "RAr Uzoru", 2},
    {4, "RAr Uzoru", 0},   {5, "REDivur", 1},         {6, "REDivur", 0},  {7, "Times New Roman", 0},
    {8, "Courier New", 0}, {9, "Times New Roman", 0}, {10, "REDivur", 0},
};

using P = CMlPreference;
// Size 0 is the only point size here; SetBaseFontSize rounds its 12 to a 12 point document.
const CMlPreference::Size kBuiltinSizes[] = {
    {0, P::kUnitPoint, 12},    {1, P::kUnitPercent, 50},  {2, P::kUnitPercent, 35},  {3, P::kUnitPercent, 145},
    {4, P::kUnitPercent, 70},  {5, P::kUnitPercent, 125}, {6, P::kUnitPercent, 75},  {7, P::kUnitPercent, 50},
    {8, P::kUnitPercent, 145}, {9, P::kUnitPercent, 70},  {10, P::kUnitPercent, 22},
};
// Older Windows defaults have five sizes; 10.5 + 0.5 floors to 11, so SetBaseFontSize chooses an
// 11 point document.
const CMlPreference::Size kOldBuiltinSizes[] = {
    {0, P::kUnitPoint, 10.5},  {1, P::kUnitPercent, 50}, {2, P::kUnitPercent, 35},
    {3, P::kUnitPercent, 145}, {4, P::kUnitPercent, 70},
};

// Rows for classes 0 to 11, each with kGapColumns values; they are loaded only with the full
// settings.
const CMlPreference::Gap kBuiltinGaps[] = {
    {0, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}},  {1, {7, 0, 1, 8, 3, 7, 0, 0, 7, 7, 7}},
    {2, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1}},  {3, {8, 8, 1, 0, 1, 8, 0, 1, 8, 8, 8}},
    {4, {3, 3, 1, 8, 0, 3, 0, 0, 3, 3, 3}},  {5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7}},  {7, {7, 7, 1, 8, 7, 7, 0, 7, 7, 7, 7}},
    {8, {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7}},  {9, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}},
    {10, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}}, {11, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Exactly one radical row is loaded for either platform, so GetRadicalParameters is never empty
// after SetBuiltinDefaults.
constexpr CMlPreference::RadicalParameters kMacRadical = {0.05, 0.59, 0.17, 0.27, 0.05};
constexpr CMlPreference::RadicalParameters kWindowsRadical = {0.05, 0.6, 0.15, 0.23, 0.085};
constexpr CMlPreference::Arrowhead kLeftArrowhead = {5, 28, 120, 80, 80, 45, 120, 80, 0, 40, 120, 0, 80, 35};
constexpr CMlPreference::Arrowhead kRightArrowhead = {5, 28, 120, 80, 40, 35, 0, 0, 120, 40, 0, 80, 40, 45};

// With the full settings each of SUM, INT and SHOWBASE gets one row; the background row is always
// added.
constexpr int kSumDefault = 2;
constexpr int kIntDefault = 1;
constexpr int kShowBaseDefault = 0;
constexpr int kBackgroundDefault = 0;

// Text style ids that LaTeX, MathML and MathType data set in a text face.
constexpr int kTextStyleIds[] = {7, 17, 27};
// SetTextFont gives this face to whichever of kTextStyleIds are present.
constexpr char kTextFont[] = "Times New Roman";

// The LaTeX size commands and their point sizes in 10, 11 and 12 point documents.
constexpr int kLatexSizeCount = 10;
// Ordered from smallest to largest; index i matches column i of kLatexSizes.
constexpr const char* kLatexSizeCommands[kLatexSizeCount] = {
    "\\tiny",  "\\scriptsize", "\\footnotesize", "\\small", "\\normalsize",
    "\\large", "\\Large",      "\\LARGE",        "\\huge",  "\\Huge",
};
// Rows for 10, 11 and 12 point documents; each row never decreases, which the counting loops of
// LatexSizeCommand and LatexScriptStyle rely on.
constexpr int kLatexSizes[3][kLatexSizeCount] = {
    {5, 7, 8, 9, 10, 12, 14, 17, 20, 25},
    {6, 8, 9, 10, 11, 12, 14, 17, 20, 25},
    {6, 8, 10, 11, 12, 14, 17, 20, 25, 25},
};

// The length of a name cut to fit its field with the terminator, never inside a UTF-8 sequence.
std::size_t CutLength(std::string_view name, std::size_t field_bytes) {
    // One byte is kept for the terminator. Example: "é" (two bytes) in a 2-byte field gives length
    // 1, and since byte 1 is a continuation byte, length falls back to 0.
    std::size_t length = std::min(name.size(), field_bytes - 1);
    if (length < name.size()) {
        while (length > 0 && utf8_is_continuation(name[length])) --length;
    }
    return length;
}

// Cuts in place to the length CutLength chooses.
void CutName(std::string& name, std::size_t field_bytes) { name.resize(CutLength(name, field_bytes)); }

// 8-bit channel of a component; out-of-range components are held to the channel's range.
int Channel(double component, bool sixteen_bit) {
    // Truncates rather than rounds: 0.5 gives 127.5 and then 127. NaN and negatives fall to 0
    // through the !(value > 0) test.
    const double value = sixteen_bit ? component / kSixteenBitMax * kByteMax : component * kByteMax;
    if (!(value > 0)) return 0;
    return value >= kByteMax ? static_cast<int>(kByteMax) : static_cast<int>(value);
}

// The 16-bit component the QVF reader takes, rounded to nearest.
long Component16(double component, bool sixteen_bit) {
    // Rounds to nearest: the fraction 0.5 gives 32767.5, written as 32768. NaN and negatives give
    // 0, and anything at or above 65535 gives 65535.
    const double value = sixteen_bit ? component : component * kSixteenBitMax;
    if (!(value > 0)) return 0;
    return value >= kSixteenBitMax ? static_cast<long>(kSixteenBitMax) : std::lround(value);
}

// Null for unknown codes; GetFontSize then reports "pt" and returns false.
const char* UnitText(int unit) {
    switch (unit) {
        case P::kUnitPercent:
            return "%";
        case P::kUnitPoint:
            return "pt";
        case P::kUnitQ:
            return "q";
        case P::kUnitMillimetre:
            return "mm";
        case P::kUnitInch:
            return "inch";
        case P::kUnitPica:
            return "pc";
        default:
            return nullptr;
    }
}

// The decimal text of an integer, as std::to_string writes it, appended without a string of its own.
void AppendInteger(std::string& out, long value) {
    // 24 bytes hold any 64-bit long with its sign, so to_chars cannot run out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The first record with the id wins, so a later duplicate is never found. The pointer lasts only
// until the vector next grows.
template <class Record>
const Record* FindById(const std::vector<Record>& records, int id) {
    for (const Record& record : records) {
        if (record.id == id) return &record;
    }
    return nullptr;
}

}  // namespace

// Bits above the two known ones are dropped; a row value of 3 gives both bold and italic.
int CMlPreference::FaceOfStyleRow(int value) {
    constexpr int kRowBold = 1;
    constexpr int kRowItalic = 2;
    return ((value & kRowBold) ? CMlAttribute::kFaceBold : 0) | ((value & kRowItalic) ? CMlAttribute::kFaceItalic : 0);
}

// Assigning a fresh object clears fonts, font slots and spacings too, which stay empty, and resets
// the document point size to 12.
void CMlPreference::SetBuiltinDefaults(int platform, int version) {
    *this = CMlPreference();
    const bool mac = platform == kPlatformMac;
    // Mac is always full; Windows is full only from version 372 on.
    const bool full = mac || version >= kWindowsFullSettingsVersion;
    if (full) setting_names_.push_back(mac ? "Default Setting" : "User Setting");
    for (const Style& style : kBuiltinStyles) {
        if (full || style.id < kOldStyleCount) styles_.push_back(style);
    }
    if (full)
        sizes_.assign(std::begin(kBuiltinSizes), std::end(kBuiltinSizes));
    else
        sizes_.assign(std::begin(kOldBuiltinSizes), std::end(kOldBuiltinSizes));
    if (full) gaps_.assign(std::begin(kBuiltinGaps), std::end(kBuiltinGaps));
    radical_parameters_.push_back(mac ? kMacRadical : kWindowsRadical);
    if (full) {
        left_arrowheads_.push_back(kLeftArrowhead);
        right_arrowheads_.push_back(kRightArrowhead);
    }
    // Colour 0 is always present afterwards, as the same black fallback GetColor uses.
    colors_.push_back(Color{0, "Normal Text", 0, 0, 0, 1.0});
    background_colors_.push_back(kBackgroundDefault);
    if (full) {
        sum_choices_.push_back(kSumDefault);
        int_choices_.push_back(kIntDefault);
        show_base_.push_back(kShowBaseDefault);
    }
}

// Names are cut by the same rule as in AddNewFont, so later name comparisons see the stored form.
void CMlPreference::AddStyle(Style style) {
    CutName(style.font_name, kStyleFontBytes);
    styles_.push_back(std::move(style));
}

void CMlPreference::AddFontSlot(FontSlot slot) {
    CutName(slot.font_name, kFontSlotBytes);
    font_slots_.push_back(std::move(slot));
}

void CMlPreference::AddFont(Font font) {
    CutName(font.name, kFontNameBytes);
    fonts_.push_back(std::move(font));
}

void CMlPreference::AddColor(Color color) {
    CutName(color.name, kColorNameBytes);
    colors_.push_back(std::move(color));
}

// Reserves beyond the current sizes, so it stays correct when rows already exist.
void CMlPreference::ReserveRows(std::size_t styles, std::size_t sizes, std::size_t spacings, std::size_t font_slots) {
    styles_.reserve(styles_.size() + styles);
    sizes_.reserve(sizes_.size() + sizes);
    spacings_.reserve(spacings_.size() + spacings);
    font_slots_.reserve(font_slots_.size() + font_slots);
}

// size is left untouched when there is no such id.
bool CMlPreference::FindSize(int id, Size& size) const {
    const Size* found = FindById(sizes_, id);
    if (found) size = *found;
    return found != nullptr;
}

bool CMlPreference::GetFontSize(int id, double& value, std::string& unit) const {
    const Size* found = FindById(sizes_, id);
    if (!found) {
        // Reports code 3 and leaves value and unit untouched.
        cml_report_error(kMalformed, "CMlPreference::GetFontSize");
        return false;
    }
    value = found->value;
    const char* text = UnitText(found->unit);
    unit = text ? text : "pt";
    return text != nullptr;
}

const CMlPreference::Style* CMlPreference::FindStyle(int id) const { return FindById(styles_, id); }

bool CMlPreference::GetStyle(int id, Style& style) const {
    const Style* found = FindById(styles_, id);
    if (found) style = *found;
    return found != nullptr;
}

bool CMlPreference::FindColor(int id, Color& color) const {
    const Color* found = FindById(colors_, id);
    if (found) color = *found;
    return found != nullptr;
}

// Missing ids fall back to black, giving 0. Example: fractions 1, 0.5, 0 give channels 255, 127,
// 0, which is 0xFF7F00.
int CMlPreference::GetColor(int id, bool sixteen_bit) const {
    static const Color kNormalText{0, "Normal Text", 0, 0, 0, 1.0};
    const Color* found = FindById(colors_, id);
    const Color& color = found ? *found : kNormalText;
    return Channel(color.red, sixteen_bit) << 16 | Channel(color.green, sixteen_bit) << 8 |
           Channel(color.blue, sixteen_bit);
}

bool CMlPreference::HasColor(int id) const { return FindById(colors_, id) != nullptr; }

bool CMlPreference::HasFont(int id) const { return FindById(fonts_, id) != nullptr; }

// Each byte of rgb becomes a fraction byte/255, or that fraction scaled to 16 bits, and must equal
// a stored component exactly. 0xFF8000 looks for red 1.0 and green 128/255.
int CMlPreference::GetColorIndex(int rgb, bool add, bool sixteen_bit) {
    const auto component = [sixteen_bit](int byte) {
        const double fraction = double(byte & 0xFF) / kByteMax;
        return sixteen_bit ? fraction * kSixteenBitMax : fraction;
    };
    const double red = component(rgb >> 16);
    const double green = component(rgb >> 8);
    const double blue = component(rgb);
    for (const Color& color : colors_) {
        if (color.red == red && color.green == green && color.blue == blue) return color.id;
    }
    if (!add) return -1;
    // Counts up from 128 past ids in use; the new colour is named, for example, "Color 128".
    int id = kFirstAddedColorId;
    while (HasColor(id)) ++id;
    colors_.push_back(Color{id, "Color " + std::to_string(id), red, green, blue, 1.0});
    return id;
}

// Cut as AddFont would cut it, so a long name matches its stored, shortened copy.
int CMlPreference::AddNewFont(const std::string& name, bool add) {
    const std::string stored = name.substr(0, CutLength(name, kFontNameBytes));
    for (const Font& font : fonts_) {
        if (font.name == stored) return font.id;
    }
    if (!add) return -1;
    // The first id not in use from 0 upward, so gaps left by parsed fonts are filled first.
    int id = 0;
    while (HasFont(id)) ++id;
    fonts_.push_back(Font{id, stored});
    return id;
}

void CMlPreference::SetTextFont() {
    for (Style& style : styles_) {
        if (std::find(std::begin(kTextStyleIds), std::end(kTextStyleIds), style.id) != std::end(kTextStyleIds))
            style.font_name = kTextFont;
    }
}

// The unit of size 0 is not checked; only its value counts.
void CMlPreference::SetBaseFontSize() {
    constexpr int kSmall = 10;
    constexpr int kMedium = 11;
    constexpr int kLarge = 12;
    const Size* base = FindById(sizes_, 0);
    if (!base) {
        document_point_size_ = kMedium;
        return;
    }
    // Rounds half up, then values of 10 or less give 10, above 11 give 12, and 11 stays 11. For
    // example, 9 gives 10 and 11.6 gives 12.
    const double rounded = std::floor(base->value + 0.5);
    document_point_size_ = rounded <= kSmall ? kSmall : rounded > kMedium ? kLarge : kMedium;
}

std::string CMlPreference::WriteSetting(bool sixteen_bit, bool styles_and_sizes) const {
    constexpr std::size_t kBlockBytes = 256;
    // Lines are joined with "\n" whatever the caller's line end is.
    CMlLineString lines("\n");
    lines.Reserve(kBlockBytes);
    lines.AddLine("\\SETTING");
    lines.AddLine("{");
    for (const std::string& name : setting_names_) lines.AddCommand("\\SSNAME", name);
    std::string argument;
    if (styles_and_sizes) {
        // As the editor writes them: "\STYLE(id,font, face)" with the face's bit values 1 bold, 2 italic, and
        // "\SIZE(id,unit,value)".
        for (const Style& style : styles_) {
            // One buffer is reused for every row's argument.
            argument.clear();
            // Style 7 in Times New Roman, plain, gives the argument "7,Times New Roman, 0".
            AppendInteger(argument, style.id);
            argument += ',';
            argument += style.font_name;
            argument += ", ";
            AppendInteger(argument, style.face);
            lines.AddCommand("\\STYLE", argument);
        }
        for (const Size& size : sizes_) {
            argument.clear();
            AppendInteger(argument, size.id);
            argument += ',';
            AppendInteger(argument, size.unit);
            argument += ',';
            argument += cml_format_default(size.value);
            lines.AddCommand("\\SIZE", argument);
        }
    }
    for (const Color& color : colors_) {
        argument.clear();
        AppendInteger(argument, color.id);
        argument += ',';
        argument += color.name;
        // The two 1 fields and the 0 field are written as constants, whatever the colour.
        argument += ",1,1,";
        // A fraction of 1.0 is written as 65535; with sixteen_bit the stored value is only clamped
        // and rounded.
        AppendInteger(argument, Component16(color.red, sixteen_bit));
        argument += ',';
        AppendInteger(argument, Component16(color.green, sixteen_bit));
        argument += ',';
        AppendInteger(argument, Component16(color.blue, sixteen_bit));
        argument += ",0,";
        argument += cml_format_number(color.fourth, 'f', 1);
        lines.AddCommand("\\CLR", argument);
    }
    // One command per value; an empty list writes nothing, so older Windows defaults write no SUM,
    // INT or SHOWBASE.
    const auto add_values = [&lines, &argument](std::string_view keyword, const std::vector<int>& values) {
        for (int value : values) {
            argument.clear();
            AppendInteger(argument, value);
            lines.AddCommand(keyword, argument);
        }
    };
    add_values("\\BKCLR", background_colors_);
    add_values("\\SUM", sum_choices_);
    add_values("\\INT", int_choices_);
    add_values("\\SHOWBASE", show_base_);
    lines.AddLine("}");
    return lines.TakeText();
}

namespace {

// Any point size other than 10 or 11, including the default 12, uses the 12 point row.
const int* LatexSizeRow(int document_point_size) {
    return kLatexSizes[document_point_size == 10 ? 0 : document_point_size == 11 ? 1 : 2];
}

}  // namespace

// Picks the first command whose size is at least the rounded size, or "\Huge" past the end. In a
// 12 point document, 13 stops at 14 and gives "\large", and 30 gives "\Huge".
std::string CMlPreference::LatexSizeCommand(double size) const {
    const int* sizes = LatexSizeRow(document_point_size_);
    const double rounded = std::floor(size + 0.5);
    int count = 0;
    while (count < kLatexSizeCount && sizes[count] < rounded) ++count;
    return kLatexSizeCommands[std::min(count, kLatexSizeCount - 1)];
}

// Counts the sizes not above the rounded size. In a 12 point document, 7 counts one (script-script
// style), 9 or 10 count two or three (script style), and 11 counts four, giving no style.
std::string CMlPreference::LatexScriptStyle(double size) const {
    const int* sizes = LatexSizeRow(document_point_size_);
    const double rounded = std::floor(size + 0.5);
    int count = 0;
    while (count < kLatexSizeCount && sizes[count] <= rounded) ++count;
    if (count <= 1) return "\\scriptscriptstyle";
    if (count <= 3) return "\\scriptstyle";
    return {};
}

std::size_t CMlPreference::ParseLatexSizeCommand(std::string_view text, std::size_t position,
                                                 double& point_size) const {
    // A position at the very end matches nothing, since each comparison sees an empty rest.
    if (position > text.size()) return 0;
    for (int i = 0; i < kLatexSizeCount; ++i) {
        const std::string_view command = kLatexSizeCommands[i];
        if (text.compare(position, command.size(), command) != 0) continue;
        const std::size_t end = position + command.size();
        // A following letter or digit means a longer command, so "\smallskip" is not taken for
        // "\small".
        if (end < text.size() && (cml_is_ascii_letter(text[end]) || cml_is_ascii_digit(text[end]))) continue;
        // The point size comes from the same document row the other LaTeX methods use.
        point_size = LatexSizeRow(document_point_size_)[i];
        return command.size();
    }
    return 0;
}
