// The LaTeX construct readers: scripts and limits, accents and decorations, long arrows, fractions, roots, fences,
// boxes, spaces and function names. Each makes its node, adds it to the parent with the current formatting and
// reads the token's arguments into the node's boxes.
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/latex/ml_latex_tables.h"

#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_space_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_phantom.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The error code every reader here passes to cml_report_error when its lookup table has no entry
// for the token's command; the reader then returns false without adding a node.
constexpr int kIllegalLatex = 8;
// The version from which integrals, big operators and script pairs are templates of their own.
constexpr int kScriptTemplatesVersion = 510;

// Template kinds.
constexpr int kFractionFull = 6;
constexpr int kFractionSmall = 7;
constexpr int kFractionNoBar = 52;
constexpr int kRootSquare = 11;
constexpr int kRootIndexed = 12;
constexpr int kIntegralBare = 30;
constexpr int kIntegralLower = 31;
constexpr int kSumLower = 36;
// Script kinds run in threes: the both-scripts kind, then plus 1 for a subscript alone and plus 2
// for a superscript alone, so 21, 22 and 23 are the limit forms and 24, 25 and 26 the side forms.
constexpr int kScriptLimitsBoth = 21;
constexpr int kScriptLimitBelow = 22;
constexpr int kScriptLimitAbove = 23;
constexpr int kScriptBoth = 24;
// Multi-script codes follow the same pattern: 15, 16 and 17 after the base, and 18, 19 and 20
// before it.
constexpr int kPairBoth = 15;
constexpr int kPreBoth = 18;
// ReadLongArrow picks among these three by which labels the token carries: both, below only or
// above only.
constexpr int kLongArrowBoth = 40;
constexpr int kLongArrowBelow = 41;
constexpr int kLongArrowAbove = 42;
constexpr int kUpperBrace = 3;  // the brace templates with a label, and their signs
constexpr int kLowerBrace = 4;
constexpr int kOverbrace = 15;
constexpr int kUnderbrace = 16;
constexpr int kAccentOver = 2;
// Chosen by ReadAccentUpper from the accent argument's first token: one character or command gives
// the one-character form, anything else the wide form.
constexpr int kAccentOneCharacter = -1;
constexpr int kAccentWide = 49;
// A fence's kind follows from which of its two sides has a drawable delimiter code.
constexpr int kFenceBoth = 0;
constexpr int kFenceLeft = 1;
constexpr int kFenceRight = 2;
constexpr int kFrameBox = 0;
// The strike codes ReadLap takes for the argument texts "{/}" and "{--}".
constexpr int kStrikeSlash = 21;
constexpr int kStrikeHorizontal = 23;
constexpr int kSpaceThin = 5;
constexpr int kSpaceFunction = 9;
// ReadMSpace divides a length scaled by cml_latex_unit_factor by this to get ems, so a scaled
// length of 110 becomes "0.500000" em.
constexpr double kSpaceUnitsPerEm = 220;
// The handler of "\operatorname" and its kin in the command table.
constexpr int kNamedOperatorKind = 60;

// An index past the last argument gives an empty view, so readers can ask for arguments a token
// lacks and read an empty box instead of indexing out of range.
std::string_view Argument(const latex_token& token, std::size_t i) {
    return i < token.arguments.size() ? token.arguments[i] : std::string_view();
}

// A text in braces without them.
std::string_view Unbraced(std::string_view text) {
    // Blanks are trimmed first, so " {x} " is treated as braced as well.
    const std::string_view trimmed = CMlLatex::TrimBlanks(text);
    // Only text of at least two characters that opens with '{' and closes with '}' goes to
    // ReadBracketGroup from position 0; any other text comes back trimmed but otherwise unchanged.
    if (trimmed.size() >= 2 && trimmed.front() == '{' && trimmed.back() == '}') {
        std::size_t pos = 0;
        return CMlLatex::ReadBracketGroup(2, trimmed, pos);
    }
    return trimmed;
}

