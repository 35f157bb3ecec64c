#include "layout/elements/chars/elem_char.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/chars/char_painting.h"
#include "platform/system/system.h"

constinit const celem_char celem_char::instance;

namespace {

// Attribute masks of the character items.
constexpr std::uint32_t k_char_mask = CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_CLASS | CEQ_HAS_FONT | CEQ_HAS_POINTSIZE |
                                      CEQ_HAS_FACE | CEQ_HAS_COLOR | CEQ_HAS_EXTRA;
constexpr std::uint32_t k_symbol_mask =
    CEQ_HAS_SIZE | CEQ_HAS_CLASS | CEQ_HAS_FONT | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR;
constexpr std::uint32_t k_accent_mask = CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR;
// What two characters must share to be written as one item.
constexpr std::uint32_t k_join_mask = 0x1087E;
// The face bits an item writes.
constexpr std::int32_t k_written_face_bits = 0x1F;

// Lead bytes of a double-byte code inside a "\C" item are 1-4.
constexpr unsigned k_double_byte_lead_limit = 5;
constexpr int k_byte_limit = 256;
constexpr int k_c1_first = 128;
constexpr int k_code_limit = 0x10000;
constexpr std::int32_t k_question_mark = '?';

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int accent_count(const ceq* n) {
    const cinfo_char* c = ceq_char_record(n);
    int count = 0;
    for (const ceq* a = c != nullptr ? c->accents : nullptr; a != nullptr; a = a->next_accent) ++count;
    return count;
}

// A typed character written as a number in a "\u" item: codes 128-255, and the typed plus and equals
// signs, which a "\C" item would read back as the symbols \plus and \equal.
bool numbered(const ceq* n) {
    if (n->subkind != celem_char_typed) return false;
    return (n->code >= k_c1_first && n->code < k_byte_limit) || n->code == '+' || n->code == '=';
}

// The style the typing rules give a class-0 code.
std::int32_t typed_style(int code) {
    const ceqn_program_values& p = ceqn_program();
    if (is_digit(code) && p.auto_style_number != 0) return ceqn_style_number;
    if (code == '<' || code == '>') return ceqn_style_relation;
    if (ceqn_is_sign_code(code)) return ceqn_style_sign;
    if (is_letter(code) && p.auto_style_variable != 0) return ceqn_style_variable;
    return ceqn_style_default;
}

// The longest built-in function name the text starts with at pos; a name beginning with an
// upper-case letter does not match inside a word that goes on in lower case.
bool match_function(const char* text, std::uint32_t length, std::uint32_t pos, int& index, std::uint32_t& matched) {
    matched = 0;
    for (int i = 0; i < ceqn_function_count; ++i) {
        const mystring& name = ceqn_function_at(i)->name;
        const std::uint32_t n = name.length();
        if (n == 0 || n > length - pos || n <= matched || name.data()[0] != text[pos]) continue;
        if (std::memcmp(text + pos, name.data(), n) != 0) continue;
        const char after = pos + n < length ? text[pos + n] : '\0';
        if (name.data()[0] >= 'A' && name.data()[0] <= 'Z' && after >= 'a' && after <= 'z') continue;
        index = i;
        matched = n;
    }
    return matched > 0;
}

// The run being read: freed as a whole when the item turns out malformed.
class run_builder {
public:
    run_builder() = default;
    run_builder(const run_builder&) = delete;
    run_builder& operator=(const run_builder&) = delete;
    ~run_builder() {
        for (ceq* n = head_; n != nullptr;) {
            ceq* next = n->next;
            ceq_free_tree(n);
            n = next;
        }
    }
    void add(ceq* n) {
        if (tail_ == nullptr) {
            head_ = n;
        } else {
            tail_->next = n;
            n->previous = tail_;
        }
        tail_ = n;
    }
    ceq* release() {
        ceq* h = head_;
        head_ = tail_ = nullptr;
        return h;
    }

private:
    ceq* head_ = nullptr;
    ceq* tail_ = nullptr;
};

void malformed_unless(bool ok) {
    if (!ok) throw fail_malformed_qvf;
}

// A code 128-159 that the Windows-1252 code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D):
// a "\u" item writes a character by its Unicode value, and these have none, so no item could write
// such a character back. The reader refuses it rather than keep what it cannot save.
bool undefined_c1(std::int32_t code) {
    return code >= k_c1_first && code < k_c1_first + 32 && qv::platform::map_c1_char(code) == 0;
}

std::string hex_byte(std::int32_t code) {
    static constexpr char k_digits[] = "0123456789ABCDEF";
    return std::string("0x") + k_digits[(code >> 4) & 0xF] + k_digits[code & 0xF];
}

// A character read as a question mark because its item's number names none: told to whoever listens.
void report_replaced(const std::string& item, const char* why) {
    if (ceqn_reader_reports* reports = ceqn_installed_reader_reports())
        reports->replaced_character(item + " (" + why + ") became \"?\"");
}

[[noreturn]] void refuse_undefined(ceqn_import_mgr* reader, const char* item, std::int32_t code) {
    reader->refuse(std::string("the character ") + hex_byte(code) + " in a " + item +
                   " item names no character: the Windows-1252 code page leaves it undefined");
}

void read_typed(ceqn_import_mgr* reader, const mystring& text, const ceq_attrib& a, int level, run_builder& run) {
    const auto present = static_cast<std::uint32_t>(a.present);
    const char* bytes = text.data();
    const std::uint32_t length = text.length();
    int function_index = 0;
    std::uint32_t function_left = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        // Every function name begins with a letter.
        if (function_left == 0 && present == 0 && is_letter(static_cast<unsigned char>(bytes[i]))) {
            std::uint32_t matched = 0;
            if (match_function(bytes, length, i, function_index, matched)) function_left = matched;
        }
        const bool in_function = function_left > 0;
        if (function_left > 0) --function_left;
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::int32_t char_class = celem_char_typed;
        std::int32_t code = b;
        if (b < k_double_byte_lead_limit) {
            // A lead byte needs its trail byte inside the same argument, and is 1-4: a NUL would
            // make a code below 256 that no item could write back.
            malformed_unless(b != 0 && i + 1 < length);
            code = (b << 8) | static_cast<unsigned char>(bytes[++i]);
        } else if (undefined_c1(b)) {
            refuse_undefined(reader, "\\C", b);
        } else if (b == '+') {
            char_class = celem_char_symbol;
            code = ceqn_symbol_plus;
        } else if (b == '=') {
            char_class = celem_char_symbol;
            code = ceqn_symbol_equal;
        }
        ceq* n = celem_char::new_node(char_class, code);
        run.add(n);
        if (char_class == celem_char_symbol) {
            n->style = ceqn_style_relation;
        } else if (in_function && ceqn_program().auto_style_function != 0) {
            n->style = ceqn_style_function;
        } else {
            n->style = typed_style(code);
        }
        if (in_function) ceq_char_record(n)->function = function_index;
        reader->apply_attributes(n, a, level);
    }
}

}  // namespace

