// The Preferences dialog as a model: its fields from the record, the choosers, and OK's checks and
// corrections written to the preference file; the About button's alert.
#include <gtest/gtest.h>

#include "plugin/dialogs/plugin_dialogs.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// The fixture writes a small shell script to stand as the editor program and points
// `application_path` at it. It saves the preferences at once, so the file on disk equals the
// record before any test starts.
class PluginDialogs : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        program_ = dir_ / "quorvelix-editor";
        write_file_bytes(program_, "#!/bin/sh\n");
        context_.prefs.application_path = program_.string();
        ASSERT_TRUE(context_.save_prefs());
    }
    // This reads the preference file back from the data folder, to compare it with the in-memory
    // record.
    plugin_prefs saved() const { return read_plugin_prefs(context_.data_folder); }
    plugin_context context_{host_};
    std::filesystem::path program_;
};

// Each row fills the dialog's fields and presses OK. A failed check raises its alert and keeps the
// base value of the field it concerns, while the other fields are still taken. The record and the
// file must both equal `expected`.
TEST_F(PluginDialogs, OkKeepsWhatTheChecksAllowAndWritesIt) {
    struct row {
        const char* what;
        std::string program;
        bool own_folder;
        std::string eps_folder;
        bool time_names;
        std::string name_template;
        std::string counter;
        std::vector<std::string> alerts;
        plugin_prefs expected;  // the fields checked below
    };
    const std::string other_program = (dir_ / "other-editor").string();
    // The file is written so that this path passes the check that the program exists.
    write_file_bytes(other_program, "x");
    plugin_prefs base = context_.prefs;
    // This copies `base`, applies one change and returns the copy, so each row names only the
    // fields it expects to differ from `base`.
    const auto with = [&](auto change) {
        plugin_prefs p = base;
        change(p);
        return p;
    };
    const row rows[] = {
        {"all kept", other_program, false, "/eq", false, "{#}", "42", {}, with([&](plugin_prefs& p) {
             p.application_path = other_program, p.folder = false, p.eps_folder = "/eq", p.time_names = false;
             p.name_template = "{#}", p.counter = 42;
         })},
        {"missing program",
         (dir_ / "nothing").string(),
         true,
         "",
         true,
         "t",
         "7",
         {std::string(k_program_missing_alert)},
         with([&](plugin_prefs& p) { p.name_template = "t", p.counter = 7; })},
        {"no EPS folder",
         program_.string(),
         false,
         "",
         true,
         "t",
         "7",
         {std::string(k_eps_folder_missing_alert)},
         with([&](plugin_prefs& p) { p.name_template = "t", p.counter = 7; })},
        {"no template",
         program_.string(),
         true,
         "",
         false,
         "",
         "7",
         {std::string(k_name_template_missing_alert)},
         with([&](plugin_prefs& p) { p.name_template = "", p.counter = 7; })},
        {"counter no number", program_.string(), true, "", true, "t", "70000", {}, with([&](plugin_prefs& p) {
             // The counter "70000" is not taken: the counter keeps its base value, and no alert is
             // raised for it.
             p.name_template = "t";
         })},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The record and the alerts are reset for each row, so no row sees an earlier row's
        // values. The file needs no reset, because each apply writes it again.
        context_.prefs = base;
        host_.clear_alerts();
        preferences_dialog dialog;
        dialog.initialize(context_.prefs);
        dialog.application_path = r.program;
        dialog.own_folder = r.own_folder;
        dialog.eps_folder = r.eps_folder;
        dialog.time_names = r.time_names;
        dialog.name_template = r.name_template;
        dialog.counter = r.counter;
        // OK succeeds even when a check raised an alert, since the other fields are still applied
        // and saved.
        ASSERT_TRUE(dialog.apply(context_));
        std::vector<std::string> alerts;
        for (const auto& a : host_.alerts()) alerts.push_back(a.text);
        EXPECT_EQ(alerts, r.alerts);
        EXPECT_EQ(context_.prefs, r.expected);
        EXPECT_EQ(saved(), r.expected);
    }
}

// The dialog is filled from a changed copy of the record, not from the record itself. Turning off
// `delete_unused` disables the caption that goes with it, and the counter is shown as text.
TEST_F(PluginDialogs, FieldsComeFromTheRecordAndTheChoosers) {
    plugin_prefs shown = context_.prefs;
    shown.delete_unused = false;
    shown.counter = 12;
    preferences_dialog dialog;
    dialog.initialize(shown);
    EXPECT_EQ(dialog.application_path, program_.string());
    EXPECT_FALSE(dialog.delete_caption_enabled);
    EXPECT_EQ(dialog.counter, "12");
    EXPECT_TRUE(dialog.own_folder);
    dialog.set_delete_unused(true);
    EXPECT_TRUE(dialog.delete_caption_enabled);
    // A chooser that returns a path sets the field. One that returns nothing leaves the field as
    // it was, which here is empty.
    dialog.find_program([](std::string_view) { return std::optional<std::string>("/opt/q/editor"); });
    dialog.choose_eps_folder([](std::string_view) { return std::optional<std::string>(); });
    EXPECT_EQ(dialog.application_path, "/opt/q/editor");
    EXPECT_TRUE(dialog.eps_folder.empty());
    // Cancel: nothing applied, the record and the file as they were.
    EXPECT_EQ(saved(), context_.prefs);
    about_button_pressed(host_);
    ASSERT_EQ(host_.alerts().size(), 1u);
    EXPECT_EQ(host_.alerts()[0].text, k_about_title);
}

}  // namespace
