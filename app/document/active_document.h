// The document the user works in: the GUI sets it when a window becomes active, and the helpers
// that read "the active document's" base size, margins or settings ask here.
#pragma once

#include "app/document/quorvelix_doc.h"

namespace qv::app {

// Null when no document is active.
CQuorvelixDoc* get_active_document();
void set_active_document(CQuorvelixDoc* doc);

// Makes a document the active one for its lifetime and puts the previous one back.
class scoped_active_document {
public:
    explicit scoped_active_document(CQuorvelixDoc* doc) : previous_(get_active_document()) { set_active_document(doc); }
    ~scoped_active_document() { set_active_document(previous_); }
    scoped_active_document(const scoped_active_document&) = delete;
    scoped_active_document& operator=(const scoped_active_document&) = delete;

private:
    CQuorvelixDoc* previous_;
};

}  // namespace qv::app