// Whether the length-unit table has the unit (an empty or unknown unit has no size).
bool IsLengthUnit(std::string_view unit) {
    const std::vector<CMlLatexUnitRow>& units = cml_latex_length_units();
    // A linear search for an exact, case-sensitive name match; no unit conversion is done here.
    return std::any_of(units.begin(), units.end(), [&](const CMlLatexUnitRow& row) { return row.name == unit; });
}

}  // namespace

// Builds one of four nodes from a base and its scripts: a labelled brace, an integral or big
// operator with limits, a multi-script pair, or a plain script. For the operator forms the
// following operand, if given, is read into the operator's body, and consumed reports that to the
// caller.
bool CMlLatex::ReadScript(const latex_token& base, const ScriptParts& scripts, const CMlAttribute& attribute,
                          CMlTemplate* parent, int mode, bool operator_name, Operand* next, bool& consumed) {
    // Cleared first so that every path that does not read the operand, including the early
    // returns, leaves it false.
    consumed = false;
    const latex_token* sub = scripts.subscript;
    const latex_token* sup = scripts.superscript;
    // A plain "_" gives limits only to operator names outside inline style. Otherwise only the
    // explicit "\limits_" or "\limits^" tokens do, and "\limits^" is not checked when the
    // subscript is a plain "_".
    bool limits = false;
    if (sub != nullptr && sub->text == "_")
        limits = operator_name && math_style_ != kInline;
    else
        limits = (sub != nullptr && sub->text == "\\limits_") || (sup != nullptr && sup->text == "\\limits^");
    const std::string_view sub_text = sub != nullptr ? Argument(*sub, 0) : std::string_view();
    const std::string_view sup_text = sup != nullptr ? Argument(*sup, 0) : std::string_view();

    // A letter or digit as the base is no text to cut: its count and head are its own.
    const bool letter_base = base.kind == kCharacter && base.text.size() == 1 &&
                             (cml_is_ascii_letter(base.text[0]) || cml_is_ascii_digit(base.text[0]));
    // An operator's name counts as its argument does, as the group after "\mathop" would.
    const std::string_view base_text = base.kind == kNamedOperatorKind ? Argument(base, 0) : base.text;
    // A single letter or digit is not tokenized: for characters and commands n is taken from the
    // text length below anyway.
    const std::vector<latex_token> base_tokens = letter_base ? std::vector<latex_token>() : Tokenize(base_text);
    std::size_t n = base_tokens.size();
    // For commands and characters n is the text length, at least 1. For groups it is the token
    // count, so an empty group gives 0 and turns templates off.
    if (base.kind == kCommand || base.kind == kCharacter) n = std::max<std::size_t>(base.text.size(), 1);
    // For a group the lookup key is its first token's text, so a braced operator is still found by
    // its own command.
    const std::string_view head = (base.kind == kGroup && !base_tokens.empty()) ? base_tokens[0].text : base.text;
    const bool templates = Version() >= kScriptTemplatesVersion && n >= 1;
    // With no following operand the body stays empty and the read succeeds. consumed is set before
    // reading, so the caller skips the operand even if reading it fails.
    const auto read_body = [&](CMlTemplate* box) {
        if (next == nullptr) return true;
        consumed = true;
        return ReadOperand(*next, attribute, box, mode);
    };
    // The base is read by ReadCommand directly into the box; its flag and space outputs are local
    // and thrown away.
    const auto read_base = [&](CMlTemplate* box) {
        bool alone = false;
        bool op = false;
        int space = 0;
        bool inner = false;
        return ReadCommand(base, attribute, box, mode, alone, op, 1, space, nullptr, inner);
    };
    const int both = (sub != nullptr && sup != nullptr) ? 1 : 0;
    // "\overbrace{x}^{n}" and "\underbrace{x}_{n}": the brace takes its script as the label above or below it.
    const bool over_label = base.text == "\\overbrace" && sup != nullptr && sub == nullptr;
    const bool under_label = base.text == "\\underbrace" && sub != nullptr && sup == nullptr;
    // The labelled brace needs the base's own argument. Without one, the token falls through to
    // the script paths below.
    if ((over_label || under_label) && !base.arguments.empty()) {
        auto node = std::make_unique<CMlUpperLowerHorizontal>(over_label ? kUpperBrace : kLowerBrace,
                                                              over_label ? kOverbrace : kUnderbrace);
        node->attribute = attribute;
        CMlUpperLowerHorizontal* added = parent->AddChild(std::move(node));
        return ReadArgument(Argument(base, 0), attribute, added->base_box, mode) &&
               ReadArgument(over_label ? sup_text : sub_text, attribute, added->label_box, mode);
    }
    // A big operator or integral with an upper limit alone ("\sum^n x") is still the operator with its limits,
    // the lower one empty, so that it takes its operand.
    const int limit_pair = sup != nullptr ? 1 : 0;
    if (templates && (sub != nullptr || sup != nullptr)) {
        // The integral table is searched before the big-operator table, so a head found in both
        // becomes an integral.
        if (const auto row = cml_latex_integral(head, Platform(), Version())) {
            auto node = std::make_unique<CMlIntegral>(kIntegralLower + limit_pair + (limits ? 2 : 0), row->primary == 1,
                                                      row->kind, row->signs);
            node->attribute = attribute;
            CMlIntegral* added = parent->AddChild(std::move(node));
            // Each limit is read only if present. Because && stops at the first failure, a failed
            // read leaves the node in the parent with only the boxes read so far.
            return (sub == nullptr || ReadArgument(sub_text, attribute, added->lower, mode)) &&
                   (sup == nullptr || ReadArgument(sup_text, attribute, added->upper, mode)) &&
                   read_body(added->integrand);
        }
        if (const auto row = cml_latex_bigop(head, Platform(), Version())) {
            auto node = std::make_unique<CMlSum>(kSumLower + limit_pair + (limits ? 2 : 0), row->id);
            node->attribute = attribute;
            CMlSum* added = parent->AddChild(std::move(node));
            return (sub == nullptr || ReadArgument(sub_text, attribute, added->lower, mode)) &&
                   (sup == nullptr || ReadArgument(sup_text, attribute, added->upper, mode)) &&
                   read_body(added->operand);
        }
    }
    // Side scripts on template versions become a one-pair multi-script. Its post code is 15 for
    // both scripts, 16 for a subscript and 17 for a superscript.
    if (templates && !limits) {
        auto node = std::make_unique<CMlMultiScript>(0, 1);
        node->attribute = attribute;
        node->post_codes[0] = both ? kPairBoth : (sub != nullptr ? kPairBoth + 1 : kPairBoth + 2);
        CMlMultiScript* added = parent->AddChild(std::move(node));
        return read_base(added->base_box) &&
               (sub == nullptr || ReadArgument(sub_text, attribute, added->post_subscripts[0], mode)) &&
               (sup == nullptr || ReadArgument(sup_text, attribute, added->post_superscripts[0], mode));
    }
    // The fallback covers older versions, empty-group bases and limits on a head that neither
    // operator table knows. For example, limits with a subscript alone give 21 + 1 = 22.
    const int kind = (limits ? kScriptLimitsBoth : kScriptBoth) + (both ? 0 : (sub != nullptr ? 1 : 2));
    auto node = std::make_unique<CMlScript>(kind);
    node->attribute = attribute;
    CMlScript* added = parent->AddChild(std::move(node));
    return read_base(added->GetBase()) &&
           (sub == nullptr || ReadArgument(sub_text, attribute, added->GetLower(), mode)) &&
           (sup == nullptr || ReadArgument(sup_text, attribute, added->GetUpper(), mode));
}

