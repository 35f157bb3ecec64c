#include "convert/tree/ml_base.h"

#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/base/mystring.h"
#include "core/qvf/qvf_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

namespace {

const CMlLatexSizeSource* g_latex_size_source = nullptr;

constexpr int kPlatformWindows = 0;
constexpr int kPlatformMac = 1;
// Target versions from which QVF text carries nudges, and below which Mac text marks every element.
constexpr int kWindowsNudgeVersion = 370;
constexpr int kMacNudgeVersion = 570;
constexpr int kColorByteMax = 255;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kByteMask = 0xFF;
constexpr int kDefaultSignificantDigits = 6;
// Where PadSpeechWord puts blanks around a word.
constexpr int kSpeechBlankBefore = 1;
constexpr int kSpeechBlankAfter = 2;
constexpr int kSpeechBlankAround = 3;

constexpr char kBetterOutput[] = "For better output";
constexpr char kStyleNotSupported[] = "The style is not supported";
// The packages that give double-struck and fraktur letters in plain LaTeX.
constexpr std::uint32_t kBlackboardPackages = CML_PKG_AMS | CML_PKG_TXFONTS | CML_PKG_PXFONTS;

// Package names in the order of their bits.
constexpr std::array<std::string_view, 12> kPackageNames = {
    "AMS-Latex", "color",    "latexsym",   "mathabx", "txfonts",  "pxfonts",
    "wasysym",   "MnSymbol", "mathdesign", "eurosym", "textcomp", "fontenc",
};

// Numbers as printf writes them in the "C" locale, whatever the process locale says.
std::string FormatNumber(double value, char conversion, int precision) {
    mystring text;
    qvf_append_number(text, value, conversion, precision);
    return text.data() ? std::string(text.data(), text.length()) : std::string();
}

// C++ streams' default: six significant digits.
std::string FormatDefault(double value) { return FormatNumber(value, 'g', kDefaultSignificantDigits); }
std::string FormatFixed1(double value) {
    // Whole sizes are the rule (every token of a sized equation asks): written without the general formatter,
    // as it writes them. Negative zero keeps its sign there.
    constexpr double kWholeLimit = 1e9;
    if (value > 0 && value < kWholeLimit && value == std::floor(value))
        return std::to_string(static_cast<long long>(value)) + ".0";
    return FormatNumber(value, 'f', 1);
}

// The options' line end: up to the first zero, or the whole field when it has none.
std::string LineEnd(const latex_export_options_t& options) {
    const char* field = options.line_end;
    return std::string(field, std::find(field, field + latex_export_options_t::kLineEndSize, '\0'));
}

bool IsMac(const cml_import_settings_t& settings) { return settings.platform == kPlatformMac; }

bool AllowsNudges(const cml_import_settings_t& settings) {
    return (settings.platform == kPlatformWindows && settings.version >= kWindowsNudgeVersion) ||
           (settings.platform == kPlatformMac && settings.version >= kMacNudgeVersion);
}

// Face bits of a face code; an unset face has none.
int FaceBits(int face) { return face < 0 ? 0 : face; }
bool IsBoldItalic(int face) {
    return (FaceBits(face) & (CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic)) ==
           (CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic);
}
bool IsBold(int face) { return (FaceBits(face) & CMlAttribute::kFaceBold) != 0; }
bool IsItalic(int face) { return (FaceBits(face) & CMlAttribute::kFaceItalic) != 0; }

bool IsSingleDigit(const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }
// \\mathit changes only the letters of TeX's variable family: of the commands, the capital Greek letters. A small
// Greek letter is italic already, and \\mathit around it would be read back as a face of its own.
bool NamesACapitalLetter(const std::string& text) {
    return text.size() > 1 && text[0] == '\\' && text[1] >= 'A' && text[1] <= 'Z';
}

std::string Wrap(const char* open, const std::string& text) { return open + text + "}"; }

}  // namespace

