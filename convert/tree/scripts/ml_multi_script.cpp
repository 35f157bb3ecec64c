#include "convert/tree/scripts/ml_multi_script.h"

#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/ml_error.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kScript[] = "script";
constexpr char kMid[] = "mid";
constexpr int kBefore = 1;
constexpr int kAround = 3;

enum class Pair { none, sub_super, sub, super };

// A pair's shape; a code that does not belong to its side has none.
Pair PairOf(int code, bool pre) {
    if (code == (pre ? ctempl_code_lsubscript_lsuperscript : ctempl_code_subscript_superscript)) return Pair::sub_super;
    if (code == (pre ? ctempl_code_lsubscript : ctempl_code_subscript)) return Pair::sub;
    if (code == (pre ? ctempl_code_lsuperscript : ctempl_code_superscript)) return Pair::super;
    return Pair::none;
}

// A pair the node cannot place: its scripts are left out, and the caller is told.
void WarnUnplaced() { cml_add_warning(kNotConverted, kScript); }

}  // namespace

CMlMultiScript::CMlMultiScript(int pre_count, int post_count)
    : CMlTemplate(CML_KIND_MULTI_SCRIPT),
      pre_count(pre_count),
      post_count(post_count),
      base_box(AddChild(std::make_unique<CMlBox>())),
      pre_codes(std::size_t(pre_count), 0),
      post_codes(std::size_t(post_count), 0) {
    for (int i = 0; i < pre_count; ++i) {
        pre_subscripts.push_back(AddChild(std::make_unique<CMlBox>()));
        pre_superscripts.push_back(AddChild(std::make_unique<CMlBox>()));
    }
    for (int i = 0; i < post_count; ++i) {
        post_subscripts.push_back(AddChild(std::make_unique<CMlBox>()));
        post_superscripts.push_back(AddChild(std::make_unique<CMlBox>()));
    }
}

bool CMlMultiScript::IsLogWithBase(const asciimath_options_t& settings) {
    return pre_count == 0 && post_count == 1 && post_codes[0] == ctempl_code_subscript &&
           base_box->GenerateMathematica(settings) == " log ";
}

void CMlMultiScript::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    const std::string attributes = GetQvfTemplateAttributes(settings);
    const auto pair = [&](int code, CMlBox* sub, CMlBox* super, int sub_super_code, int sub_code) {
        text += "\\T" + attributes + "(" + std::to_string(code) + "){";
        if (code == sub_super_code) {
            sub->AppendQvf(text, settings);
            super->AppendQvf(text, settings);
        } else if (code == sub_code) {
            sub->AppendQvf(text, settings);
        } else {
            super->AppendQvf(text, settings);
        }
        text += '}';
    };
    for (int i = 0; i < pre_count; ++i)
        pair(pre_codes[i], pre_subscripts[i], pre_superscripts[i], ctempl_code_lsubscript_lsuperscript,
             ctempl_code_lsubscript);
    // The base's content stands between the script templates, without the box around it.
    text += cml_qvf_box_content(base_box->GenerateQvf(settings));
    for (int i = 0; i < post_count; ++i)
        pair(post_codes[i], post_subscripts[i], post_superscripts[i], ctempl_code_subscript_superscript,
             ctempl_code_subscript);
}

bool CMlMultiScript::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                    const mathml_export_options_t& settings) {
    const auto write = [&](CMlBox* box, CMlMathMLElement into) {
        return box->GenerateMathML(document, into, false, true, settings);
    };
    const auto append = [&](CMlMathMLElement into, const char* name) {
        CMlMathMLElement element = document.CreateElement(name);
        into.AppendChild(element);
        return element;
    };
    CMlMathMLElement target = OpenMathMLTarget(content, document, parent);
    if (pre_count == 0 && post_count == 1) {
        switch (PairOf(post_codes[0], false)) {
            case Pair::sub_super: {
                CMlMathMLElement element = append(target, "msubsup");
                return write(base_box, element) && write(post_subscripts[0], element) &&
                       write(post_superscripts[0], element);
            }
            case Pair::sub: {
                CMlMathMLElement element = append(target, "msub");
                return write(base_box, element) && write(post_subscripts[0], element);
            }
            case Pair::super: {
                CMlMathMLElement element = append(target, "msup");
                return write(base_box, element) && write(post_superscripts[0], element);
            }
            case Pair::none:
                // The base stays; only the pair is lost.
                WarnUnplaced();
                return write(base_box, target);
        }
    }
    CMlMathMLElement element = append(target, "mmultiscripts");
    if (!write(base_box, element)) return false;
    const auto pairs = [&](bool pre, const std::vector<int>& codes, const std::vector<CMlBox*>& subs,
                           const std::vector<CMlBox*>& supers) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const Pair shape = PairOf(codes[i], pre);
            if (shape == Pair::none) {
                WarnUnplaced();
                continue;
            }
            if (shape == Pair::super)
                append(element, "none");
            else if (!write(subs[i], element))
                return false;
            if (shape == Pair::sub)
                append(element, "none");
            else if (!write(supers[i], element))
                return false;
        }
        return true;
    };
    if (!pairs(false, post_codes, post_subscripts, post_superscripts)) return false;
    if (pre_count > 0) {
        append(element, "mprescripts");
        if (!pairs(true, pre_codes, pre_subscripts, pre_superscripts)) return false;
    }
    return true;
}

