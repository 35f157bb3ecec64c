#pragma once
// The Plain TeX reader's inside: the lexer, the semantic value the generated parser carries, the
// group environments and the builder whose steps the grammar's actions call. One reader object
// holds all the state of one read, so reads do not share anything.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/model/ceq.h"
#include "layout/plaintex/plain_tex.h"

// The value of a token or a grammar symbol: a node of a sibling chain (a nonterminal's result), a
// number (a character, a symbol index, a token's count, a fence's token) and, for the tokens that
// carry bytes, the index of those bytes in the reader's text pool.
struct plain_tex_value {
    ceq* node;
    std::int32_t number;
    std::int32_t text;
};

// The font in force inside a group.
struct plain_tex_environment {
    std::string face;
    float size = 0.0f;
    std::int32_t style_bits = 0;  // bit 0 bold, bit 1 italic
    // Whether "\rm", "\bf" or "\it" gave the face: "\rm" sets letters upright, which their style would not.
    bool face_given = false;
    // The style of the letters of another alphabet ("\cal": script), 0 for none.
    std::int32_t alphabet = 0;
};

class plain_tex_reader {
public:
    // The longest run, plain word or face name one token carries.
    static constexpr std::size_t k_max_token_bytes = 127;
    // The deepest the parser's stacks grow; a deeper text is refused.
    static constexpr int k_max_depth = 200;
    static constexpr std::int32_t k_max_point_size = 1000;
    // What the lexer answers for text that makes no token (a dropped keyword, a font definition).
    static constexpr int k_no_token = -1000;
    // The most characters, symbols and spaces one equation read may make, as the other readers allow.
    static constexpr std::size_t k_max_characters = 1048576;

    explicit plain_tex_reader(std::string_view text);
    ~plain_tex_reader();
    plain_tex_reader(const plain_tex_reader&) = delete;
    plain_tex_reader& operator=(const plain_tex_reader&) = delete;

    plain_tex_read_result run();

    // --- The lexer (plain_tex_lexer.cpp) ---
    int lex(plain_tex_value* value);
    // The place of the token the lexer handed out last.
    plain_tex_place token_place() const { return place_of(token_start_); }
    plain_tex_place place_of(std::size_t offset) const;
    const std::string& text_at(std::int32_t index) const { return pool_[static_cast<std::size_t>(index)]; }

    // --- Reports from the parser ---
    void syntax_error(const char* message);
    void absorbed_error();
    void fail(const std::string& message);
    bool failed() const { return failed_; }

    // --- Group environments ---
    std::int32_t push_environment(bool inherit_face);
    void pop_environment_to(std::int32_t depth);
    plain_tex_environment& environment();
    void set_root(ceq* root);

    // --- Builder steps (plain_tex_builder.cpp); each answers the node value of its rule ---
    ceq* boxed(ceq* v);
    void apply_environment(ceq* v);
    void mark_function_runs(ceq* box);
    ceq* character_from_byte(int byte);
    ceq* characters_from_text(std::int32_t text, bool wide);
    ceq* wide_character(std::int32_t code);
    ceq* function_name(std::int32_t index);
    ceq* plain_word(std::int32_t text);
    ceq* operator_word(ceq* group);
    ceq* symbol(std::int32_t index);
    ceq* strut();
    ceq* space(std::int32_t code, int count);
    ceq* align_mark();
    ceq* fill();
    ceq* long_arrow(std::int32_t token);
    ceq* large_op(std::int32_t token, std::int32_t count);
    ceq* delimiter(std::int32_t token);
    ceq* sized(ceq* character, std::int32_t spacing_class);
    ceq* atom(std::int32_t spacing_class, ceq* argument);

    ceq* line_item(ceq* line, ceq* item);
    ceq* first_line(ceq* line);
    ceq* breaks_then_line(ceq* breaks, ceq* line);
    ceq* lines_breaks_line(ceq* lines, ceq* breaks, ceq* line);
    ceq* line_breaks(ceq* breaks);
    ceq* long_arrow_alone(ceq* arrow);

    ceq* group_prefix(std::int32_t token, ceq* group);
    void font_switch(std::int32_t text);
    void font_size(std::int32_t size);
    void font_style(std::int32_t token);

    ceq* prefix_accent(std::int32_t token);
    ceq* postfix_accent(std::int32_t primes);
    ceq* accent_after(ceq* base, ceq* accent);
    ceq* accent_before(ceq* accent, ceq* base);
    ceq* infix(std::int32_t token);

