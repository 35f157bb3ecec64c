#pragma once
// The accent palette's items at the caret: an accent goes onto the character before the caret, or,
// when a template stands there, the template goes into an accent template that carries the accent
// (the accent templates' own insertion is declared with their classes in layout/templates).

class ceqn_editor;
class ceqn_do_record;

// Attaches the accent (code, at the item's position) to the character before the caret, or wraps
// the template before the caret in the accent template of that position: before the left accent,
// after the right accent, above the upper accent. Refused with a beep while a selection is active,
// with nothing before the caret, before any other node and for a template with another position.
bool accent_palette_insert(ceqn_editor* editor, ceqn_do_record* record, int position, int accent_code);
