// The character element's layout slot: characters are measured with their accents by
// layout/char_layout.

#include "layout/elements/chars/char_layout.h"
#include "layout/elements/chars/elem_char.h"

int celem_char::layout(ceqn* eqn, ceq* node) const {
    ceqn_layout_char(eqn, node);
    return 0;
}
