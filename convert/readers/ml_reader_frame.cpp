#include "convert/readers/ml_reader_frame.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_version_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_base.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_information.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include "core/base/utf8.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kVersionUnsupported = 7;
constexpr int kPlatformWindows = 0;
// The base size and colour of the target's settings.
constexpr int kBaseSizeId = 0;
constexpr int kBaseColorId = 0;

constexpr char kDelete = 127;

// The locales the locale-font table knows, by the language and territory a POSIX locale name begins with.
struct WindowsLocale {
    const char* posix;
    const char* windows;
};
constexpr WindowsLocale kWindowsLocales[] = {
    {"ja_JP", "Japanese_Japan.932"},
    {"ko_KR", "Korean_Korea.949"},
};

// The built-in settings of the target a reader on this thread last set up for, and the style slots they give:
// readers set up for one formula after another copy them rather than build them again.
struct BuiltinSettings {
    bool valid = false;
    int platform = 0;
    int version = 0;
    CMlPreference preference;
    std::array<CMlAttribute, CMlReaderFrame::kStyleSlotCount> style_slots;
};

BuiltinSettings& LastBuiltinSettings() {
    thread_local BuiltinSettings last;
    return last;
}

// The settings block a reader on this thread last wrote, with what it was written from: readers of one formula
// after another mostly write the same block, which is compared rather than written again.
struct WrittenSetting {
    bool valid = false;
    bool sixteen_bit = false;
    bool styles_and_sizes = false;
    CMlPreference preference;
    std::string text;
};

const std::string& SettingText(const CMlPreference& preference, bool sixteen_bit, bool styles_and_sizes) {
    thread_local WrittenSetting last;
    if (last.valid && last.sixteen_bit == sixteen_bit && last.styles_and_sizes == styles_and_sizes &&
        last.preference == preference)
        return last.text;
    last.valid = false;
    last.text = preference.WriteSetting(sixteen_bit, styles_and_sizes);
    last.preference = preference;
    last.sixteen_bit = sixteen_bit;
    last.styles_and_sizes = styles_and_sizes;
    last.valid = true;
    return last.text;
}

// The line and column (from 1, the column in characters) of a byte of the text, as a person finds the place.
std::string LineAndColumn(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    const std::size_t column =
        1 + static_cast<std::size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(line_start),
                                                   text.begin() + static_cast<std::ptrdiff_t>(at),
                                                   [](char byte) { return !utf8_is_continuation(byte); }));
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Spoken text is text: a NUL byte, another control character than a tab or a line end, or bytes that are no
// UTF-8 make a picture or another binary file under a spoken-text name, which reading would turn into an
// equation of its bytes. The first such byte is named with its place; an empty string when the text is text.
std::string WhyNoTextAt(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte == 0) return "a NUL byte at " + LineAndColumn(text, at);
            if ((byte < ' ' && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", byte);
                return "the control character " + std::string(code) + " at " + LineAndColumn(text, at);
            }
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8_decode(text, at, code);
        if (length == 0) {
            char shown[8];
            std::snprintf(shown, sizeof shown, "0x%02X", byte);
            return "the byte " + std::string(shown) + ", which is no UTF-8, at " + LineAndColumn(text, at);
        }
        at += length;
    }
    return {};
}