CMlLatexSizeScope::CMlLatexSizeScope(const CMlLatexSizeSource* source) : previous_(g_latex_size_source) {
    g_latex_size_source = source;
}

CMlLatexSizeScope::~CMlLatexSizeScope() { g_latex_size_source = previous_; }

const CMlLatexSizeSource* cml_get_latex_size_source() { return g_latex_size_source; }

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: defaults of the output and apply operations

bool CMlBase::GenerateMathML(CMlMathMLDocument&, CMlMathMLElement, bool, bool, const mathml_export_options_t&) {
    return true;
}

void CMlBase::AppendQvf(std::string&, const cml_import_settings_t&) {}

void CMlBase::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size, std::string& script_unit) {
    constexpr int kModeKeep = 1;
    constexpr int kModeBase = 2;
    if (mode == kModeKeep || !attribute.present || attribute.size != CMlAttribute::kUnsetSize) return;
    if (mode == kModeBase) {
        attribute.size = size;
        attribute.size_unit = unit;
    } else {
        attribute.size = script_size;
        attribute.size_unit = script_unit;
    }
}

std::string CMlBase::GenerateLatex(const latex_export_options_t&) { return {}; }

std::string CMlBase::GenerateAsciiMath(const asciimath_options_t&) { return {}; }

std::string CMlBase::GenerateMathematica(const asciimath_options_t&) { return {}; }

std::string CMlBase::GenerateMathSpeech(const speech_options_t&) { return {}; }

void CMlBase::SetColor(int color, int color_index, bool apply) {
    if (!apply) return;
    attribute.color = color;
    attribute.color_index = color_index;
    attribute.present = true;
}

void CMlBase::NormalizeStyle() {
    if (attribute.face == CMlAttribute::kUnset) attribute.face = 0;
}

std::string CMlBase::GenerateMathSpeechChar(const speech_options_t&, int& speech_class) {
    speech_class = CML_SPEECH_OTHER;
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: inherited formatting

CMlAttribute CMlBase::GetInheritedAttribute() const {
    const CMlBase* node = parent;
    if (!node) return CMlAttribute();
    while (!node->attribute.present && node->parent) node = node->parent;
    return node->attribute;
}

int CMlBase::GetEffectiveFace() const {
    const CMlBase* node = this;
    while (!node->attribute.present && node->parent) node = node->parent;
    return node->attribute.face;
}

void CMlBase::CompareWithInherited(bool& color_differs, bool& size_differs, bool& style_differs,
                                   bool with_style_number) const {
    color_differs = size_differs = style_differs = false;
    if (!attribute.present) return;
    // Compared where it stands: every token of the output asks, and a copy costs the attribute's names.
    static const CMlAttribute kNothingInherited;
    const CMlBase* node = parent;
    while (node && !node->attribute.present && node->parent) node = node->parent;
    const CMlAttribute& inherited = node ? node->attribute : kNothingInherited;
    color_differs = attribute.color != inherited.color;
    size_differs = attribute.size != CMlAttribute::kUnsetSize &&
                   (attribute.size != inherited.size || attribute.size_unit != inherited.size_unit);
    style_differs = attribute.face != inherited.face || (with_style_number && attribute.style != inherited.style);
}

bool CMlBase::HasSiblingOfKind(int sibling_kind) const { return parent && parent->HasChildOfKind(sibling_kind); }

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: MathML helpers

CMlMathMLElement CMlBase::OpenMathMLTarget(bool content, CMlMathMLDocument& document,
                                           CMlMathMLElement parent_element) const {
    if (!content) return parent_element;
    CMlMathMLElement semantics = document.CreateElement("semantics");
    parent_element.AppendChild(semantics);
    semantics.AppendChild(document.CreateElement("apply"));
    CMlMathMLElement presentation = document.CreateElement("annotation-xml");
    presentation.SetAttribute("encoding", "MathML-Presentation");
    semantics.AppendChild(presentation);
    return presentation;
}

CMlMathMLElement CMlBase::OpenStyledMathML(bool content, CMlMathMLDocument& document,
                                           CMlMathMLElement parent_element) const {
    CMlMathMLElement target = OpenMathMLTarget(content, document, parent_element);
    bool color_differs = false;
    bool size_differs = false;
    bool style_differs = false;
    CompareWithInherited(color_differs, size_differs, style_differs, false);
    if (!color_differs && !size_differs) return target;
    CMlMathMLElement style = document.CreateElement("mstyle");
    if (color_differs && attribute.color != 0) style.SetAttribute("mathcolor", GetMathColor());
    if (size_differs) style.SetAttribute("mathsize", GetMathSize());
    const std::string_view variant = GetMathVariant();
    if (style_differs && attribute.face != 0 && !variant.empty()) style.SetAttribute("mathvariant", variant);
    target.AppendChild(style);
    return style;
}

std::string CMlBase::GetMathColor() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned int>(attribute.color));
    return buffer;
}