// Builds a multi-script that always has one pre-script pair and has a post pair only when a post
// script exists. Reads go in order: pre subscript, pre superscript, base, then the post scripts,
// stopping at the first failure.
bool CMlLatex::ReadScriptsAround(const latex_token& base, const ScriptParts& pre, const ScriptParts& post,
                                 const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    const bool after = post.subscript != nullptr || post.superscript != nullptr;
    auto node = std::make_unique<CMlMultiScript>(1, after ? 1 : 0);
    node->attribute = attribute;
    // Both scripts give the base code, a subscript alone gives plus 1, and everything else gives
    // plus 2, including a side with no scripts at all, such as 20 for an empty pre pair.
    const auto code = [](const ScriptParts& parts, int both) {
        return parts.subscript != nullptr && parts.superscript != nullptr ? both
               : parts.subscript != nullptr                               ? both + 1
                                                                          : both + 2;
    };
    node->pre_codes[0] = code(pre, kPreBoth);
    if (after) node->post_codes[0] = code(post, kPairBoth);
    CMlMultiScript* added = parent->AddChild(std::move(node));
    const auto read = [&](const latex_token* script, CMlBox* box) {
        return script == nullptr || ReadArgument(Argument(*script, 0), attribute, box, mode);
    };
    bool alone = false;
    bool op = false;
    int space = 0;
    bool consumed = false;
    return read(pre.subscript, added->pre_subscripts[0]) && read(pre.superscript, added->pre_superscripts[0]) &&
           ReadCommand(base, attribute, added->base_box, mode, alone, op, 1, space, nullptr, consumed) &&
           (!after ||
            (read(post.subscript, added->post_subscripts[0]) && read(post.superscript, added->post_superscripts[0])));
}