bool IsLetterText(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A row of characters that the equation styles as it styles typed letters: letters without a formatting of their
// own, which the editor would set as a function wherever a function's name begins. Null for any other node.
const CMlCharacter* PlainLetters(const CMlBase* node) {
    const CMlCharacter* character = node->AsCharacter();
    return character != nullptr && !character->attribute.present && character->char_class != 1 &&
                   !character->text_run && IsLetterText(character->text)
               ? character
               : nullptr;
}

// The room a walk over one tree reuses from one run of letters to the next.
struct LetterRun {
    std::string text;
    std::vector<std::size_t> starts;  // where each character of the run begins in text, and its end
};

// A function's name among letters read is a function only as a whole word: where the letters end after it, or
// where it is a character of its own (a reader read "sin" as the word it is). Inside a longer word ("sinewave",
// "cost") its letters are set as variables, explicitly, so that the editor's styling of typed letters, which
// makes "sinx" typed sin x, does not split the word once the equation is taken in.
void KeepWordsWhole(CMlBase* node, LetterRun& run) {
    CMlTemplate* parent = node->AsTemplate();
    if (parent == nullptr) return;
    const std::size_t count = parent->GetChildCount();
    for (std::size_t i = 0; i < count;) {
        const CMlCharacter* first_letters = PlainLetters(parent->GetChild(i));
        if (first_letters == nullptr) {
            KeepWordsWhole(parent->GetChild(i), run);
            ++i;
            continue;
        }
        // The run of plain letters from i.
        run.text.clear();
        run.starts.clear();
        std::size_t end = i;
        for (const CMlCharacter* letters = first_letters; letters != nullptr;
             letters = ++end < count ? PlainLetters(parent->GetChild(end)) : nullptr) {
            run.starts.push_back(run.text.size());
            run.text += letters->text;
        }
        run.starts.push_back(run.text.size());
        const std::string& text = run.text;
        const std::vector<std::size_t>& starts = run.starts;
        const auto character_at = [&](std::size_t at) {
            return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        };
        const auto set_as_variable = [&](std::size_t c) {
            CMlAttribute& attribute = parent->GetChild(i + c)->attribute;
            attribute = CMlAttribute();
            attribute.present = true;
            attribute.style = kSlotVariable;
        };
        // From a name inside a longer word to the next name that stands whole, every letter is the word's: set
        // as one run of variables, it stays one item of text.
        const auto longest_name = static_cast<std::size_t>(ceqn_function_max_length());
        bool in_word = false;
        for (std::size_t at = 0; at < text.size();) {
            int index = 0;
            int length = 0;
            // Only as many letters as the longest name are asked: a word of a million letters is read in one pass.
            const std::string_view window = std::string_view(text).substr(at, longest_name);
            if (!ceqn_match_function_name(window, index, length) || length <= 0) {
                if (in_word) set_as_variable(character_at(at));
                ++at;
                continue;
            }
            const std::size_t after = at + static_cast<std::size_t>(length);
            const std::size_t first = character_at(at);
            const bool alone = starts[first] == at && starts[first + 1] == after;
            in_word = after < text.size() && !alone;
            if (in_word)
                for (std::size_t c = first; c <= character_at(after - 1); ++c) set_as_variable(c);
            at = after;
        }
        i = end;
    }
}

}  // namespace

std::string cml_why_no_text(std::string_view text) { return WhyNoTextAt(text); }

void skip_blank_chars(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) <= ' ' || text[pos] == kDelete)) ++pos;
}

std::string cml_user_locale_name() {
    // As the C library picks the character-type category for an empty locale name.
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name.empty()) return "C";
    for (const WindowsLocale& locale : kWindowsLocales) {
        const std::string_view posix = locale.posix;
        if (name.compare(0, posix.size(), posix) == 0 &&
            (name.size() == posix.size() || name[posix.size()] == '.' || name[posix.size()] == '@'))
            return locale.windows;
    }
    return name;
}

CMlReaderFrame::CMlReaderFrame(const cml_import_settings_t& settings, std::string class_name, int empty_code)
    : settings_(settings), class_name_(std::move(class_name)), empty_code_(empty_code) {}

namespace {

// The settings object of the last reader that ended on this thread, for the next one: the built-in settings are
// copied over it once per formula, and copied over one of the same shape, its lists and names keep their room
// instead of being made afresh.
std::unique_ptr<CMlPreference>& SparePreference() {
    thread_local std::unique_ptr<CMlPreference> spare;
    return spare;
}

}  // namespace

CMlReaderFrame::~CMlReaderFrame() {
    if (preference_ && !SparePreference()) SparePreference() = std::move(preference_);
}