std::string CMlBase::GetMathSize() const {
    const std::string_view unit = attribute.size_unit.empty() ? std::string_view("pt") : attribute.size_unit;
    // Every token of a sized equation asks, and its size is whole as a rule: written in one piece, digits, ".0"
    // and unit, as the general formatter writes it.
    constexpr double kWholeLimit = 1e9;
    constexpr std::size_t kWholeDigits = 10;
    constexpr std::size_t kLongestShortUnit = 16;
    const double size = attribute.size;
    if (size > 0 && size < kWholeLimit && size == std::floor(size) && unit.size() <= kLongestShortUnit) {
        char text[kWholeDigits + 2 + kLongestShortUnit];
        char* end = std::to_chars(text, text + kWholeDigits, static_cast<long long>(size)).ptr;
        *end++ = '.';
        *end++ = '0';
        end = std::copy(unit.begin(), unit.end(), end);
        return std::string(text, end);
    }
    std::string text = FormatFixed1(size);
    text += unit;
    return text;
}

std::string_view CMlBase::GetMathVariant() const {
    if (IsBoldItalic(attribute.face)) return "bold-italic";
    if (IsBold(attribute.face)) return "bold";
    if (IsItalic(attribute.face)) return "italic";
    return {};
}

void CMlBase::AppendEntity(const std::string& name, CMlMathMLDocument& document, CMlMathMLElement parent_element) {
    // Numeric references go in as text; the MathML writer turns the escaped ampersand back afterwards.
    if (name == "?")
        parent_element.AppendChild(document.CreateTextNode("?"));
    else if (name.compare(0, 2, "#x") == 0)
        parent_element.AppendChild(document.CreateTextNode("&" + name + ";"));
    else
        parent_element.AppendChild(document.CreateEntityReference(name));
}

void CMlBase::AppendNotice(const std::string& text, int number, CMlMathMLDocument& document,
                           CMlMathMLElement parent_element) {
    parent_element.AppendChild(document.CreateComment(text + " : " + std::to_string(number)));
}

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: QVF attribute lists

