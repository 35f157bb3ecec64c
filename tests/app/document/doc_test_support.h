#pragma once
// What the document tests share: a folder of their own, the example equation, written QVF text
// that does not depend on the moment or the machine's fonts, and scripted message boxes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/document/quorvelix_doc.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/equation_render.h"
#include "platform/system/system.h"
#include "support/environment.h"
#include "support/scripted_ui.h"

namespace qv::test {

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path example_path(const char* name) {
    return std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name;
}

// An equation written as QVF text under a fixed title, so that texts read from different files
// compare equal when their equations do.
inline std::string qvf_text_of(ceqn& equation, const char* title = "fixed title") {
    const mystring saved = equation.title;
    equation.title.assign(title);
    mystring text;
    ceqn_export_mgr::write_equation(&equation, &text);
    equation.title = saved;
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

// QVF text read into a plain equation and written again.
inline std::string normalized_qvf(const std::string& qvf) {
    ceqn equation;
    std::uint32_t failure = 0;
    EXPECT_TRUE(read_equation_text(qvf.data(), qvf.size(), equation, failure)) << failure;
    return qvf_text_of(equation);
}

class document_test : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("qv_doc_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        qv::platform::set_user_data_base_folder(dir_ / "data");
        saved_check_ = ceqn_set_font_check(every_font_installed);
        example_ = read_bytes(example_path("quadratic.qvf"));
        ASSERT_FALSE(example_.empty());
        expected_ = normalized_qvf(example_);
    }
    void TearDown() override {
        ceqn_set_font_check(saved_check_);
        qv::platform::set_user_data_base_folder({});
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    std::string file(const std::string& name, std::string_view bytes) {
        const std::filesystem::path path = dir_ / name;
        write_bytes(path, bytes);
        return path.string();
    }

    std::filesystem::path dir_;
    std::string example_;
    std::string expected_;
    scripted_ui_services ui_;
    qv::platform::scoped_ui_services ui_scope_{ui_};

private:
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
    ceqn_font_check saved_check_ = nullptr;
};

}  // namespace qv::test