bool CMlReaderFrame::SetUp(const char* entry) {
    // The installed settings go before the objects they point at.
    scope_.reset();
    information_ = std::make_unique<CMlInformation>();
    if (!preference_)
        preference_ = SparePreference() ? std::move(SparePreference()) : std::make_unique<CMlPreference>();
    root_ = std::make_unique<CMlTopEquation>();
    if (!information_->SetVersionNumber(settings_.platform, settings_.version)) {
        *preference_ = CMlPreference();
        cml_report_error(kVersionUnsupported, Context(entry));
        return false;
    }
    const std::string locale = cml_user_locale_name();
    default_font_ =
        settings_.platform == kPlatformWindows ? cml_locale_windows_font(locale) : cml_locale_mac_font(locale);
    BuiltinSettings& last = LastBuiltinSettings();
    if (last.valid && last.platform == settings_.platform && last.version == settings_.version) {
        *preference_ = last.preference;
        style_slots_ = last.style_slots;
    } else {
        *preference_ = CMlPreference();
        preference_->SetBuiltinDefaults(settings_.platform, settings_.version);
        double size = 0;
        std::string unit;
        // A missing size has reported itself.
        if (!preference_->GetFontSize(kBaseSizeId, size, unit)) return false;
        FillStyleSlots(size, unit, preference_->GetColor(kBaseColorId, settings_.platform != kPlatformWindows));
        last.valid = false;
        last.preference = *preference_;
        last.style_slots = style_slots_;
        last.platform = settings_.platform;
        last.version = settings_.version;
        last.valid = true;
    }
    scope_.emplace(*preference_, information_->GetVersionCode(), kMarkingColor);
    return true;
}

void CMlReaderFrame::FillStyleSlots(double size, const std::string& unit, int color) {
    for (int id = 0; id < kStyleSlotCount; ++id) {
        CMlAttribute& slot = style_slots_[static_cast<std::size_t>(id)];
        CMlPreference::Style style;
        if (!preference_->GetStyle(id, style)) {
            slot.present = false;
            continue;
        }
        slot.present = true;
        slot.nudge_x = 0;
        slot.nudge_y = 0;
        slot.color = color;
        slot.color_index = 0;
        slot.size_unit = unit;
        slot.size = size;
        // The row's bits as the QVF-text parser reads them, so that a bold italic row stays bold and italic.
        slot.face = CMlPreference::FaceOfStyleRow(style.face);
        slot.font_name = style.font_name;
        slot.font_number = CMlAttribute::kUnset;
        slot.style = CMlAttribute::kUnset;
    }
}

CMlAttribute CMlReaderFrame::TextWordAttribute(const CMlAttribute& element) const {
    CMlAttribute out = GetStyleSlot(kSlotVariable);
    out.face = element.present && element.face > 0 ? element.face & ~CMlAttribute::kFaceItalic : 0;
    if (out.face == 0) out.face = CMlAttribute::kFacePlain;
    out.size = CMlAttribute::kUnsetSize;
    if (!out.font_name.empty()) out.font_number = preference_->AddNewFont(out.font_name, true);
    out.present = true;
    return out;
}

void CMlReaderFrame::AddSymbol(int id, int code, const CMlAttribute& attribute, CMlTemplate* parent) const {
    auto node = std::make_unique<CMlSymbol>(id, code);
    node->attribute = attribute;
    CMlAttribute& a = node->attribute;
    if (a.present) {
        int slot = kSlotDefault;
        if (cml_is_upper_greek(id) || cml_is_lower_greek(id)) {
            if (a.face != CMlAttribute::kUnset) a.face &= ~CMlAttribute::kFaceItalic;
            slot = cml_is_upper_greek(id) ? kSlotUpperGreek : kSlotLowerGreek;
        }
        if (a.AllowsSymbol(GetStyleSlot(slot))) a.present = false;
    }
    parent->AddChild(std::move(node));
}