namespace {

// The list after a QVF keyword, positions separated by commas: nudge x, nudge y, size level, style, (empty),
// font number, size, face, colour index, platform mark. Form 0 and 1 are elements, other forms templates.
std::string BuildQvfAttributes(const cml_import_settings_t& settings, const CMlAttribute& a, int form, bool with_size,
                               bool write_all) {
    constexpr int kLetterStyleBit = CMlAttribute::kLetterStyleBit;
    if (!a.present) return IsMac(settings) && settings.version < kMacNudgeVersion ? "[,,,,,,,,,1]" : "";
    if (a.face == CMlAttribute::kFacePlain && a.color_index == 0 && a.font_number == CMlAttribute::kUnset &&
        a.nudge_x == 0 && a.nudge_y == 0 && a.style == CMlAttribute::kUnset)
        return {};

    const bool element = form == 0 || form == 1;
    const bool nudges = (form == 0 || form == 2) && AllowsNudges(settings);
    std::string list = "[";
    if (nudges && a.nudge_x != 0) list += std::to_string(a.nudge_x);
    list += ",";
    if (nudges && a.nudge_y != 0) list += std::to_string(a.nudge_y);
    list += ",,";
    if (a.style != CMlAttribute::kUnset) list += std::to_string(a.style);
    list += ",,";
    if (!element) return list + ",,," + std::to_string(a.color_index) + ",]";

    if (a.font_number != CMlAttribute::kUnset && (a.style == CMlAttribute::kUnset || !(a.style & kLetterStyleBit)))
        list += std::to_string(a.font_number);
    const bool write_face = write_all || a.face != CMlAttribute::kUnset;
    if (with_size) {
        list += ",";
        if (write_all || a.size != CMlAttribute::kUnsetSize) list += FormatDefault(a.size);
    } else {
        list += ",";
    }
    list += ",";
    if (write_face) list += std::to_string(a.face);
    list += ",";
    if (write_all || a.face != 0)
        list += std::to_string(a.color_index) + ",";
    else
        list += ",";
    if (IsMac(settings)) list += "1";
    return list + "]";
}

}  // namespace

std::string CMlBase::GetQvfAttributes(const cml_import_settings_t& settings, int form, bool with_size) const {
    return BuildQvfAttributes(settings, attribute, form, with_size, false);
}

std::string CMlBase::GetQvfAttributesOf(const cml_import_settings_t& settings, const CMlAttribute& other, int form,
                                        bool with_size) const {
    return BuildQvfAttributes(settings, other, form, with_size, true);
}

