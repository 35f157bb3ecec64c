#pragma once
// What the clipboard tests share: the example equation in an active document with a view, the
// in-memory clipboard installed, and the options at their factory values.

#include <gtest/gtest.h>

#include "app/clipboard/clipboard.h"
#include "app/document/active_document.h"
#include "app/document/doc_test_support.h"
#include "editing/actions/caction_clipboard.h"
#include "export/options/impexp_options.h"

namespace qv::test {

class clipboard_test : public document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        saved_options_ = impexp_options().m_options;
        impexp_options().m_options = CImportExportOptions::GetFactoryValues();
        doc_.AttachView(&view_);
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        ASSERT_EQ(doc_.LoadNativeStream(in), 1);
    }
    void TearDown() override {
        impexp_options().m_options = saved_options_;
        document_test::TearDown();
    }

    impexp_options_t& options() { return impexp_options().m_options; }
    std::string doc_text() { return qvf_text_of(doc_); }
    // The whole root box selected.
    void select_all() { ASSERT_TRUE(doc_.cmd_selectall()); }
    // The first `count` nodes of the root's first line selected.
    void select_first(int count) {
        ceq* box = doc_.root->kind == ceq_kind_multibox ? doc_.root->first_child : doc_.root;
        ceq* last = box->first_child;
        for (int i = 1; i < count && last != nullptr && last->next != nullptr; ++i) last = last->next;
        doc_.select_range(box, nullptr, last);
    }
    std::size_t messages() const { return ui_.messages().size(); }
    std::string last_message() const { return ui_.messages().empty() ? "" : ui_.messages().back().request.text; }

    qv::app::headless_view view_;
    qv::app::CQuorvelixDoc doc_;
    qv::app::scoped_active_document active_{&doc_};
    qv::app::memory_clipboard board_;
    qv::app::scoped_clipboard board_scope_{board_};

private:
    impexp_options_t saved_options_;
};

}  // namespace qv::test