    ceq* limited_op(ceq* op, std::int32_t limits, ceq* sub, ceq* super);
    ceq* scripts(ceq* base, std::int32_t limits, ceq* sub, ceq* super);
    ceq* baseless_scripts(ceq* sub, ceq* super);
    ceq* operator_name(ceq* group, bool with_limits, ceq* sub, ceq* super);
    ceq* mathop(ceq* operand, std::int32_t limits, ceq* sub, ceq* super);
    ceq* arrow_text(ceq* arrow, ceq* under, ceq* over);
    ceq* division(bool right, ceq* a, ceq* b);
    ceq* horizontal_brace(bool over, ceq* a, ceq* b);
    ceq* wide_accent(std::int32_t token, ceq* a);

    ceq* fence(std::int32_t open, ceq* left, ceq* a, std::int32_t close, ceq* right);
    ceq* cases(ceq* group);
    ceq* binomial(ceq* a, ceq* b);
    ceq* radical(bool closed, ceq* index, ceq* a);
    ceq* fraction(std::int32_t token, ceq* a, ceq* b);
    ceq* decoration(std::int32_t token, ceq* a);
    ceq* buildrel(ceq* over, ceq* relation);
    ceq* alphabet(std::int32_t token, ceq* argument);
    ceq* vphantom(ceq* a);
    ceq* pmatrix(ceq* group);
    ceq* bordermatrix(ceq* group);
    ceq* fraction_with_delimiters(bool with_bar, ceq* a, ceq* left, ceq* right, ceq* b);

    ceq* restructure_line(ceq* chain);

    // Frees a value's whole chain (values the parser discards).
    static void free_chain(ceq* v);

private:
    // The lexer's steps.
    int next_token(plain_tex_value* value);
    void skip_blanks();
    int control_sequence(plain_tex_value* value);
    int keyword(int token, plain_tex_value* value);
    int run(plain_tex_value* value, bool math);
    int wide_characters(plain_tex_value* value);
    bool define_font();
    bool read_size(plain_tex_value* value);
    std::int32_t keep_text(std::string_view bytes);
    bool previous_is_single_character() const;
    bool previous_is_opening() const;
    bool previous_is_large_op() const;
    bool previous_is_fence() const;
    bool previous_is_sized_fence() const;
    int follow_buildrel(int token);

    // The builder's steps.
    ceq* make(ceq* node);
    ceq* new_box();
    ceq* template_with(std::int32_t code, std::initializer_list<ceq*> children, bool record = true);
    ceq* stretchy(std::int32_t code, std::int32_t value = 0);
    ceq* unwrap(ceq* v);
    bool takes_limits(ceq* base);
    ceq* collect_bodies(ceq* first);
    ceq* flatten(ceq* first);
    ceq* make_matrix(ceq* group);
    ceq* attach_accent(ceq* base, ceq* accent, bool before);
    ceq* boxed_pile(ceq* pile);
    bool count_characters(std::size_t count);
    static ceq* take_box_children(ceq* box);
    ceq* symbol_node_or_null(std::int32_t index);
    ceq* slot(ceq* node, bool left);
    ceq* restructure_chain(ceq* first);

    std::string text_;
    std::size_t pos_ = 0;
    std::size_t token_start_ = 0;
    bool started_ = false;
    int previous_ = 0;
    bool math_ = false;
    std::uint16_t pending_style_ = 0;
    // Brace depth, the depth of each "\buildrel" whose "\over" is still to come, and whether the next token
    // is the relation after such an "\over".
    int group_depth_ = 0;
    std::vector<int> buildrel_depths_;
    bool relation_next_ = false;
    std::deque<std::string> pool_;
    std::map<std::string, std::string> fonts_;
    std::vector<plain_tex_environment> environments_;
    std::vector<std::size_t> line_starts_;
    // Where the "\sqrt[n]" rewrite made a "]" three bytes longer, in the text read.
    std::vector<std::size_t> widened_at_;

    std::size_t characters_ = 0;
    bool too_large_ = false;
    ceq* root_ = nullptr;
    bool failed_ = false;
    bool error_reported_ = false;
    plain_tex_problem error_;
    plain_tex_problem pending_error_;
    std::vector<plain_tex_problem> absorbed_;
    std::vector<std::string> unknown_words_;
    std::unordered_set<std::string> unknown_seen_;  // the words in unknown_words_, to keep each once
};

// The generated parser's entry (plain_tex_grammar.y): 0 accepted, 1 refused, 2 out of stack.
int plain_tex_parse(plain_tex_reader& reader);

// Whether the reader takes a control word ("\over", "\alpha") for a keyword or a symbol rather than for letters.
bool plain_tex_names_a_word(std::string_view control_word);