std::string CMlBase::GetQvfTemplateAttributes(const cml_import_settings_t& settings) const {
    constexpr int kTemplateForm = 2;
    return IsMac(settings) ? GetQvfAttributes(settings, kTemplateForm, true) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: LaTeX helpers

std::string CMlBase::ApplyLatexAttributes(const std::string& text, const latex_export_options_t& options,
                                          bool with_face) const {
    // A character typed at a script's size where nothing else makes it one (a small digit in a row) keeps that size.
    if (attribute.size_level == 1 || attribute.size_level == 2) {
        const char* style = attribute.size_level == 1 ? "{\\scriptstyle " : "{\\scriptscriptstyle ";
        return std::string(style) + ApplyLatexAttributesAtLevel(text, options, with_face) + "}";
    }
    return ApplyLatexAttributesAtLevel(text, options, with_face);
}

std::string CMlBase::ApplyLatexAttributesAtLevel(const std::string& text, const latex_export_options_t& options,
                                                 bool with_face) const {
    if (!attribute.present) return text;
    bool color_differs = false;
    bool size_differs = false;
    bool style_differs = false;
    CompareWithInherited(color_differs, size_differs, style_differs, true);
    const bool latex_dialect = options.flavour == 0 || options.flavour == 1;
    std::string result = text;
    bool unsupported_style = false;

    if (color_differs && (options.packages & CML_PKG_COLOR)) {
        const int c = attribute.color;
        result = "{\\color[rgb]{" + FormatDefault(double((c >> kRedShift) & kByteMask) / kColorByteMax) + "," +
                 FormatDefault(double((c >> kGreenShift) & kByteMask) / kColorByteMax) + "," +
                 FormatDefault(double(c & kByteMask) / kColorByteMax) + "}{" + result + "}}";
    }

    if (style_differs && with_face) {
        const int style = attribute.style;
        const int face = attribute.face;
        if (style >= CMlAttribute::kLetterStyleBit) {
            const bool blackboard = !latex_dialect || (options.packages & kBlackboardPackages) != 0;
            switch (style) {
                case CMlAttribute::kStyleDoubleStruck:
                    result = Wrap(blackboard ? "\\mathbb{" : "\\mathrm{", result);
                    unsupported_style = !blackboard;
                    break;
                case CMlAttribute::kStyleScript:
                    result = Wrap("\\mathcal{", result);
                    break;
                case CMlAttribute::kStyleFraktur:
                    result = Wrap(blackboard ? "\\mathfrak{" : "\\mathrm{", result);
                    unsupported_style = !blackboard;
                    break;
                case CMlAttribute::kStyleSansSerif:
                    result = Wrap("\\mathsf{", result);
                    break;
                case CMlAttribute::kStyleMonospace:
                    result = Wrap("\\mathtt{", result);
                    break;
                default:
                    result = Wrap("\\mathrm{", result);
                    break;
            }
        } else if (IsBoldItalic(face)) {
            // amsmath's bold symbol is what a person writes; plain LaTeX has only the text-mode switch.
            if (!latex_dialect)
                result = Wrap("\\mathit{", result);
            else if (options.packages & CML_PKG_AMS)
                result = Wrap("\\boldsymbol{", result);
            else
                result = "\\mbox{\\boldmath $" + result + "$}";
        } else if (IsBold(face)) {
            result = Wrap("\\mathbf{", result);
        } else if (IsItalic(face)) {
            // The tests look at the node's own text, not at what an earlier step wrapped around it.
            if (NamesACapitalLetter(text)) result = Wrap("\\mathit{", result);
        } else if (!IsSingleDigit(text)) {
            result = Wrap("\\mathrm{", result);
        }
    }

    if (size_differs && g_latex_size_source) {
        if (latex_dialect) {
            // A size command is a text-mode one: amsmath's \\text holds it, which web typesetters read too.
            const char* box = (options.packages & CML_PKG_AMS) ? "\\text{" : "\\mbox{";
            result = box + g_latex_size_source->LatexSizeCommand(attribute.size) + " $" + result + "$}";
        } else {
            const std::string command = g_latex_size_source->LatexScriptStyle(attribute.size);
            if (!command.empty()) result = "{" + command + " " + result + "}";
        }
    }

    if (latex_dialect) {
        if (attribute.nudge_y != 0) {
            const double v = double(attribute.nudge_y) / CMlAttribute::kNudgeUnitsPerEm;
            // LaTeX's own box command, not plain TeX's \\raise and \\hbox.
            result = "\\raisebox{" + FormatFixed1(-v) + "ex}{$" + result + "$}";
        }
        if (attribute.nudge_x != 0)
            result =
                "\\kern" + FormatFixed1(double(attribute.nudge_x) / CMlAttribute::kNudgeUnitsPerEm) + "em" + result;
    }

    if (unsupported_style) {
        const std::string message = kStyleNotSupported + GetPackageHint(kBlackboardPackages);
        cml_add_warning(kBetterOutput, message);
        if (options.warning_comments == 1) result += GetLatexComment(kBetterOutput, message, LineEnd(options));
    }
    return result;
}

std::string CMlBase::WrapLatexArgument(const std::string& text, int form) {
    constexpr int kBraces = 1;
    constexpr int kBrackets = 2;
    if (form == kBraces) return "{" + text + "}";
    if (form == kBrackets) return "[" + text + "]";
    return {};
}

std::string CMlBase::GetPackageHint(std::uint32_t package_mask) {
    if (package_mask == 0) return {};
    std::string names;
    for (std::size_t bit = 0; bit < kPackageNames.size(); ++bit) {
        if (package_mask & (1u << bit)) {
            if (!names.empty()) names += ",";
            names += kPackageNames[bit];
        }
    }
    return "  Please use " + names + ".";
}

std::string CMlBase::GetLatexComment(const std::string& subject, const std::string& message,
                                     const std::string& newline) {
    return "%" + subject + ":" + message + newline;
}

// ---------------------------------------------------------------------------------------------------------------
// CMlBase: text helpers

std::string CMlBase::ParenthesizeIfLong(const std::string& text) { return text.size() < 2 ? text : "(" + text + ")"; }

std::string CMlBase::TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string CMlBase::StripParentheses(const std::string& text) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        return TrimBlanks(text.substr(1, text.size() - 2));
    return TrimBlanks(text);
}