ceq* celem_char::new_node(std::int32_t char_class, std::int32_t code) {
    std::unique_ptr<ceq> n(ceq_new(ceq_kind_char, char_class, code));
    n->info = new cinfo_char;
    return n.release();
}

bool celem_char::is_reserved_char(int code) { return ceqn_export_mgr::is_reserved(code); }

// The Greek letters of the symbol table are the model's: automatic styling asks the same question.
bool celem_char::is_upper_greek_symbol(int index) { return ceqn_is_upper_greek_symbol(index); }

bool celem_char::is_lower_greek_symbol(int index) { return ceqn_is_lower_greek_symbol(index); }

ceq* celem_char::write(ceqn*, mystring*, ceq* node) const { return node != nullptr ? node->next : nullptr; }

ceq* celem_char::write_run(ceqn* eqn, mystring* out, ceq* node, ceq* stop) const {
    return write_characters(eqn, out, node, stop);
}

namespace {

void append_byte(mystring* out, int byte) {
    const auto c = static_cast<char>(byte);
    ceqn_export_mgr::append_escaped(out, &c, 1);
}

bool same_look(const ceq* a, const ceq* b) {
    if ((a->flags & k_join_mask) != (b->flags & k_join_mask)) return false;
    // A "\u" item says no style unless one was set, and its codes all read back as signs: runs that differ only
    // in a style it does not write are one run, or they would read back joined and write differently.
    const bool style_unwritten = numbered(a) && numbered(b) && ((a->flags | b->flags) & CEQ_HAS_STYLE) == 0;
    if (a->style != b->style && !style_unwritten) return false;
    if (!a->nudge.equals(b->nudge) || a->color != b->color) return false;
    // The rest is compared only where the item writes it: the layout fills the cell's font, face and
    // size of every character from its style, and two characters that differ only there read back
    // alike, so splitting them would write a different text the second time.
    const std::uint32_t written = a->flags;  // the join mask made both characters' flags equal
    if ((written & CEQ_HAS_SIZE) != 0 && a->size_index() != b->size_index()) return false;
    if ((written & CEQ_HAS_CLASS) != 0 && a->spacing_class != b->spacing_class) return false;
    if ((written & CEQ_HAS_FONT) != 0 && !mystring_equal(a->cell.name, b->cell.name)) return false;
    if ((written & CEQ_HAS_FACE) != 0 && (a->cell.face & k_written_face_bits) != (b->cell.face & k_written_face_bits))
        return false;
    return (written & CEQ_HAS_POINTSIZE) == 0 || a->cell.size == b->cell.size;
}

}  // namespace

