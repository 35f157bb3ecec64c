/*
 * Listens to the host's document signals for as long as the object lives and answers each one.
 * Saves prune or copy the document's equation files, opens and closes keep a count of open
 * documents, and the close of the last one clears, stops and releases every session.
 */
#include "plugin/actions/document_watch.h"

#include "plugin/files/equation_files.h"

namespace qv::plugin {

using namespace host;

document_watch::document_watch(plugin_context& context, session_control& sessions)
    : context_(context), sessions_(sessions) {
    // The callback captures this, so the destructor must unsubscribe before the object goes;
    // copying is deleted for the same reason.
    subscription_ =
        context_.host.subscribe([this](document_signal signal, document_id document) { respond(signal, document); });
}

document_watch::~document_watch() { context_.host.unsubscribe(subscription_); }

void document_watch::respond(document_signal signal, document_id document) {
    // Signals without a document are ignored, so they never change the count.
    if (document == k_no_document) return;
    switch (signal) {
        case document_signal::after_open:
            ++open_;
            return;
        case document_signal::after_save:
            delete_unused_equation_files(context_, document);
            return;
        case document_signal::after_save_as:
            copy_equation_folder(context_, document);
            return;
        case document_signal::after_save_a_copy: {
            // The host holds the copy as the last document of its list while it writes it: the
            // copy gets its own folder and links, this document keeps its file and its folder.
            const std::vector<document_id> open = context_.host.documents();
            if (open.empty()) return;
            copy_equation_folder(context_, open.back());
            // The copy's record of created files is dropped unless the copy is this very document.
            if (open.back() != document) context_.created_files.erase(open.back());
            return;
        }
        case document_signal::before_close:
            // The session flags are cleared ahead of the close only when it is the last counted
            // document.
            if (open_ == 1) sessions_.clear_flags();
            return;
        case document_signal::after_close:
            // The count never drops below zero, so a close with no matching counted open still
            // leads to the stop and release of all sessions.
            if (open_ > 0) --open_;
            if (open_ == 0) {
                sessions_.clear_flags();
                sessions_.stop_all();
                sessions_.release_all();
            }
            // The closed document's record of created files goes, whether or not others stay open.
            context_.created_files.erase(document);
            return;
    }
}

}  // namespace qv::plugin
