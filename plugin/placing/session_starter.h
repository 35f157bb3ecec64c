// How the plug-in's commands ask for an editor session: the session's mode and the page item it
// works on (and, for a conversion of formula text, the text). The session manager answers whether
// the session was registered, and whether an item is being edited.
#pragma once

#include <string>

#include "plugin/host/layout_host.h"

namespace qv::plugin {

enum class session_mode {
    new_with_place_gun = 1,
    new_inline = 2,
    new_in_frame = 3,
    edit = 4,
    apply_style_set = 5,
    equation_to_text = 6,
    text_to_equation = 7,
    image_to_equation = 8,
};

class session_starter {
public:
    virtual ~session_starter() = default;
    virtual bool start_session(session_mode mode, host::item_ref item, const std::string& text) = 0;
    // Whether a session edits the item now.
    virtual bool is_editing(host::item_ref item) const = 0;
};

// What the document watch asks of the session registry when documents close.
class session_control {
public:
    virtual ~session_control() = default;
    virtual void clear_flags() = 0;
    virtual void stop_all() = 0;
    virtual void release_all() = 0;
};

}  // namespace qv::plugin
