// Scripts, under- and over-scripts and multiscripts of the MathML reader. The first characters of the base and
// of the script choose among the editor's dedicated templates (integrals and large operators with limits,
// primes, accents, decorations, long arrows with text, wide symbols, stacked relations) before the general
// script templates.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tables/ml_form_table.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/accents/ml_wide.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"

#include <memory>

namespace {

// Template codes.
constexpr int kUnderAndOver = 21;
// The under and over forms here and the sub and super forms below are picked by one rule: both
// scripts, the lower only, or the upper only.
constexpr int kUnderOnly = 22;
constexpr int kOverOnly = 23;
constexpr int kSubAndSuper = 24;
constexpr int kSubOnly = 25;
constexpr int kSuperOnly = 26;
// ReadMScript uses the Sub forms, SubSuper whenever a superscript exists; "munder" uses the Under
// forms, and both "mover" and "munderover" the UnderOver forms.
constexpr int kIntegralSub = 31;
constexpr int kIntegralSubSuper = 32;
constexpr int kIntegralUnder = 33;
constexpr int kIntegralUnderOver = 34;
constexpr int kOperatorSub = 36;
constexpr int kOperatorSubSuper = 37;
constexpr int kOperatorUnder = 38;
constexpr int kOperatorUnderOver = 39;
constexpr int kArrowTextBoth = 40;
constexpr int kArrowTextUnder = 41;
constexpr int kArrowTextOver = 42;
constexpr int kArrowUnder = 43;
constexpr int kArrowOver = 44;
constexpr int kDecorationUnder = 45;
constexpr int kDecorationOver = 46;
// The stacked relation template: kStackedFraction is the template code and one of the two codes
// after it the variant, chosen by the base sign.
constexpr int kStackedFraction = 6;
constexpr int kStackedEquals = 25;
constexpr int kStackedIdentical = 58;
// Multiscript column codes: each column of scripts before or after the base gets one, by which of
// its two members are present.
constexpr int kPostSubSuper = 15;
constexpr int kPostSub = 16;
constexpr int kPostSuper = 17;
constexpr int kPreSubSuper = 18;
constexpr int kPreSub = 19;
constexpr int kPreSuper = 20;
// The accent templates of a base of several tokens.
constexpr int kPrescriptAccentTemplate = 48;
constexpr int kOverAccentTemplate = 49;
constexpr int kScriptAccentTemplate = 50;

// U+2261, the identical-to sign; with "=" it is one of the two bases that stack a relation.
constexpr unsigned int kIdentical = 0x2261;
constexpr int kIllegalMathML = 5;

// The first character of an element's text and how many text nodes hold one.
struct Peek {
    std::string text;
    unsigned int code = 0;
    // 0 when the element holds no text; above 1 for a base spanning several tokens, which turns
    // off most single-sign templates.
    int count = 0;
};

}  // namespace