std::string CMlBase::GetSpeechSeparator(const speech_options_t& settings) {
    return settings.dash_between == 1 ? "-" : " ";
}

std::string CMlBase::PadSpeechWord(const std::string& word, const speech_options_t& settings, int placement) {
    std::string result = word;
    if (settings.dash_between == 1) {
        for (char& c : result) {
            if (c == ' ') c = '-';
        }
    }
    if (placement == kSpeechBlankBefore) return " " + result;
    if (placement == kSpeechBlankAfter) return result + " ";
    if (placement == kSpeechBlankAround) return " " + result + " ";
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// CMlChildList

CMlChildList::~CMlChildList() {
    if (data_ != inline_) cml_node_release(data_, capacity_ * sizeof(CMlBase*));
}

void CMlChildList::Grow() {
    const std::size_t capacity = capacity_ * 2;
    if (capacity > SIZE_MAX / sizeof(CMlBase*)) throw std::bad_alloc();
    auto** room = static_cast<CMlBase**>(cml_node_allocate(capacity * sizeof(CMlBase*)));
    std::copy(data_, data_ + size_, room);
    if (data_ != inline_) cml_node_release(data_, capacity_ * sizeof(CMlBase*));
    data_ = room;
    capacity_ = capacity;
}

// ---------------------------------------------------------------------------------------------------------------
// CMlTemplate

CMlTemplate::~CMlTemplate() {
    for (CMlBase* child : children_) delete child;
}

void CMlTemplate::AdoptChild(std::unique_ptr<CMlBase> child) {
    if (!child) return;
    // The room is made before the child is taken, so that a failure leaves it with its owner.
    children_.MakeRoom();
    child->parent = this;
    CountChild(*child, 1);
    children_.push_back(child.release());
}

void CMlTemplate::CountChild(const CMlBase& child, int step) {
    if (child.kind >= 0 && static_cast<std::size_t>(child.kind) < kCountedKinds)
        kind_counts_[static_cast<std::size_t>(child.kind)] += static_cast<std::uint32_t>(step);
}

CMlBase* CMlTemplate::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

std::unique_ptr<CMlBase> CMlTemplate::RemoveLastChild() {
    if (children_.empty()) return nullptr;
    std::unique_ptr<CMlBase> child(children_.back());
    children_.pop_back();
    CountChild(*child, -1);
    child->parent = nullptr;
    return child;
}

std::vector<std::unique_ptr<CMlBase>> CMlTemplate::RemoveChildrenFrom(std::size_t first) {
    const std::size_t count = children_.size() > first ? children_.size() - first : 0;
    std::vector<std::unique_ptr<CMlBase>> taken(count);
    // Filled from the end, as the list gives its children back.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) *it = RemoveLastChild();
    return taken;
}

bool CMlTemplate::HasChildOfKind(int child_kind) const {
    if (child_kind >= 0 && static_cast<std::size_t>(child_kind) < kCountedKinds)
        return kind_counts_[static_cast<std::size_t>(child_kind)] != 0;
    for (const CMlBase* child : children_) {
        if (child->kind == child_kind) return true;
    }
    return false;
}

bool CMlTemplate::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool row,
                                 const mathml_export_options_t& settings) {
    if (children_.empty()) {
        OpenMathMLTarget(content, document, parent_element).AppendChild(document.CreateElement("mspace"));
        return true;
    }
    CMlMathMLElement output = parent_element;
    if (row && children_.size() >= 2) {
        output = document.CreateElement(content ? "apply" : "mrow");
        parent_element.AppendChild(output);
    }
    for (CMlBase* child : children_) {
        if (!child->GenerateMathML(document, output, content, row, settings)) return false;
    }
    return true;
}