void CMlMultiScript::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                                   std::string& script_unit) {
    base_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    ++mode;
    for (int i = 0; i < pre_count; ++i) {
        pre_subscripts[i]->ApplyFontSize(mode, size, unit, script_size, script_unit);
        pre_superscripts[i]->ApplyFontSize(mode, size, unit, script_size, script_unit);
    }
    for (int i = 0; i < post_count; ++i) {
        post_subscripts[i]->ApplyFontSize(mode, size, unit, script_size, script_unit);
        post_superscripts[i]->ApplyFontSize(mode, size, unit, script_size, script_unit);
    }
    --mode;
}

std::string CMlMultiScript::Linear(const std::string& base, const std::string& pre_base,
                                   const std::function<std::string(CMlBox*)>& script) const {
    const auto pair = [&](Pair shape, CMlBox* sub, CMlBox* super) {
        std::string text;
        if (shape == Pair::sub_super || shape == Pair::sub) text += "_" + script(sub);
        if (shape == Pair::sub_super || shape == Pair::super) text += "^" + script(super);
        return text;
    };
    std::string text;
    for (int i = 0; i < pre_count; ++i) {
        const Pair shape = PairOf(pre_codes[i], true);
        if (shape == Pair::none) {
            WarnUnplaced();
            continue;
        }
        text += pre_base + pair(shape, pre_subscripts[i], pre_superscripts[i]);
    }
    // The base is written once whatever its pairs are.
    text += base;
    for (int i = 0; i < post_count; ++i) {
        const Pair shape = PairOf(post_codes[i], false);
        if (shape == Pair::none) {
            WarnUnplaced();
            continue;
        }
        text += (i == 0 ? std::string() : "{}") + pair(shape, post_subscripts[i], post_superscripts[i]);
    }
    return text;
}

std::string CMlMultiScript::GenerateLatex(const latex_export_options_t& options) {
    const std::string base = WrapLatexArgument(base_box->GenerateLatex(options), 1);
    const std::string text =
        Linear(base, "{}", [&](CMlBox* box) { return WrapLatexArgument(box->GenerateLatex(options), 1); });
    return ApplyLatexAttributes(text, options);
}

std::string CMlMultiScript::GenerateAsciiMath(const asciimath_options_t& settings) {
    return Linear(base_box->GenerateAsciiMath(settings), "{::}",
                  [&](CMlBox* box) { return ParenthesizeIfLong(box->GenerateAsciiMath(settings)); });
}

std::string CMlMultiScript::GenerateMathematica(const asciimath_options_t& settings) {
    // The notation has no left scripts and one script pair a base: the others are left out (with the warning),
    // the base and its first pair stay.
    if (pre_count != 0 || post_count != 1) cml_add_warning(kNotConverted, kMid);
    std::string base = base_box->GenerateMathematica(settings);
    if (post_count < 1) return base;
    if (!base_box->IsSingleSymbol()) base = "(" + base + ")";
    const Pair shape = PairOf(post_codes[0], false);
    if (shape == Pair::none) {
        WarnUnplaced();
        return base;
    }
    // A logarithm's base follows the name directly.
    const bool log = shape == Pair::sub && base == " log ";
    std::string text = log ? " log" : base;
    if (shape != Pair::super)
        text += (log ? "" : "_") + ParenthesizeIfLong(post_subscripts[0]->GenerateMathematica(settings));
    if (shape != Pair::sub) text += "^" + ParenthesizeIfLong(post_superscripts[0]->GenerateMathematica(settings));
    return text;
}

std::string CMlMultiScript::GenerateMathSpeech(const speech_options_t& settings) {
    if (pre_count != 0 || post_count != 1) cml_add_warning(kNotConverted, kScript);
    if (post_count < 1) return base_box->GenerateMathSpeech(settings);
    const auto w = [&](const char* word, int placement) { return PadSpeechWord(word, settings, placement); };
    const auto end = [&](const char* words) {
        return settings.all_end_clause == 1 ? w(words, kBefore) : std::string(",");
    };
    const std::string base = base_box->GenerateMathSpeech(settings);
    switch (PairOf(post_codes[0], false)) {
        case Pair::super: {
            const std::string power = post_superscripts[0]->GenerateMathSpeech(settings);
            if (power == "2") return base + w("squared", kBefore);
            if (power == "3") return base + w("cubed", kBefore);
            return base + w("to the power of", kAround) + power + ",";
        }
        case Pair::sub:
            return base + w("sub", kAround) + post_subscripts[0]->GenerateMathSpeech(settings) + end("end sub");
        case Pair::sub_super: {
            const std::string sub = post_subscripts[0]->GenerateMathSpeech(settings);
            return base + w("sub", kAround) + sub + w("super", kAround) +
                   post_superscripts[0]->GenerateMathSpeech(settings) + end("end subsuper");
        }
        case Pair::none:
            break;
    }
    WarnUnplaced();
    return base;
}