// Chooses, in order: the general script template for a base of several tokens or an operator base,
// an integral or large operator with limits, a prime accent, and otherwise a multiscript with one
// column after the base. sub and super say which scripts the element has; lookahead holds the
// element that can become an operator's body.
bool CMlMathML::ReadMScript(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, bool sub,
                            bool super, const Lookahead& lookahead) {
    const CMlChildNodes children = ChildNodes(element);
    CMlXMLElement base;
    // Without a base there is nothing to attach the scripts to.
    if (!GetNthElement(children, 1, 0, base)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadChildNode");
        return false;
    }
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    Peek b;
    GetText(base, b.text, b.code, b.count);
    // Element children of the base, counted apart from its text parts.
    const int base_elements = CountElements(ChildNodes(base), 0);

    // A base in display style at a size of its own is an operator's base, as the operator script templates
    // are written: the template, its base in the size the template gives it rather than a size of its own.
    const bool operator_base =
        base.GetNodeName() == "mstyle" && base.GetAttribute("displaystyle") == "true" && base.HasAttribute("mathsize");
    // Example: an "mrow" base holding "x" and "y" has two elements and two text parts, so it takes
    // the script template unless MacCondition() holds. A base with exactly one element child never
    // does, unless it is an operator base.
    if ((base_elements != 1 && b.count > 1 && !MacCondition()) || operator_base) {
        const int code = sub && super ? kSubAndSuper : sub ? kSubOnly : kSuperOnly;
        CMlScript* script = parent->AddChild(std::make_unique<CMlScript>(code));
        script->attribute = styled;
        // An operator base reads the "mstyle"'s children, not the "mstyle", so its own size is not
        // kept in the base.
        if (operator_base ? !ReadChildren(ChildNodes(base), styled, script->base_box, 0, 0)
                          : !ReadChildNode(children, styled, script->base_box, 1, 0))
            return false;
        if (sub && super)
            return ReadChildNode(children, styled, script->lower_box, 2, 0) &&
                   ReadChildNode(children, styled, script->upper_box, 3, 0);
        return ReadChildNode(children, styled, sub ? script->lower_box : script->upper_box, 2, 0);
    }
    // An integral or large operator with limits takes the next element as its body. With a superscript alone
    // ("\sum^n x") the lower limit stays empty: the sign is no base of a script.
    const auto limits = [&](CMlBox* body, CMlBox* upper, CMlBox* lower) {
        if (sub && !ReadChildNode(children, styled, lower, 2, 0)) return false;
        if (super && !ReadChildNode(children, styled, upper, sub ? 3 : 2, 0)) return false;
        // TakeBody turns the lookahead element into the body after the limits are read.
        return TakeBody(body, styled, lookahead);
    };
    // Only a base of at most one text part is looked up as an integral or large operator.
    if (b.count <= 1) {
        const auto unicode = static_cast<int32_t>(b.code);
        if (const auto row = cml_integral_by_unicode(unicode, Platform(), Version())) {
            CMlIntegral* integral = parent->AddChild(std::make_unique<CMlIntegral>(
                super ? kIntegralSubSuper : kIntegralSub, row->primary != 0, row->kind, row->signs));
            integral->attribute = styled;
            return limits(integral->integrand, integral->upper, integral->lower);
        }
        if (const auto row = cml_bigop_by_unicode(unicode, Platform(), Version())) {
            CMlSum* sum = parent->AddChild(std::make_unique<CMlSum>(super ? kOperatorSubSuper : kOperatorSub, row->id));
            sum->attribute = styled;
            return limits(sum->operand, sum->upper, sum->lower);
        }
    }
    CMlXMLElement script_element;
    // Every remaining path reads a script from element 2, so it must exist.
    if (!GetNthElement(children, 2, 0, script_element)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadChildNode");
        return false;
    }
    Peek s;
    GetText(script_element, s.text, s.code, s.count);
    // A single-character script that is a prime becomes a right accent on the base, read with the
    // unstyled attribute; the script element itself is not read.
    if (s.count == 1) {
        const int kind = cml_prime_by_char(static_cast<int32_t>(s.code), Platform(), Version());
        if (kind >= 0) {
            CMlAccent* accent = parent->AddChild(std::make_unique<CMlAccent>(
                CMlAccent::kRight, kind, b.count > 1 ? kScriptAccentTemplate : CMlAccent::kBareElement));
            accent->attribute = attribute;
            return ReadChildNode(children, attribute, accent->box, 1, 0);
        }
    }
    // The general case: a multiscript with no columns before the base and one after it.
    CMlMultiScript* scripts = parent->AddChild(std::make_unique<CMlMultiScript>(0, 1));
    scripts->attribute = styled;
    if (!ReadChildNode(children, styled, scripts->base_box, 1, 0)) return false;
    if (sub && super) {
        // The subscript comes from element 2 and the superscript from element 3.
        scripts->post_codes[0] = kPostSubSuper;
        return ReadChildNode(children, styled, scripts->post_subscripts[0], 2, 0) &&
               ReadChildNode(children, styled, scripts->post_superscripts[0], 3, 0);
    }
    scripts->post_codes[0] = sub ? kPostSub : kPostSuper;
    return ReadChildNode(children, styled, sub ? scripts->post_subscripts[0] : scripts->post_superscripts[0], 2, 0);
}