CMlAttribute CMlReaderFrame::AlphanumericAttribute(const cml_alphanumeric& look, const CMlAttribute& element,
                                                   bool with_alphabet) {
    CMlAttribute a = element;
    a.present = true;
    if (look.bold || look.italic) {
        a.face = (look.bold ? CMlAttribute::kFaceBold : 0) | (look.italic ? CMlAttribute::kFaceItalic : 0);
    } else if (look.alphabet != cml_alphabet::none && !with_alphabet) {
        // Upright in its alphabet, which the reader cannot give it.
        a.face = CMlAttribute::kFacePlain;
    }
    if (!with_alphabet) return a;
    switch (look.alphabet) {
        case cml_alphabet::double_struck:
            a.style = CMlAttribute::kStyleDoubleStruck;
            break;
        case cml_alphabet::script:
            a.style = CMlAttribute::kStyleScript;
            break;
        case cml_alphabet::fraktur:
            a.style = CMlAttribute::kStyleFraktur;
            break;
        case cml_alphabet::sans_serif:
            a.style = CMlAttribute::kStyleSansSerif;
            break;
        case cml_alphabet::monospace:
            a.style = CMlAttribute::kStyleMonospace;
            break;
        case cml_alphabet::none:
            break;
    }
    return a;
}

void CMlReaderFrame::ApplyFontStyle(CMlAttribute& out, std::string_view text, const CMlAttribute& element,
                                    bool font_name_faces) const {
    int reference = kSlotDefault;
    if (element.present && element.style >= CMlAttribute::kStyleDoubleStruck &&
        element.style <= CMlAttribute::kStyleMonospace) {
        reference = kSlotVariable;
        out = GetStyleSlot(reference);
        out.font_number = CMlAttribute::kUnset;
        out.face = CMlAttribute::kFacePlain;
        out.style = element.style;
    } else {
        const char first = text.empty() ? '\0' : text[0];
        const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        reference = letter ? kSlotVariable : first >= '0' && first <= '9' ? kSlotNumber : kSlotDefault;
        out = GetStyleSlot(reference);
    }
    if (element.present && element.face != CMlAttribute::kUnset && element.face != out.face) out.face = element.face;
    struct face_word {
        const char* word;
        int face;
    };
    static constexpr face_word kFaceWords[] = {{" Bold Italic", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic},
                                               {" Italic", CMlAttribute::kFaceItalic},
                                               {" Bold", CMlAttribute::kFaceBold}};
    for (const face_word& face : kFaceWords) {
        if (!font_name_faces) break;
        const std::size_t length = std::strlen(face.word);
        if (out.font_name.size() <= length ||
            out.font_name.compare(out.font_name.size() - length, length, face.word) != 0)
            continue;
        if (out.face > 0 && (out.face & face.face) == face.face) {
            out.face &= ~face.face;
            if (out.face == 0) out.face = CMlAttribute::kFacePlain;
        } else {
            out.font_name.resize(out.font_name.size() - length);
        }
        break;
    }
    out.present = true;
    if (out.IsEquivalent(GetStyleSlot(reference)) && out.nudge_x == 0 && out.nudge_y == 0) out.present = false;
}

bool CMlReaderFrame::OutputQvf(std::string& out) {
    // A tree without nodes is no equation: its content block would be empty.
    std::string content;
    if (root_ && root_->GetChildCount() != 0) {
        LetterRun run;
        KeepWordsWhole(root_.get(), run);
        content = root_->GenerateQvf(settings_);
    }
    if (content.empty()) {
        if (empty_code_ != 0) cml_report_error(empty_code_, Context("OutputQvf"));
        return false;
    }
    const std::string information = information_->WriteInformation();
    const std::string& setting = SettingText(*preference_, settings_.platform != kPlatformWindows, styles_and_sizes_);
    out.clear();
    out.reserve(information.size() + setting.size() + content.size());
    out += information;
    out += setting;
    out += content;
    return true;
}
