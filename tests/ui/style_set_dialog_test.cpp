// The StyleSet dialog over a folder of style sets: each button with the names it is given, Preview
// and Cancel, and what it does with damaged files and a folder it cannot write to.
#include <QListWidget>
#include <QPushButton>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/commands/style_sets.h"
#include "core/base/cunit.h"
#include "platform/system/system.h"
#include "support/without_file_overrides.h"
#include "ui/dialogs/style_set_dialog.h"
#include "ui/frame/child_frame.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::platform::message_answer;

// Reads the whole file in binary mode, so tests can compare its bytes exactly against
// `style_set_text` or against another set file.
std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StyleSetDialog : public qv::test::ui_test {
protected:
    // Every test works on the single document that an empty start opens. It also creates the
    // folder `get_stylesets_folder` reports, so the dialog has a directory to list. The first test
    // expects that listing to be empty.
    void SetUp() override {
        ui_test::SetUp();
        CQuorvelixApp& app = start({});
        ASSERT_EQ(app.Template().Documents().size(), 1u);
        m_doc = app.Template().Documents()[0];
        std::string folder;
        ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
        m_sets = folder;
        std::filesystem::create_directories(m_sets);
    }
    // A dialog whose name dialogs answer from `m_names` (nullopt: Cancel) and record the text
    // they were opened with.
    std::unique_ptr<CStyleSetDlg> dialog() {
        auto d = std::make_unique<CStyleSetDlg>(*m_doc, m_sets);
        // Each ask records the text the name dialog opens with, then answers with the front of
        // `m_names`. A nullopt entry, or an empty queue, answers Cancel. For example, `{typed,
        // nullopt}` gives `typed` on the first ask. If that name is refused, the second ask opens
        // with `typed` and is cancelled.
        d->ask_name = [this](const char*, const char*, const std::string& start) {
            m_asked_with.push_back(start);
            if (m_names.empty()) return std::optional<std::string>();
            std::optional<std::string> next = m_names.front();
            m_names.pop_front();
            return next;
        };
        return d;
    }
    // Returns the list's texts in row order, so comparisons with a `QStringList` also check the
    // order the dialog lists sets in.
    QStringList names(CStyleSetDlg& d) {
        QStringList out;
        for (int i = 0; i < d.List()->count(); ++i) out << d.List()->item(i)->text();
        return out;
    }
    // A failed ASSERT here ends only this helper, not the test. The test then goes on with
    // whatever item was current before.
    void choose(CStyleSetDlg& d, const QString& name) {
        const auto found = d.List()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        d.List()->setCurrentItem(found.front());
    }
    // Gives an empty string when no message has been shown, so `find` checks on it fail instead of
    // reading past an empty list.
    std::string last_message() const { return m_ui.messages().empty() ? "" : m_ui.messages().back().request.text; }

    qv::app::CQuorvelixDoc* m_doc = nullptr;
    std::filesystem::path m_sets;
    // Answers for the coming name dialogs, used front first; see `dialog()`.
    std::deque<std::optional<std::string>> m_names;
    // The starting texts of every name dialog opened so far, in order.
    std::vector<std::string> m_asked_with;
};