ceq* celem_char::write_characters(ceqn* eqn, mystring* out, ceq* node, ceq* stop) {
    if (node == nullptr || out == nullptr) return nullptr;
    // The run: node and the alike siblings after it, up to stop; last is its last node.
    ceq* last = node;
    // A character with accents is a run of its own: the accents written around a run would stand over every
    // character of it for any other reader of the text (the converters put one hat over "xy").
    if (node != stop && accent_count(node) == 0) {
        for (ceq* n = node->next; n != nullptr; n = n->next) {
            // Codes 128-255 always go in "\u" items: read from a "\C" item they would take another
            // style than from "\u", and the text would change between one write and the next.
            if (n->kind != ceq_kind_char || n->subkind != node->subkind || numbered(n) != numbered(node)) break;
            if (accent_count(n) > 0 || !same_look(node, n)) break;
            last = n;
            if (n == stop) break;
        }
    }
    ceq* after = last->next;
    const bool stopped = stop != nullptr && last == stop;

    // Accents, the last attached outermost. Every accent is written, however many there are.
    std::vector<ceq*> accents;
    if (const cinfo_char* record = ceq_char_record(node)) {
        for (ceq* a = record->accents; a != nullptr; a = a->next_accent) accents.push_back(a);
    }
    for (auto it = accents.rbegin(); it != accents.rend(); ++it) {
        ceq* a = *it;
        const auto* info = dynamic_cast<const cinfo_accent*>(a->info);
        out->append("\\A");
        ceqn_export_mgr::write_attributes(eqn, out, a, k_accent_mask);
        out->append('(');
        out->append_int(a->subkind);
        out->append(',');
        out->append_int(info != nullptr ? info->accent : 0);
        out->append("){");
    }

    const std::int32_t cls = node->subkind;
    if (cls == celem_char_symbol) {
        out->append("\\S");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_symbol_mask);
    } else if (cls == celem_char_typed) {
        out->append(numbered(node) ? "\\u" : "\\C");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_char_mask);
    } else {
        out->append("\\W");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_char_mask);
    }
    out->append('(');
    bool first = true;
    for (const ceq* n = node; n != after; n = n->next) {
        const int code = n->code;
        if (cls == celem_char_symbol || numbered(node)) {
            if (!first) out->append(',');
            out->append_int(cls == celem_char_symbol ? code : qv::platform::map_c1_char(code));
        } else if (cls == celem_char_single_byte) {
            append_byte(out, code & 0xFF);
        } else if (cls == celem_char_typed && code < k_byte_limit) {
            append_byte(out, code);
        } else {
            // Double-byte: high then low byte, each escaped when it is a reserved character.
            append_byte(out, (code >> 8) & 0xFF);
            append_byte(out, code & 0xFF);
        }
        first = false;
    }
    out->append(')');
    for (std::size_t i = 0; i < accents.size(); ++i) out->append('}');
    return stopped ? nullptr : after;
}