// "munderover" looks at the base sign only, while "munder" and "mover" look first at the script
// sign and then at the base. When nothing matches, the general script template takes the base and
// scripts as they stand. A missing base or script leaves its Peek empty with count 0, which fails
// every single-sign test.
bool CMlMathML::ReadMUnderOver(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent,
                               bool under, bool over, const Lookahead& lookahead) {
    const CMlChildNodes children = ChildNodes(element);
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    const int platform = Platform();
    const int version = Version();
    CMlXMLElement base;
    Peek b;
    if (GetNthElement(children, 1, 0, base)) GetText(base, b.text, b.code, b.count);
    CMlXMLElement script;
    Peek s;
    if (GetNthElement(children, 2, 0, script)) GetText(script, s.text, s.code, s.count);
    const auto cb = static_cast<int32_t>(b.code);
    const auto cs = static_cast<int32_t>(s.code);
    // Reads child n into box with the given attribute.
    const auto read = [&](CMlTemplate* box, int n, const CMlAttribute& with) {
        return ReadChildNode(children, with, box, n, 0);
    };
    // An integral or large operator: limits from elements 2 and 3, the next element as its body.
    const auto operator_limits = [&](CMlBox* body, CMlBox* upper, CMlBox* lower) {
        if (under && !read(lower, 2, styled)) return false;
        if (over && !read(upper, under ? 3 : 2, styled)) return false;
        return TakeBody(body, styled, lookahead);
    };
    // done tells the caller whether the base was an integral or operator; when false, nothing was
    // added and true is returned.
    const auto integral_or_operator = [&](int integral_code, int operator_code, bool& done) {
        done = true;
        if (const auto row = cml_integral_by_unicode(cb, platform, version)) {
            CMlIntegral* integral = parent->AddChild(
                std::make_unique<CMlIntegral>(integral_code, row->primary != 0, row->kind, row->signs));
            integral->attribute = styled;
            return operator_limits(integral->integrand, integral->upper, integral->lower);
        }
        if (const auto row = cml_bigop_by_unicode(cb, platform, version)) {
            CMlSum* sum = parent->AddChild(std::make_unique<CMlSum>(operator_code, row->id));
            sum->attribute = styled;
            return operator_limits(sum->operand, sum->upper, sum->lower);
        }
        done = false;
        return true;
    };
    bool done = false;

    if (under && over) {
        if (b.count == 1) {
            // A long arrow base takes element 2 as the text under it and element 3 as the text
            // over it.
            const int arrow = cml_long_arrow_kind_by_char3(cb, platform, version);
            if (arrow >= 0) {
                CMlLongArrow* long_arrow = parent->AddChild(std::make_unique<CMlLongArrow>(kArrowTextBoth, arrow));
                long_arrow->attribute = styled;
                return read(long_arrow->under, 2, styled) && read(long_arrow->over, 3, styled);
            }
            const bool result = integral_or_operator(kIntegralUnderOver, kOperatorUnderOver, done);
            if (done) return result;
            // "=" by text or the identical sign by code point stacks the scripts on the relation.
            if (b.text == "=" || b.code == kIdentical) {
                CMlFraction* stacked = parent->AddChild(std::make_unique<CMlFraction>(
                    kStackedFraction, b.text == "=" ? kStackedEquals : kStackedIdentical));
                stacked->attribute = styled;
                // The over-script, element 3, becomes the numerator:
                // "<munderover><mo>=</mo><mi>a</mi><mi>b</mi></munderover>" puts b above the sign
                // and a below.
                return read(stacked->GetNumerator(), 3, styled) && read(stacked->GetDenominator(), 2, styled);
            }
        }
    } else if (under) {
        if (s.count == 1) {
            const int decoration = cml_under_kind_by_char(cs, platform, version);
            if (decoration >= 0) {
                CMlUnderOver* node = parent->AddChild(std::make_unique<CMlUnderOver>(kDecorationUnder, decoration));
                node->attribute = styled;
                // The decoration kind stands for the script, so only the base is read, with the
                // unstyled attribute.
                return read(node->content_box, 1, attribute);
            }
            // An arrow under a base is drawn under it, as MathML draws it, accent or not: the base is no label
            // of a long arrow (that arrow is the base, with its label as the script).
            const int arrow = cml_arrow_kind_by_char(cs, platform, version);
            if (arrow >= 0) {
                CMlUnderOver* node = parent->AddChild(std::make_unique<CMlUnderOver>(kArrowUnder, arrow));
                node->attribute = styled;
                return read(node->content_box, 1, attribute);
            }
        }
        if (b.count == 1) {
            // A long arrow base keeps its under-script as text under the arrow.
            const int arrow = cml_long_arrow_kind_by_char(cb, platform, version);
            if (arrow >= 0) {
                CMlLongArrow* node = parent->AddChild(std::make_unique<CMlLongArrow>(kArrowTextUnder, arrow));
                node->attribute = styled;
                return read(node->under, 2, styled);
            }
            // An integral or operator with only a lower limit.
            const bool result = integral_or_operator(kIntegralUnder, kOperatorUnder, done);
            if (done) return result;
        }
    } else {
        if (s.count == 1) {
            // Order for "mover": decoration, over arrow and wide symbol by the script sign, then
            // long arrow and integral or operator by the base, then an accent.
            const int decoration = cml_over_kind_by_char(cs, platform, version);
            if (decoration >= 0) {
                CMlUnderOver* node = parent->AddChild(std::make_unique<CMlUnderOver>(kDecorationOver, decoration));
                node->attribute = styled;
                return read(node->content_box, 1, attribute);
            }
            // "<mover><mi>v</mi><mo>&#x2192;</mo></mover>" is v with an arrow over it (an arrow is an accent in
            // MathML's operator dictionary), not a long arrow labelled v.
            const int arrow = cml_over_arrow_kind_by_char(cs, platform, version);
            if (arrow >= 0) {
                CMlUnderOver* node = parent->AddChild(std::make_unique<CMlUnderOver>(kArrowOver, arrow));
                node->attribute = styled;
                return read(node->content_box, 1, attribute);
            }
            const int wide = cml_wide_kind_by_char(cs, platform, version);
            if (wide >= 0) {
                CMlWide* node = parent->AddChild(std::make_unique<CMlWide>(wide));
                node->attribute = styled;
                // A wide symbol's base keeps the element's style, unlike the decorations above.
                return read(node->box, 1, styled);
            }
        }
        const int arrow = b.count == 1 ? cml_long_arrow_kind_by_char2(cb, platform, version) : -1;
        if (arrow >= 0) {
            CMlLongArrow* node = parent->AddChild(std::make_unique<CMlLongArrow>(kArrowTextOver, arrow));
            node->attribute = styled;
            return read(node->over, 2, styled);
        }
        if (b.count == 1) {
            // With no lower limit the same UnderOver code is used and element 2 becomes the upper
            // limit.
            const bool result = integral_or_operator(kIntegralUnderOver, kOperatorUnderOver, done);
            if (done) return result;
        }
        // An accent needs a one-character script and a base of at most one text part, unless
        // MacCondition() holds; a base of several parts uses the over-accent template.
        const int accent =
            s.count == 1 && (b.count <= 1 || MacCondition()) ? cml_embell_by_char(cs, platform, version) : -1;
        if (accent >= 0) {
            CMlAccent* node = parent->AddChild(std::make_unique<CMlAccent>(
                CMlAccent::kUpper, accent, b.count > 1 ? kOverAccentTemplate : CMlAccent::kBareElement));
            node->attribute = attribute;
            return read(node->box, 1, attribute);
        }
    }

    // Fallback: lower from element 2 and upper from element 3 when both exist, else element 2 in
    // the one present.
    const int code = under && over ? kUnderAndOver : under ? kUnderOnly : kOverOnly;
    CMlScript* node = parent->AddChild(std::make_unique<CMlScript>(code));
    node->attribute = styled;
    if (!read(node->base_box, 1, styled)) return false;
    if (under && over) return read(node->lower_box, 2, styled) && read(node->upper_box, 3, styled);
    return read(under ? node->lower_box : node->upper_box, 2, styled);
}