// "\ddddot" is handled apart. Any other command needs a code from the accent table, or an error is
// reported and nothing is added.
bool CMlLatex::ReadAccentUpper(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    if (token.text == "\\ddddot") {
        // Four dots above have no accent of their own: the dots are set above the base, as "\overset{....}{x}"
        // reads, so that none of them is lost.
        auto node = std::make_unique<CMlScript>(kScriptLimitAbove);
        node->attribute = attribute;
        CMlScript* added = parent->AddChild(std::move(node));
        return ReadArgument(Argument(token, 0), attribute, added->GetBase(), mode) &&
               ReadElements("....", attribute, added->GetUpper(), mode, false, false);
    }
    const int code = cml_latex_accent_code(token.text);
    if (code < 0) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadAccentUpper");
        return false;
    }
    const std::string_view argument = Argument(token, 0);
    std::vector<latex_token> tokens = Tokenize(argument);
    // A single braced group is tokenized once more, so the first token inside it decides between
    // the one-character and wide forms.
    if (tokens.size() == 1 && tokens[0].kind == kGroup) tokens = Tokenize(tokens[0].text);
    // Only the first token is checked, so an argument that begins with a character counts as
    // single however many tokens follow it.
    const bool single = !tokens.empty() && (tokens[0].kind == kCharacter || tokens[0].kind == kCommand);
    auto node = std::make_unique<CMlAccent>(kAccentOver, code, single ? kAccentOneCharacter : kAccentWide);
    node->attribute = attribute;
    CMlAccent* added = parent->AddChild(std::move(node));
    return ReadArgument(argument, attribute, added->box, mode);
}

bool CMlLatex::ReadUnderOver(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    int kind = 0;
    int code = 0;
    const std::string_view argument = Argument(token, 0);
    // The decoration table supplies both the node's kind and its code; an unknown command is
    // reported as an error.
    if (!cml_latex_decoration(token.text, kind, code)) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadUnderOver");
        return false;
    }
    const bool wide = token.text == "\\widetilde" || token.text == "\\widehat";
    // Only "\widetilde" and "\widehat" are checked for an over form on the current platform and
    // version; other decorations are built without this check.
    if (wide && !cml_has_over_form(code, Platform(), Version())) {
        // The target has no wide accent: the base is kept without it.
        Warn(token.text);
        // The argument's elements go straight into the parent, not into a box of their own.
        return ReadElements(argument, attribute, parent, mode, false, false);
    }
    auto node = std::make_unique<CMlUnderOver>(kind, code);
    node->attribute = attribute;
    CMlUnderOver* added = parent->AddChild(std::move(node));
    return ReadArgument(argument, attribute, added->GetContent(), mode);
}