void CMlTemplate::AppendRowQvf(std::string& out, const cml_import_settings_t& settings) {
    // The children are written straight into the box around them, not into a text that is then copied into it.
    const bool single_box = children_.size() == 1 && children_[0]->kind == CML_KIND_BOX;
    if (!single_box) out += "\\B{";
    for (CMlBase* child : children_) child->AppendQvf(out, settings);
    if (!single_box) out += '}';
}

void CMlTemplate::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                                std::string& script_unit) {
    for (CMlBase* child : children_) child->ApplyFontSize(mode, size, unit, script_size, script_unit);
}

std::string CMlTemplate::GenerateLatex(const latex_export_options_t& options) {
    std::string text;
    for (CMlBase* child : children_) cml_latex_append(text, child->GenerateLatex(options));
    return text;
}

std::string CMlTemplate::GenerateAsciiMath(const asciimath_options_t& settings) {
    std::string text;
    for (CMlBase* child : children_) text += child->GenerateAsciiMath(settings);
    return text;
}

std::string CMlTemplate::GenerateMathematica(const asciimath_options_t& settings) {
    std::string text;
    for (CMlBase* child : children_) text += child->GenerateMathematica(settings);
    return text;
}

std::string CMlTemplate::GenerateMathSpeech(const speech_options_t& settings) {
    std::string result;
    int previous_class = CML_SPEECH_OTHER;
    for (CMlBase* child : children_) {
        if (child->kind == CML_KIND_CHARACTER) {
            int speech_class = CML_SPEECH_OTHER;
            const std::string word = child->GenerateMathSpeechChar(settings, speech_class);
            if (word.empty()) continue;
            const bool joined_letters =
                settings.read_by_word == 1 && previous_class == CML_SPEECH_LETTER && speech_class == CML_SPEECH_LETTER;
            const bool joined_digits = settings.read_by_whole_number == 1 && previous_class == CML_SPEECH_DIGIT &&
                                       speech_class == CML_SPEECH_DIGIT;
            if (!result.empty() && !joined_letters && !joined_digits) result += ' ';
            result += word;
            previous_class = speech_class;
        } else {
            previous_class = CML_SPEECH_OTHER;
            const std::string word = child->GenerateMathSpeech(settings);
            // Appended where it ends: a row of many words, each copying all that was said before it, took time
            // that grew as the square of the row.
            if (word.empty()) continue;
            if (!result.empty()) result += ' ';
            result += word;
        }
    }
    return result;
}

std::string CMlTemplate::GenerateMathSpeechAsOneWord(const speech_options_t& settings) {
    const std::string spoken = GenerateMathSpeech(settings);
    if (SpeaksAsOneRowWord()) return spoken;
    return SpeechHeldTogether("quantity", spoken, "end quantity", settings);
}

std::string CMlTemplate::GenerateMathSpeechOperand(const std::string& operator_words,
                                                   const speech_options_t& settings) {
    const std::string spoken = GenerateMathSpeech(settings);
    if (spoken.empty() || SpeaksAsOneRowWord()) return spoken;
    return SpeechHeldTogether("of", spoken, "end " + operator_words, settings);
}

std::string CMlTemplate::SpeechHeldTogether(const std::string& opening, const std::string& spoken,
                                            const std::string& end_words, const speech_options_t& settings) {
    const std::string end = settings.all_end_clause == 1 ? PadSpeechWord(end_words, settings, kSpeechBlankBefore) : ",";
    return PadSpeechWord(opening, settings, kSpeechBlankAfter) + spoken + end;
}

void CMlTemplate::SetColor(int color, int color_index, bool apply) {
    for (CMlBase* child : children_) child->SetColor(color, color_index, apply);
}

void CMlTemplate::NormalizeStyle() {
    for (CMlBase* child : children_) child->NormalizeStyle();
}