// Splits the children after the base into scripts after it and, past "mprescripts", scripts before
// it, then fills a multiscript column by column. One special case turns a lone pre-superscript
// prime into a left accent.
bool CMlMathML::ReadMMultiScript(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const std::vector<CMlXMLElement> elements = ElementChildren(element);
    // With no element children, the first child node is read straight into the parent.
    if (elements.empty()) return ReadChildNode(ChildNodes(element), attribute, parent, 1, 0);
    int post_scripts = 0;
    int pre_scripts = 0;
    bool pre = false;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (elements[i].GetNodeName() == "mprescripts") {
            pre = true;
        } else {
            // Every element after the base except "mprescripts" counts, "none" included.
            ++(pre ? pre_scripts : post_scripts);
        }
    }
    // Pairs round up: three post elements make two columns, the second with only a subscript.
    const int post_pairs = (post_scripts + 1) / 2;
    const int pre_pairs = (pre_scripts + 1) / 2;
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    Peek b;
    GetText(elements[0], b.text, b.code, b.count);

    // The prime case: no scripts after the base, so element 1 is "mprescripts", and one pre-script
    // pair whose subscript is "none", so element 3 is the pre-superscript.
    if (pre_pairs == 1 && post_pairs == 0 && elements.size() >= 4 && elements[2].GetNodeName() == "none" &&
        (b.count < 2 || MacCondition())) {
        Peek s;
        GetText(elements[3], s.text, s.code, s.count);
        const int kind =
            s.count == 1 ? cml_reversed_prime_by_char(static_cast<int32_t>(s.code), Platform(), Version()) : -1;
        if (kind >= 0) {
            CMlAccent* accent = parent->AddChild(std::make_unique<CMlAccent>(
                CMlAccent::kLeft, kind, b.count > 1 ? kPrescriptAccentTemplate : CMlAccent::kBareElement));
            accent->attribute = attribute;
            // Only the base is read; the prime is given by its kind.
            return ReadElement(elements[0], attribute, accent->box, Lookahead{}, 0);
        }
    }

    CMlMultiScript* scripts = parent->AddChild(std::make_unique<CMlMultiScript>(pre_pairs, post_pairs));
    scripts->attribute = styled;
    if (!ReadElement(elements[0], styled, scripts->base_box, Lookahead{}, 0)) return false;

    // Pairs of elements, subscript first; "none" stands for a missing member.
    const auto walk = [&](std::size_t from, bool before, std::size_t& stopped) {
        std::vector<int>& codes = before ? scripts->pre_codes : scripts->post_codes;
        std::vector<CMlBox*>& subs = before ? scripts->pre_subscripts : scripts->post_subscripts;
        std::vector<CMlBox*>& supers = before ? scripts->pre_superscripts : scripts->post_superscripts;
        const int both = before ? kPreSubSuper : kPostSubSuper;
        const int sub_only = before ? kPreSub : kPostSub;
        const int super_only = before ? kPreSuper : kPostSuper;
        std::size_t column = 0;
        std::vector<std::size_t> pair;
        // ending is the element read when only a superscript is present. Columns past the count
        // computed above are ignored.
        const auto emit = [&](std::size_t ending) {
            if (column >= codes.size()) return true;
            const std::size_t first = pair[0];
            const bool has_sub = elements[first].GetNodeName() != "none";
            const bool has_super = pair.size() == 2 && elements[pair[1]].GetNodeName() != "none";
            bool ok = true;
            // For the pair ("none", x) only the superscript is read: code super_only, x taken from
            // ending.
            if (has_sub && has_super) {
                codes[column] = both;
                ok = ReadElement(elements[first], styled, subs[column], Lookahead{}, 0) &&
                     ReadElement(elements[pair[1]], styled, supers[column], Lookahead{}, 0);
            } else if (has_sub) {
                codes[column] = sub_only;
                ok = ReadElement(elements[first], styled, subs[column], Lookahead{}, 0);
            } else {
                codes[column] = super_only;
                ok = ReadElement(elements[ending], styled, supers[column], Lookahead{}, 0);
            }
            ++column;
            pair.clear();
            return ok;
        };
        std::size_t i = from;
        for (; i < elements.size(); ++i) {
            if (elements[i].GetNodeName() == "mprescripts") {
                if (!before) {
                    // A single pending element before "mprescripts" becomes a column of its own.
                    if (!pair.empty() && !emit(i)) return false;
                    break;
                }
                // In the pre walk a further "mprescripts" is skipped.
                continue;
            }
            pair.push_back(i);
            if (pair.size() == 2 && !emit(i)) return false;
        }
        // An odd trailing element other than "none" forms a last column with a subscript only.
        if (!pair.empty() && !emit(pair.back())) return false;
        stopped = i;
        return true;
    };
    std::size_t stopped = elements.size();
    if (!walk(1, false, stopped)) return false;
    // The pre-scripts start right after "mprescripts".
    if (stopped < elements.size()) {
        std::size_t ignored = 0;
        if (!walk(stopped + 1, true, ignored)) return false;
    }
    return true;
}