// The optional argument is the label below the arrow and the first argument the label above it. An
// unknown arrow command is an error.
bool CMlLatex::ReadLongArrow(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    const int code = cml_latex_arrow_code(token.text);
    if (code < 0) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadLongArrow");
        return false;
    }
    const std::string_view below = token.options.empty() ? std::string_view() : token.options[0];
    const std::string_view above = Argument(token, 0);
    // With no option the arrow has a label above only. An option together with an above argument
    // of exactly "{}" gives below only, and any other above text, even "{ }", gives both.
    const int kind = below.empty() ? kLongArrowAbove : (above == "{}" ? kLongArrowBelow : kLongArrowBoth);
    auto node = std::make_unique<CMlLongArrow>(kind, code);
    node->attribute = attribute;
    CMlLongArrow* added = parent->AddChild(std::move(node));
    // The above label is read unless the kind is below-only, and the below label unless the kind
    // is above-only; a failure in the first stops before the second.
    if (kind != kLongArrowBelow && !ReadArgument(above, attribute, added->over, mode)) return false;
    return kind == kLongArrowAbove || ReadArgument(below, attribute, added->under, mode);
}

bool CMlLatex::ReadUnderOverSet(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent,
                                int mode) {
    // The first argument is the script and the second the base. Any command other than "\overset"
    // is treated as the under form.
    const bool over = token.text == "\\overset";
    const std::string_view base = TrimBlanks(Argument(token, 1));
    const std::string_view arrow = Unbraced(base);
    // rfind with position 0 is a prefix test. Only a base starting with "\long" that the arrow
    // table knows becomes a long arrow carrying the script as its label.
    const int code = arrow.rfind("\\long", 0) == 0 ? cml_latex_arrow_code(arrow) : -1;
    if (code >= 0) {
        auto node = std::make_unique<CMlLongArrow>(over ? kLongArrowAbove : kLongArrowBelow, code);
        node->attribute = attribute;
        CMlLongArrow* added = parent->AddChild(std::move(node));
        return ReadArgument(Argument(token, 0), attribute, over ? added->over : added->under, mode);
    }
    auto node = std::make_unique<CMlScript>(over ? kScriptLimitAbove : kScriptLimitBelow);
    node->attribute = attribute;
    CMlScript* added = parent->AddChild(std::move(node));
    return ReadArgument(base, attribute, added->GetBase(), mode) &&
           ReadArgument(Argument(token, 0), attribute, over ? added->GetUpper() : added->GetLower(), mode);
}

// "\stackrel" takes its top and base from its two arguments. Any other command takes the top from
// its argument and the base from its first option, which is empty when there is none.
bool CMlLatex::ReadStackrel(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    std::string_view top;
    std::string_view base;
    if (token.text == "\\stackrel") {
        top = TrimBlanks(Argument(token, 0));
        base = TrimBlanks(Argument(token, 1));
    } else {
        top = TrimBlanks(Argument(token, 0));
        base = token.options.empty() ? std::string_view() : TrimBlanks(token.options[0]);
    }
    base = Unbraced(base);
    // As in ReadUnderOverSet, only an unbraced base starting with "\long" and known to the arrow
    // table becomes an arrow with the top as its label above.
    const int code = base.rfind("\\long", 0) == 0 ? cml_latex_arrow_code(base) : -1;
    if (code >= 0) {
        auto node = std::make_unique<CMlLongArrow>(kLongArrowAbove, code);
        node->attribute = attribute;
        CMlLongArrow* added = parent->AddChild(std::move(node));
        return ReadArgument(top, attribute, added->over, mode);
    }
    // Any other base keeps its text above it as a limit, rather than losing both.
    Warn(token.text);
    auto node = std::make_unique<CMlScript>(kScriptLimitAbove);
    node->attribute = attribute;
    CMlScript* added = parent->AddChild(std::move(node));
    return ReadArgument(base, attribute, added->GetBase(), mode) &&
           ReadArgument(top, attribute, added->GetUpper(), mode);
}

// --- fractions and roots ---

bool CMlLatex::ReadFraction(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // "\tfrac" gives the small fraction; every other command routed here gives the full one.
    // Numerator and denominator are read in that order, and the denominator is skipped if the
    // numerator fails.
    auto node = std::make_unique<CMlFraction>(token.text == "\\tfrac" ? kFractionSmall : kFractionFull, -1);
    node->attribute = attribute;
    CMlFraction* added = parent->AddChild(std::move(node));
    return ReadArgument(Argument(token, 0), attribute, added->GetNumerator(), mode) &&
           ReadArgument(Argument(token, 1), attribute, added->GetDenominator(), mode);
}

