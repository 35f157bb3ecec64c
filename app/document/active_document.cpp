#include "app/document/active_document.h"

namespace qv::app {

namespace {

CQuorvelixDoc*& active() {
    static CQuorvelixDoc* doc = nullptr;
    return doc;
}

}  // namespace

CQuorvelixDoc* get_active_document() { return active(); }
void set_active_document(CQuorvelixDoc* doc) { active() = doc; }

}  // namespace qv::app