ceq* celem_char::read_char(ceqn_import_mgr* reader, int char_class, int level) const {
    if (reader == nullptr) return nullptr;
    try {
        reader->skip_blanks();
        ceq_attrib a;
        if (reader->peek() == '[') {
            reader->read_attributes(a, char_class == celem_char_symbol ? k_symbol_mask : k_char_mask);
        }
        run_builder run;
        // Each argument becomes its characters as soon as it is read: a long item holds no more
        // than one argument's text besides its nodes.
        reader->read_arguments_each('(', ')', [&](const mystring& text, std::uint32_t) {
            switch (char_class) {
                case celem_char_typed:
                    read_typed(reader, text, a, level, run);
                    break;
                case celem_char_numbered: {
                    if (ceqn_import_mgr::is_blank(text)) break;
                    const std::int32_t value = ceqn_import_mgr::parse_int(text);
                    malformed_unless(value >= 0 && value < k_code_limit);
                    std::int32_t code = qv::platform::unmap_c1_char(value);
                    if (undefined_c1(code)) refuse_undefined(reader, "\\u", code);
                    // A typed code of 256 or more is a double-byte code with a lead byte 1-4, and
                    // codes below 5 are such lead bytes; any other value names no character a
                    // typed-character item can hold.
                    const bool lead_byte = code < static_cast<int>(k_double_byte_lead_limit);
                    if (lead_byte ||
                        (code >= k_byte_limit && (code >> 8) >= static_cast<int>(k_double_byte_lead_limit))) {
                        code = k_question_mark;
                        report_replaced("\\u(" + std::to_string(value) + ")",
                                        value == 0 ? "a character the program that wrote it could not write"
                                                   : "no character has this number");
                    }
                    ceq* n = new_node(celem_char_typed, code);
                    run.add(n);
                    // Only codes 128-255 are written back as numbers; any other code goes in a "\C"
                    // item and so takes the style reading that item would give it.
                    n->style = numbered(n) && code >= k_c1_first ? ceqn_style_sign : typed_style(code);
                    reader->apply_attributes(n, a, level);
                    break;
                }
                case celem_char_double_byte: {
                    // Whole pairs only: a lone last byte would be read from beyond the argument.
                    malformed_unless(text.length() % 2 == 0);
                    for (std::uint32_t k = 0; k + 1 < text.length(); k += 2) {
                        const auto high = static_cast<unsigned char>(text.data()[k]);
                        const auto low = static_cast<unsigned char>(text.data()[k + 1]);
                        ceq* n = new_node(celem_char_double_byte, (high << 8) | low);
                        run.add(n);
                        const ceqn_program_values& p = ceqn_program();
                        if (is_digit(low) && p.auto_style_number != 0) {
                            n->style = ceqn_style_number;
                        } else if (is_letter(low) && p.auto_style_variable != 0) {
                            n->style = ceqn_style_variable;
                        } else {
                            n->style = ceqn_style_sign;
                        }
                        reader->apply_attributes(n, a, level);
                    }
                    break;
                }
                case celem_char_symbol: {
                    if (ceqn_import_mgr::is_blank(text)) break;
                    const std::int32_t index = ceqn_import_mgr::parse_int(text);
                    malformed_unless(index >= 0);
                    if (index >= ceqn_symbol_count)
                        report_replaced("\\S(" + std::to_string(index) + ")", "no symbol has this number");
                    ceq* n = index < ceqn_symbol_count ? new_node(celem_char_symbol, index)
                                                       : new_node(celem_char_typed, k_question_mark);
                    run.add(n);
                    n->style = index < ceqn_symbol_count ? ceqn_symbol_style(index) : ceqn_style_default;
                    reader->apply_attributes(n, a, level);
                    break;
                }
                default:
                    break;  // single-byte items are read and dropped
            }
        });
        return run.release();
    } catch (std::uint32_t code) {
        throw code == fail_unexpected_token ? fail_malformed_qvf : code;
    }
}

void celem_char::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    paint_char(dc, painter, node);
}

void celem_char::visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const {
    const cinfo_char* record = ceq_char_record(node);
    for (ceq* a = record != nullptr ? record->accents : nullptr; a != nullptr; a = a->next_accent)
        visit(a, ceq_extra_role::painted_by_owner);
}