// The two arguments are the numerator and the denominator. ReadBinomial relies on this by building
// an "\atop" token with its own pair, which gives the fraction without a bar.
bool CMlLatex::ReadOver(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    auto node = std::make_unique<CMlFraction>(token.text == "\\atop" ? kFractionNoBar : kFractionFull, -1);
    node->attribute = attribute;
    CMlFraction* added = parent->AddChild(std::move(node));
    return ReadArgument(Argument(token, 0), attribute, added->GetNumerator(), mode) &&
           ReadArgument(Argument(token, 1), attribute, added->GetDenominator(), mode);
}

bool CMlLatex::ReadRoot(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                        const char* index) {
    // A given index string wins over options. Otherwise exactly one option makes the root indexed,
    // so no option, or two or more, gives a square root.
    const bool indexed = index != nullptr || token.options.size() == 1;
    auto node = std::make_unique<CMlRoot>(indexed ? kRootIndexed : kRootSquare);
    node->attribute = attribute;
    CMlRoot* added = parent->AddChild(std::move(node));
    if (index != nullptr) {
        // The index string is created as characters, not parsed as LaTeX.
        if (!CreateCharacter(index, attribute, added->index, mode)) return false;
    } else if (indexed && !ReadArgument(token.options[0], attribute, added->index, mode)) {
        return false;
    }
    return ReadArgument(Argument(token, 0), attribute, added->radicand, mode);
}

// --- fences, boxes and spaces ---

bool CMlLatex::ReadFence(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // Fewer than two delimiter options is only warned about: nothing is added, the body is not
    // read and the call still succeeds.
    if (token.options.size() < 2) {
        Warn(token.text);
        return true;
    }
    std::string_view left = token.options[0];
    std::string_view right = token.options[1];
    // A lookup miss also gives -1, but unlike "." the side keeps its text, which makes applies
    // false below.
    int left_code = left == "." ? -1 : cml_latex_fence_code(left);
    int right_code = right == "." ? -1 : cml_latex_fence_code(right);
    // A delimiter the equation has no stretchy symbol for (the corners) is left out and listed, and its side is
    // empty: written into the equation it would make text no reader takes.
    const auto drawable = [this](std::string_view& side, int& code) {
        // Codes at or past cvariable_code_count have no stretchy symbol. Such a side is warned
        // about and turned into an empty "." side; codes below the count, including -1, pass
        // through.
        if (code < cvariable_code_count) return;
        Warn(side);
        side = ".";
        code = -1;
    };
    drawable(left, left_code);
    drawable(right, right_code);
    // "\left." and "\right." are empty delimiters: a pair of them only sizes its body, and nothing of it is lost.
    if (left == "." && right == ".") return ReadElements(Argument(token, 0), attribute, parent, mode, false, false);
    // Each side must be either "." or a known code. For example, "(" with an unknown right side
    // fails, so the body is read bare.
    const bool applies = (left == "." || left_code != -1) && (right == "." || right_code != -1);
    if (!applies) {
        // No fence the equation can draw: the body is read without it, so that nothing of it is lost.
        Warn(token.text);
        return ReadElements(Argument(token, 0), attribute, parent, mode, false, false);
    }
    // At least one side has a code here, because two "." sides returned above, so the fence is
    // two-sided, left-only or right-only.
    const int kind = (left_code != -1 && right_code != -1) ? kFenceBoth : (left_code != -1 ? kFenceLeft : kFenceRight);
    auto node = std::make_unique<CMlFence>(kind, left_code, right_code);
    node->attribute = attribute;
    CMlFence* added = parent->AddChild(std::move(node));
    return ReadArgument(Argument(token, 0), attribute, added->box, mode);
}