TEST_F(StyleSetDialog, EachButtonDoesWhatItSays) {
    auto d = dialog();
    EXPECT_TRUE(names(*d).isEmpty());
    // With nothing listed, every button that needs a selected set starts disabled.
    for (const char* button : {"Delete", "Reassign", "Rename", "MakeDefault"})
        EXPECT_FALSE(d->findChild<QPushButton*>(button)->isEnabled()) << button;

    // New: the name is stored without its blanks, from the equation's settings.
    m_names = {"  Paper  "};
    d->New();
    EXPECT_EQ(names(*d), QStringList({"Paper"}));
    // The new file holds exactly the settings text of the current document.
    EXPECT_EQ(bytes_of(qv::app::style_set_file(m_sets, "Paper")), qv::app::style_set_text(*m_doc));
    // Refused names ask again with the text as typed; Cancel then ends the command.
    const std::pair<std::string, std::string> refused[] = {
        {"Paper", qv::app::k_style_set_name_taken},
        {"  ", qv::app::k_style_set_name_missing},
        {"../up", qv::app::k_style_set_name_bad},
        {"a/b", qv::app::k_style_set_name_bad},
    };
    for (const auto& [typed, message] : refused) {
        m_names = {typed, std::nullopt};
        m_asked_with.clear();
        d->New();
        EXPECT_EQ(last_message(), message) << typed;
        ASSERT_EQ(m_asked_with.size(), 2u) << typed;
        EXPECT_EQ(m_asked_with[1], typed);
    }
    EXPECT_EQ(names(*d), QStringList({"Paper"}));
    EXPECT_FALSE(std::filesystem::exists(m_sets.parent_path() / "up.qvs"));
    // Another letter case is another set.
    m_names = {"paper"};
    d->New();
    EXPECT_EQ(names(*d).size(), 2);

    // Reassign writes the equation's settings as they are now.
    choose(*d, "Paper");
    // Changing size 0 makes the text Reassign writes differ from what New wrote. The comparison
    // therefore shows the file was rewritten.
    m_doc->sizes[0] = cunit(cunit::unit_point, 20.0f);
    d->Reassign();
    EXPECT_EQ(bytes_of(qv::app::style_set_file(m_sets, "Paper")), qv::app::style_set_text(*m_doc));
    // Rename moves the file; the unchanged name is no clash.
    m_names = {"Paper"};
    // Renaming "Paper" to "Paper" must not be reported as a clash, and the file stays where it is.
    d->Rename();
    EXPECT_TRUE(std::filesystem::exists(qv::app::style_set_file(m_sets, "Paper")));
    // The blanks are trimmed as in New, and the old file is gone after the move.
    m_names = {" Book "};
    d->Rename();
    EXPECT_FALSE(std::filesystem::exists(qv::app::style_set_file(m_sets, "Paper")));
    EXPECT_TRUE(names(*d).contains("Book"));
    // Make Default copies the bytes for new equations.
    choose(*d, "Book");
    d->MakeDefault();
    EXPECT_EQ(bytes_of(m_sets / ceqn_default_settings_file), bytes_of(qv::app::style_set_file(m_sets, "Book")));
    // Delete asks; Cancel keeps the set, OK removes it.
    m_ui.push_answer(message_answer::cancel);
    d->Delete();
    EXPECT_TRUE(std::filesystem::exists(qv::app::style_set_file(m_sets, "Book")));
    choose(*d, "Book");
    m_ui.push_answer(message_answer::ok);
    d->Delete();
    EXPECT_EQ(last_message(), qv::app::k_style_set_delete_question);
    EXPECT_FALSE(std::filesystem::exists(qv::app::style_set_file(m_sets, "Book")));
    // Only the lowercase set made earlier is left.
    EXPECT_EQ(names(*d), QStringList({"paper"}));
    // The buttons stay on without a selection and say so.
    EXPECT_TRUE(d->findChild<QPushButton*>("Reassign")->isEnabled());
    // Clearing the current row checks that Reassign, still enabled, shows the select-an-item
    // message instead of writing anything.
    d->List()->setCurrentRow(-1);
    d->Reassign();
    EXPECT_EQ(last_message(), qv::app::k_style_set_select_item);
}

