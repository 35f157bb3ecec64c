// What the plug-in does as documents are opened, saved and closed: it keeps each document's
// equation folder in step with its saves, counts the open documents, and stops every editor
// session when the last one closes.
#pragma once

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

class document_watch {
public:
    document_watch(plugin_context& context, session_control& sessions);
    ~document_watch();
    document_watch(const document_watch&) = delete;
    document_watch& operator=(const document_watch&) = delete;

    int open_documents() const { return open_; }
    void respond(host::document_signal signal, host::document_id document);

private:
    plugin_context& context_;
    session_control& sessions_;
    int subscription_ = 0;
    int open_ = 0;
};

}  // namespace qv::plugin
