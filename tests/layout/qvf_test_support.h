#pragma once
// A fixed environment for QVF text tests: a private style-set folder, a fixed date, the writer's
// options and style-set name under the test's control, a font check that needs no font service,
// and no user to answer messages. The test program's start-up has registered the element objects.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/model_test_support.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/chars/elem_char.h"
#include "platform/ui_services/ui_services.h"
#include "support/environment.h"
#include "support/scripted_ui.h"
#include "support/tree_builders.h"

namespace qvf_test {

using qv::test::every_font_installed;
using qv::test::fixed_date;

inline std::string text_of(const mystring& s) { return std::string(s.data() == nullptr ? "" : s.data(), s.length()); }

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string data_path(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/qvf/" + name; }

class QvfFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_env_ = ceqn_writer_env();
        ceqn_writer_env().current_date = fixed_date;
        ceqn_writer_env().compact_format = 1;
        ceqn_writer_env().styleset_name.clear();
        saved_check_ = ceqn_set_font_check(every_font_installed);
        ceqn_missing_fonts().clear();
    }
    void TearDown() override {
        ceqn_writer_env() = saved_env_;
        ceqn_set_font_check(saved_check_);
        ceqn_set_default_settings_reader(nullptr);
        ceqn_missing_fonts().clear();
    }

    // Reads text; the root (null on failure) and the reader's failure code.
    ceq* read_text(const std::string& text, ceqn_import_mgr& reader, int level = 0) {
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        return reader.read(&in, level);
    }

    std::uint32_t failure_of(const std::string& text) {
        ceqn_import_mgr reader;
        ceq* root = read_text(text, reader);
        ceq_free_tree(root);
        return root != nullptr ? 0 : reader.failure;
    }

    // A whole equation whose content is one row of the given items.
    static std::string in_one_row(const std::string& items) {
        return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + items + "}}";
    }

    // The items of a one-row equation as written back after reading them ("?" and the whole text
    // when the written text holds no such row).
    std::string written(const std::string& items) {
        const std::string text = round_trip(in_one_row(items));
        const std::size_t content = text.find("\\CONTENT");
        const std::size_t at = content == std::string::npos ? content : text.find("\\B{", content);
        const std::size_t end = text.rfind("}\r}");
        if (at == std::string::npos || end == std::string::npos || end < at + 3) return "?" + text;
        return text.substr(at + 3, end - at - 3);
    }

    // Reads text into a fresh equation and writes it again.
    std::string round_trip(const std::string& text) {
        ceqn_import_mgr reader;
        ceq* root = read_text(text, reader);
        EXPECT_NE(root, nullptr) << "failure " << reader.failure;
        return write_read(reader, root);
    }

    // Writes what a reader read: its settings in a fresh equation, with root as the equation's root.
    static std::string write_read(ceqn_import_mgr& reader, ceq* root) {
        ceqn eqn;
        reader.apply_settings(eqn, true);
        eqn.set_root(root);
        mystring out;
        ceqn_export_mgr::write_equation(&eqn, &out);
        return text_of(out);
    }

    model_test::scoped_styleset_folder folder_;
    qv::test::scripted_ui_services ui_;
    qv::platform::scoped_ui_services scoped_ui_{ui_};
    // These tests read as the editor opens a file: its reports appear as message boxes.
    ceqn_message_box_reports reports_;
    ceqn_scoped_reader_reports scoped_reports_{&reports_};

private:
    ceqn_writer_environment saved_env_;
    ceqn_font_check saved_check_ = nullptr;
};

// Builders of small trees.
using qv::test::box_of;
using qv::test::symbol;
using qv::test::typed;

}  // namespace qvf_test
