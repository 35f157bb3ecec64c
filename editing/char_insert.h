#pragma once
// Insertion of characters at the caret: a typed character, a symbol of the built-in table or a
// double-byte character becomes a new node after the caret (replacing a selection), styled from
// the editor's typing attributes; the typing or palette command's do-record receives the undo
// record. The character element's insert operations (celem_char::insert_at_caret and its kin)
// are these; they live with the editor because they work on its caret, selection and typing state.

class ceqn_editor;
class ceqn_do_record;

// Class 0 typed, 2 symbol, 3 double-byte; any other class is refused.
bool ceqn_insert_char_at_caret(ceqn_editor* editor, ceqn_do_record* record, int char_class, int code);
bool ceqn_insert_plain_char(ceqn_editor* editor, ceqn_do_record* record, int code);
bool ceqn_insert_symbol(ceqn_editor* editor, ceqn_do_record* record, int index);
bool ceqn_insert_wide_char(ceqn_editor* editor, ceqn_do_record* record, int code);
// A typed character given a style of its own (the blackboard, calligraphic and fraktur letters).
bool ceqn_insert_char_in_style(ceqn_editor* editor, ceqn_do_record* record, int code, int style);
