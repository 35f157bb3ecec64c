#pragma once
// What the plug-in's tests share: a folder of their own, the in-memory host with its documents and
// data folders inside it, and equation EPS files made by the program's own exporter from the
// examples, as the editor sends them back over the host link.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/export_request.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/equation_render.h"
#include "platform/settings/settings.h"
#include "plugin/placing/session_starter.h"
#include "support/environment.h"
#include "support/test_host.h"

namespace qv::test {

inline std::string read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path examples_folder() {
    return std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples";
}

inline std::vector<std::filesystem::path> example_files() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(examples_folder()))
        if (e.path().extension() == ".qvf") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The equation's QVF text under a fixed title, so that equations compare by their content.
inline std::string equation_text(ceqn& equation) {
    const mystring saved = equation.title;
    equation.title.assign("fixed title");
    mystring text;
    ceqn_export_mgr::write_equation(&equation, &text);
    equation.title = saved;
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

// An example written as EPS by the exporter (a DOS binary EPS with its preview when `preview`),
// with the QVF text it carries.
struct example_eps {
    std::string eps;
    std::string qvf;
};

inline example_eps export_example(const std::filesystem::path& example, bool preview) {
    example_eps out;
    const std::string text = read_file_bytes(example);
    ceqn equation;
    std::uint32_t failure = 0;
    EXPECT_TRUE(read_equation_text(text.data(), text.size(), equation, failure)) << failure;
    out.qvf = equation_text(equation);
    qv::app::export_request request = qv::app::export_request_for(qv::app::export_format::eps, qv::platform::profile());
    request.eps_preview = preview;
    EXPECT_TRUE(qv::app::export_equation(equation, request, out.eps).ok()) << example;
    return out;
}

// A small equation EPS of our own make: its box, its baseline, its baseline mark and a native block.
inline std::string small_equation_eps(double height, double baseline, char mark = '0') {
    std::ostringstream out;
    out << "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 30 " << height << "\r%%Baseline: " << baseline
        << "\r%%QVFDataBegin\r%% 0123456789\r%%QVFDataEnd\r%%EndComments\r/SHOWBSLINE " << mark << " def\r";
    return out.str();
}

// The sessions asked for, as a session manager would register them.
class recorded_sessions : public qv::plugin::session_starter {
public:
    bool start_session(qv::plugin::session_mode mode, item_ref item, const std::string& text) override {
        started.push_back({mode, item, text});
        return accept;
    }
    bool is_editing(item_ref item) const override {
        return std::find(editing.begin(), editing.end(), item.item) != editing.end();
    }
    struct start {
        qv::plugin::session_mode mode;
        item_ref item;
        std::string text;
    };
    std::vector<start> started;
    std::vector<item_id> editing;
    bool accept = true;
};

class plugin_test : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("qv_plugin_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Documents");
        std::filesystem::create_directories(dir_ / "Host");
        host_.set_documents_folder(dir_ / "Documents");
        host_.set_application_folder(dir_ / "Host");
        saved_check_ = ceqn_set_font_check(every_font_installed);
    }
    void TearDown() override {
        ceqn_set_font_check(saved_check_);
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    test_host host_;

private:
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
    ceqn_font_check saved_check_ = nullptr;
};

}  // namespace qv::test