TEST_F(StyleSetDialog, PreviewsThenCancelLeaveTheEquationAsItWas) {
    // Writes two sets from fresh documents whose size 0 and spacing 1 both carry the given number.
    // Big is 24 and Small is 9, so either field shows which set was applied.
    for (const auto& [name, points] : {std::pair<const char*, float>{"Big", 24.0f}, {"Small", 9.0f}}) {
        qv::app::CQuorvelixDoc other;
        other.sizes[0] = cunit(cunit::unit_point, points);
        other.spacings[1] = cunit(cunit::unit_percent, points);
        ASSERT_TRUE(qv::app::write_style_set(other, qv::app::style_set_file(m_sets, name)));
    }
    m_doc->SetModifiedFlag(false);
    const std::string before = qv::app::style_set_text(*m_doc);
    {
        auto d = dialog();
        choose(*d, "Big");
        d->Preview();
        EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 24.0f);
        choose(*d, "Small");
        // A real click on the Preview button must apply just as a direct `Preview()` call does.
        d->findChild<QPushButton*>("Preview")->click();
        EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 9.0f);
        d->reject();
    }
    EXPECT_EQ(qv::app::style_set_text(*m_doc), before);
    EXPECT_FALSE(m_doc->IsModified());
    // Apply keeps the chosen set; the set reaches another equation as it was written.
    {
        auto d = dialog();
        choose(*d, "Big");
        // Accepting applies the selected set without a prior Preview. Spacing 1 reads 24 because
        // it was written as 24 percent.
        d->accept();
    }
    EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 24.0f);
    EXPECT_FLOAT_EQ(m_doc->spacings[1].value, 24.0f);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(StyleSetDialog, DamagedSetsAndAReadOnlyFolderAreToldAndChangeNothing) {
    qv::app::CQuorvelixDoc other;
    const std::string whole = qv::app::style_set_text(other);
    // "Cut" holds half of a valid settings text. "Huge" holds a valid text followed by
    // `k_style_set_most_bytes` newlines, which puts it over that byte count.
    std::ofstream(qv::app::style_set_file(m_sets, "Cut"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(qv::app::style_set_file(m_sets, "Huge"), std::ios::binary)
        << whole << std::string(qv::app::k_style_set_most_bytes, '\n');
    // Size 0 is set to a value neither damaged file could supply. The flag is cleared, so any
    // partial load would show up in the text or modified checks.
    m_doc->sizes[0] = cunit(cunit::unit_point, 15.0f);
    m_doc->SetModifiedFlag(false);
    const std::string before = qv::app::style_set_text(*m_doc);
    auto d = dialog();
    for (const char* name : {"Cut", "Huge"}) {
        choose(*d, name);
        d->Preview();
        // The message must contain both the bad-file text and the set's name.
        EXPECT_NE(last_message().find(qv::app::k_style_set_file_bad), std::string::npos) << name;
        EXPECT_NE(last_message().find(name), std::string::npos) << name;
        EXPECT_EQ(qv::app::style_set_text(*m_doc), before) << name;
        EXPECT_FALSE(m_doc->IsModified()) << name;
    }

    // A folder the user cannot write to: New, Reassign, Rename, Make Default and Delete each say
    // why, and the folder holds what it held.
    const std::string cut_bytes = bytes_of(qv::app::style_set_file(m_sets, "Cut"));
    // Leaves the owner only read and list rights on the folder, so creating, renaming or deleting
    // entries in it fails.
    std::filesystem::permissions(m_sets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        qv::test::without_file_overrides as_user;
        // A process with effective user id 0 ignores these mode bits. So `as_user` must be active,
        // or the test must not be running as root.
        ASSERT_TRUE(as_user.Active() || ::geteuid() != 0);
        m_names = {"Fresh"};
        d->New();
        // The message carries the system's own error text as well as which action failed.
        EXPECT_NE(last_message().find("could not be written"), std::string::npos) << last_message();
        EXPECT_NE(last_message().find("Permission denied"), std::string::npos) << last_message();
        choose(*d, "Cut");
        d->Reassign();
        EXPECT_NE(last_message().find("Permission denied"), std::string::npos) << last_message();
        m_names = {"Moved"};
        d->Rename();
        EXPECT_NE(last_message().find("could not be renamed"), std::string::npos) << last_message();
        choose(*d, "Cut");
        d->MakeDefault();
        EXPECT_NE(last_message().find("made the default"), std::string::npos) << last_message();
        choose(*d, "Cut");
        m_ui.push_answer(message_answer::ok);
        d->Delete();
        EXPECT_NE(last_message().find("could not be deleted"), std::string::npos) << last_message();
    }
    // Write access is given back before the checks below. The folder still holds exactly the two
    // damaged files, with "Cut" unchanged byte for byte.
    std::filesystem::permissions(m_sets, std::filesystem::perms::owner_all);
    EXPECT_EQ(names(*d), QStringList({"Cut", "Huge"}));
    EXPECT_EQ(bytes_of(qv::app::style_set_file(m_sets, "Cut")), cut_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_sets), std::filesystem::directory_iterator()), 2);
    EXPECT_EQ(qv::app::style_set_text(*m_doc), before);
}

}  // namespace
