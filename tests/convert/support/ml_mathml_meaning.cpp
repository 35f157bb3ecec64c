/*
 * Reduces MathML to a comparable string in one left-to-right pass over its tags. Text between tags
 * is entity-decoded, its alphanumeric letters are folded to plain letters, and some characters are
 * replaced or dropped. When structure is asked for, each opening structural element adds a short
 * name and "{", and its closing tag adds "}". Annotation content is skipped. mfenced is turned
 * into its open and close strings, which are kept on a stack until the matching closing tag. The
 * two public functions differ only in the structure flag.
 */
#include "convert/support/ml_mathml_meaning.h"

#include "convert/tables/ml_char_table.h"
#include "core/base/utf8.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Meaning(const std::string& mathml, bool structure) {
    static const std::map<std::string, std::string> kStructural = {
        {"mfrac", "frac"},        {"msqrt", "sqrt"},     {"mroot", "root"}, {"msub", "sub"},
        {"msup", "sup"},          {"msubsup", "subsup"}, {"munder", "sub"}, {"mover", "sup"},
        {"munderover", "subsup"}, {"mtable", "table"},   {"mtr", "tr"},     {"mtd", "td"},
        {"menclose", "enclose"},
    };
    static const std::map<std::string, unsigned> kEntities = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
    };
    std::string out;
    std::size_t pos = 0;
    bool in_annotation = false;
    // One close string per open mfenced still waiting for its closing tag, so nested fences close
    // innermost first.
    std::vector<std::string> fenced_close;
    const auto add_text = [&](const std::string& raw) {
        std::string text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                text += raw[i];
                continue;
            }
            // An '&' with no later ';' is kept literally; otherwise the name up to the ';'
            // decides: "&#65;" appends 'A', "&lt;" appends '<', and an unknown "&foo;" is copied
            // back unchanged.
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string::npos) {
                text += raw[i];
                continue;
            }
            const std::string name = raw.substr(i + 1, semi - i - 1);
            if (!name.empty() && name[0] == '#') {
                const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
                utf8_append(text, static_cast<unsigned>(std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10)));
            } else if (const auto found = kEntities.find(name); found != kEntities.end()) {
                utf8_append(text, found->second);
            } else {
                text += "&" + name + ";";
            }
            // The loop's ++i then resumes just past the semicolon.
            i = semi;
        }
        static const std::pair<std::string, std::string> kSame[] = {
            {"\xE2\x88\x92", "-"},
            {"\xE2\x8B\x85", "*"},
            {"\xE2\x81\xA1", ""},
            {"\xE2\x81\xA2", ""},
            {"\xE2\x81\xA3", ""},
            {"\xE2\x81\xA4", ""},
            {"\xC2\xA0", ""},
            {" ", ""},
            {"\n", ""},
            {"\t", ""},
        };
        // A letter of the mathematical alphanumeric block is its letter: the look is not the meaning.
        std::string folded;
        for (std::size_t i = 0; i < text.size();) {
            char32_t code = 0;
            const std::size_t length = utf8_decode(text, i, code);
            // A byte for which utf8_decode reports no length is copied on its own, so the scan
            // always moves forward.
            if (length == 0) {
                folded += text[i++];
                continue;
            }
            const auto look = cml_math_alphanumeric(code);
            if (look)
                utf8_append(folded, look->base);
            else if (code == 0x210E)  // the italic h, which the block leaves to the Letterlike Symbols
                folded += 'h';
            else
                folded.append(text, i, length);
            i += length;
        }
        text = std::move(folded);
        // The pairs are applied in table order; each search resumes after the inserted text, so a
        // replacement is never rescanned, and an empty replacement is searched again at the same
        // place.
        for (const auto& [from, to] : kSame) {
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        }
        out += text;
    };
    // A '<' with no later '>' ends the scan and drops the rest; text after the last tag is still
    // added.
    while (pos < mathml.size()) {
        const std::size_t open = mathml.find('<', pos);
        if (open == std::string::npos) {
            if (!in_annotation) add_text(mathml.substr(pos));
            break;
        }
        if (!in_annotation) add_text(mathml.substr(pos, open - pos));
        const std::size_t close = mathml.find('>', open);
        if (close == std::string::npos) break;
        std::string tag = mathml.substr(open + 1, close - open - 1);
        pos = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        // "<mfrac/>" marks the element self-closed, and "</mfrac>" marks it closing.
        const bool empty = !tag.empty() && tag.back() == '/';
        if (closing) tag.erase(0, 1);
        // The name ends at a space, slash, tab or newline, and a namespace prefix is dropped, so
        // "<m:mfrac>" counts as mfrac.
        std::string name = tag.substr(0, tag.find_first_of(" /\t\n"));
        if (const std::size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
        // This prefix test matches annotation and annotation-xml alike; an opening tag hides the
        // following text, and a closing or self-closed one shows it again.
        if (name.rfind("annotation", 0) == 0) {
            in_annotation = !closing && !empty;
            continue;
        }
        if (name == "mfenced") {
            // Only a double-quoted value is found: for open="[" close="]" it gives "[" and "]",
            // and otherwise the parentheses are used.
            const auto attribute = [&](const std::string& key, const char* fallback) {
                const std::size_t at = tag.find(key + "=\"");
                if (at == std::string::npos) return std::string(fallback);
                const std::size_t start = at + key.size() + 2;
                return tag.substr(start, tag.find('"', start) - start);
            };
            if (!closing) {
                // The fence strings go through add_text, so they are decoded and folded like token
                // text.
                add_text(attribute("open", "("));
                fenced_close.push_back(attribute("close", ")"));
                if (empty) {
                    add_text(fenced_close.back());
                    fenced_close.pop_back();
                }
            } else if (!fenced_close.empty()) {
                add_text(fenced_close.back());
                fenced_close.pop_back();
            }
            continue;
        }
        const auto found = kStructural.find(name);
        // Rows, styles, spaces, tokens and, without structure, every element add nothing
        // themselves; only their text counts.
        if (found == kStructural.end() || !structure) continue;
        if (closing) {
            out += "}";
        } else {
            // "<mfrac><mi>a</mi><mi>b</mi></mfrac>" gives "frac{ab}", and munder gives "sub{" just
            // as msub does.
            out += found->second + "{";
            if (empty) out += "}";
        }
    }
    return out;
}

}  // namespace

std::string ml_mathml_meaning(const std::string& mathml) { return Meaning(mathml, true); }

std::string ml_mathml_leaf_characters(const std::string& mathml) { return Meaning(mathml, false); }
