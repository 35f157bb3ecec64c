// How the plug-in's commands ask for an editor session: the session's mode and the page item it
// works on (and, for a conversion of formula text, the text). The session manager answers whether
// the session was registered, and whether an item is being edited.
#pragma once

#include <string>

#include "platform/net/host_link.h"
#include "plugin/host/layout_host.h"

namespace qv::plugin {

// The modes are the host link's own, as the editor reads them.
using qv::platform::net::session_mode;

class session_starter {
public:
    virtual ~session_starter() = default;
    virtual bool start_session(session_mode mode, host::item_ref item, const std::string& text) = 0;
    // A conversion of formula text: `text` goes to the editor, and `original` (what the story held,
    // without an end delimiter the search added) goes back in place of the placeholder when no
    // equation comes.
    virtual bool start_text_session(host::item_ref placeholder, const std::string& text, const std::string& original) {
        (void)original;
        return start_session(session_mode::text_to_eqn, placeholder, text);
    }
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