bool CMlLatex::ReadFBox(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // A frame box of kind 0 whose inner box holds the argument.
    auto node = std::make_unique<CMlTempBox>(kFrameBox);
    node->attribute = attribute;
    CMlTempBox* added = parent->AddChild(std::move(node));
    return ReadArgument(Argument(token, 0), attribute, added->box, mode);
}

bool CMlLatex::ReadPhantom(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    auto node = std::make_unique<CMlPhantom>();
    node->attribute = attribute;
    CMlPhantom* added = parent->AddChild(std::move(node));
    // The elements are read into the phantom node itself, not into a box inside it.
    return ReadElements(Argument(token, 0), attribute, added, mode, false, false);
}

bool CMlLatex::ReadLap(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // The first argument names the stroke and the second is the struck base; only "{/}" and "{--}"
    // after trimming select a stroke.
    const std::string_view strike = TrimBlanks(Argument(token, 0));
    const std::string_view base = Unbraced(Argument(token, 1));
    const int code = strike == "{/}" ? kStrikeSlash : strike == "{--}" ? kStrikeHorizontal : -1;
    // The base must be one character, or a backslash command the symbol table knows; "x"
    // qualifies, while "xy" is warned about and kept without the stroke.
    const bool single = base.size() == 1 || (base.size() > 1 && base[0] == '\\' && cml_latex_symbol_id(base) != -1);
    if (code == -1 || !single) {
        // No strike-through the equation has: the struck text is kept, without the stroke.
        Warn(token.text);
        return ReadElements(base, attribute, parent, mode, false, false);
    }
    auto node = std::make_unique<CMlThrough>(code, -1);
    node->attribute = attribute;
    CMlThrough* added = parent->AddChild(std::move(node));
    return ReadArgument(base, attribute, added->box, mode);
}

bool CMlLatex::ReadRaise(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // Without both a number and a unit option the token is warned about, nothing is added and the
    // body is lost.
    if (token.options.size() < 2) {
        Warn(token.text);
        return true;
    }
    CMlAttribute a = attribute;
    // When nudges are unavailable the body is still read, with the attribute unchanged, and only
    // the warning marks the missing shift.
    if (!HasNudges()) {
        Warn(token.text);
    } else {
        // strtod reads the leading number and gives 0 when there is none. The product is
        // truncated, held to plus or minus one million so that it fits an int, and set to 0 when
        // it is not finite.
        const double value =
            std::strtod(std::string(token.options[0]).c_str(), nullptr) * cml_latex_unit_factor(token.options[1]);
        const double clamped = std::isfinite(value) ? std::clamp(std::trunc(value), -1e6, 1e6) : 0;
        // "\raise" negates the value, so a value of 3 becomes a nudge_y of -3, while the other
        // command keeps it at +3.
        a.nudge_y = static_cast<int>(token.text == "\\raise" ? -clamped : clamped);
        // A present flag that is already set stays set; a zero shift does not set it.
        a.present = a.present || a.nudge_y != 0;
    }
    return ReadElements(Argument(token, 0), a, parent, mode, false, false);
}

// pending_space is reset on entry and set only for negative lengths, for the caller to apply to
// the next element. All other spaces become a CMlSpace node or are warned about and skipped.
bool CMlLatex::ReadMSpace(const latex_token& token, CMlTemplate* parent, int& pending_space) {
    pending_space = 0;
    int code = -1;
    if (token.arguments.empty()) {
        // A space command with no argument is looked up by its own text for this platform and
        // version.
        code = cml_space_code_by_latex(std::string(token.text), Platform(), Version());
    } else {
        const std::string_view argument = Argument(token, 0);
        // The table knows "\hspace{0.5em}" and the other spaces the writers write by their text.
        if (token.text.rfind("\\hspace", 0) == 0)
            code = cml_space_code_by_latex("\\hspace" + std::string(argument), Platform(), Version());
        if (code == -1) {
            // A leading brace is skipped before the number is parsed; a parse failure makes the
            // whole read fail.
            std::size_t pos = argument.empty() || argument[0] != '{' ? 0 : 1;
            std::string_view number;
            std::string_view unit;
            if (!GetSizeParameter(argument, pos, number, unit)) return false;
            const double length = std::strtod(std::string(number).c_str(), nullptr);
            if (length < 0 && IsLengthUnit(unit)) {
                // No space of the equation is negative: the next element moves back instead.
                if (!HasNudges()) {
                    Warn(token.text);
                    return true;
                }
                // The scaled length is truncated and bounded below at minus one million. A
                // negative length in an unknown unit skips this branch, finds no code and is
                // warned about.
                pending_space = static_cast<int>(std::max(std::trunc(length * cml_latex_unit_factor(unit)), -1e6));
                return true;
            }
            // An exact table match for the written number and unit is tried before any conversion.
            if (length >= 0)
                code = cml_space_code_by_size(std::string(number), std::string(unit), Platform(), Version());
            if (code == -1 && length >= 0 && IsLengthUnit(unit)) {
                // Any other unit ("mu", "ex", or points where the target has no spaces in points) in em.
                char em[32];
                // The length is converted to ems with six decimals and looked up again; for
                // example, a scaled length of 220 is looked up as "1.000000" em.
                std::snprintf(em, sizeof em, "%.6f", length * cml_latex_unit_factor(unit) / kSpaceUnitsPerEm);
                code = cml_space_code_by_size(em, "em", Platform(), Version());
            }
        }
    }
    // An unmatched space is warned about and dropped, and reading continues.
    if (code == -1) {
        Warn(token.text);
        return true;
    }
    parent->AddChild(std::make_unique<CMlSpace>(code));
    return true;
}

bool CMlLatex::ReadBinomial(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // The parentheses' codes are used as the table gives them, without the drawable check
    // ReadFence applies.
    auto fence = std::make_unique<CMlFence>(kFenceBoth, cml_latex_fence_code("("), cml_latex_fence_code(")"));
    fence->attribute = attribute;
    CMlFence* added = parent->AddChild(std::move(fence));
    // Read as "\left({n \atop k}\right)" reads, the pile in the parentheses' box.
    latex_token pile;
    pile.text = "\\atop";
    pile.arguments = {Argument(token, 0), Argument(token, 1)};
    CMlAttribute inside = attribute;
    // The pile inside carries no offsets of its own; only the fence keeps those of the attribute.
    inside.nudge_x = 0;
    inside.nudge_y = 0;
    return ReadOver(pile, inside, added->box, mode);
}

bool CMlLatex::ReadTrigon(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // Function names are upright, as LaTeX sets them.
    CMlAttribute a = attribute;
    a.face = CMlAttribute::kFacePlain;
    a.present = true;
    // The name is the command without its backslash; "\liminf" and "\limsup" become "lim", a
    // function space, then "inf" or "sup".
    const std::string_view name = token.text.substr(1);
    if (name == "liminf" || name == "limsup") {
        if (!CreateCharacter("lim", a, parent, mode)) return false;
        parent->AddChild(std::make_unique<CMlSpace>(kSpaceFunction));
        return CreateCharacter(name.substr(3), a, parent, mode);
    }
    return CreateCharacter(name, a, parent, mode);
}

bool CMlLatex::ReadMod(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    CMlAttribute a = attribute;
    a.face = CMlAttribute::kFacePlain;
    a.present = true;
    // "\bmod" gives "mod" between two thin spaces. Any other command gives "(", an upright "mod",
    // a thin space, the argument and then ")".
    if (token.text == "\\bmod") {
        parent->AddChild(std::make_unique<CMlSpace>(kSpaceThin));
        if (!CreateCharacter("mod", a, parent, mode)) return false;
        parent->AddChild(std::make_unique<CMlSpace>(kSpaceThin));
        return true;
    }
    // Only "mod" is set upright; the parentheses and the argument keep the caller's attribute.
    if (!CreateCharacter("(", attribute, parent, mode) || !CreateCharacter("mod", a, parent, mode)) return false;
    parent->AddChild(std::make_unique<CMlSpace>(kSpaceThin));
    return ReadElements(Argument(token, 0), attribute, parent, mode, false, false) &&
           CreateCharacter(")", attribute, parent, mode);
}
