/*
 * Manages the StyleSet files of one folder. The list shows the sets the folder holds, and each
 * button works on the chosen set through the qv::app style-set functions; afterwards Reload
 * rebuilds the list from the folder and reselects a name. The document's style-set text and
 * modified state are captured when the dialog opens. Preview and Apply write the chosen set into
 * the document, and Cancel puts the captured text and state back if anything was applied. Names
 * are asked through the ask_name hook, which the constructor points at an input dialog.
 */
#include "ui/dialogs/style_set_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/commands/style_sets.h"
#include "app/document/quorvelix_doc.h"
#include "platform/ui_services/ui_services.h"
#include "ui/bars/custom_controls.h"

namespace qv::ui {

namespace {

constexpr const char* k_title = "StyleSet";

}  // namespace

// The three m_opened_ members are read before any button can run, so they hold the document as it
// stood when the dialog opened; reject needs them to undo previews.
CStyleSetDlg::CStyleSetDlg(qv::app::CQuorvelixDoc& doc, std::filesystem::path folder, QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_folder(std::move(folder)),
      m_opened_with(qv::app::style_set_text(doc)),
      m_opened_modified(doc.modified),
      m_opened_flag(doc.IsModified()),
      m_list(new CIconListBox) {
    setWindowTitle(tr(k_title));
    setObjectName("CStyleSetDlg");
    m_list->setObjectName("list");
    m_list->setSortingEnabled(true);
    // Every name prompt goes through ask_name, so New and Rename work with whatever function it
    // holds; here it is the modal input dialog of AskName.
    ask_name = [this](const char* caption, const char* label, const std::string& start) {
        return AskName(caption, label, start);
    };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QLabel(
        tr("Before creating a 'New' StyleSet or 'Reassign' settings to an existing list, please make sure that you "
           "have the desired settings in the current topmost editor window correctly."));
    top->setWordWrap(true);
    layout->addWidget(top);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list);
    auto* side = new QVBoxLayout;
    struct button_row {
        const char* text;
        void (CStyleSetDlg::*run)();
    };
    const button_row rows[] = {
        {"&New", &CStyleSetDlg::New},
        {"&Reassign", &CStyleSetDlg::Reassign},
        {"Rename", &CStyleSetDlg::Rename},
        {"&Delete", &CStyleSetDlg::Delete},
        {"&Make Default", &CStyleSetDlg::MakeDefault},
        {"&Preview", &CStyleSetDlg::Preview},
    };
    // needs counts the buttons kept in m_needs_selection: five of the six rows, every one but New.
    int needs = 0;
    for (const button_row& r : rows) {
        auto* button = new QPushButton(tr(r.text));
        // Object names drop the ampersand and the spaces, so "&Make Default" becomes
        // "MakeDefault".
        button->setObjectName(QString(r.text).remove('&').remove(' '));
        connect(button, &QPushButton::clicked, this, r.run);
        side->addWidget(button);
        // All but New wait for a chosen set: a button that could do nothing is off.
        if (r.run != &CStyleSetDlg::New) {
            button->setEnabled(false);
            m_needs_selection[needs++] = button;
        }
    }
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    for (const char* text :
         {"'New' or 'Reassign' button copies the following settings from the current window and stores the values "
          "as a StyleSet: all values specified in Define Spacing, Style, Size and Shape panes in the Equation "
          "Preferences dialog, and Document color list.",
          "'Make Default' applies the selected StyleSet item to all upcoming new equation windows."}) {
        auto* note = new QLabel(tr(text));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A current row turns the five buttons on. Row -1, as when Reload clears the list, returns
    // early, so the buttons stay on once enabled, and the actions still check for an empty
    // selection themselves.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row_index) {
        if (row_index < 0) return;
        for (QPushButton* b : m_needs_selection) b->setEnabled(true);
    });
    Reload({});
}

QListWidget* CStyleSetDlg::List() const { return m_list; }

void CStyleSetDlg::Tell(const std::string& text) { qv::platform::message_box(text, k_title); }

std::vector<std::string> CStyleSetDlg::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_list->count(); ++i) names.push_back(m_list->item(i)->text().toStdString());
    return names;
}

std::string CStyleSetDlg::Selected() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item != nullptr ? item->text().toStdString() : std::string();
}

// Rebuilds the list from the folder's sets, then makes the entry named select current. With
// sorting on, rows follow sort order, and if several entries match, the last one stays current.
void CStyleSetDlg::Reload(const std::string& select) {
    m_list->clear();
    for (const std::string& name : qv::app::list_style_sets(m_folder)) m_list->AddItem(QString::fromStdString(name));
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text().toStdString() == select) m_list->setCurrentRow(i);
    }
}

// Returns no value on Cancel; otherwise the text comes back untrimmed, and the callers trim it.
std::optional<std::string> CStyleSetDlg::AskName(const char* caption, const char* label, const std::string& start) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr(caption), tr(label), QLineEdit::Normal, QString::fromStdString(start), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

// Asks until a name passes style_set_name_problem or the user cancels. The name is trimmed before
// it is checked and used: "  Basic " is checked and written as "Basic".
void CStyleSetDlg::New() {
    std::string typed;
    for (;;) {
        const std::optional<std::string> asked = ask_name("StyleSet Name", "Enter a StyleSet Name:", typed);
        if (!asked) return;
        // Asked again, the dialog shows the name as it was typed.
        typed = *asked;
        const std::string name = QString::fromStdString(typed).trimmed().toStdString();
        const std::string problem = qv::app::style_set_name_problem(name, Names());
        if (problem.empty()) {
            const qv::platform::file_write_result written =
                qv::app::write_style_set(m_doc, qv::app::style_set_file(m_folder, name));
            if (!written) Tell("The StyleSet could not be written.\n" + written.message);
            // The list shows the sets the folder holds: a set that could not be written is not one.
            Reload(name);
            return;
        }
        Tell(problem);
    }
}

// Rewrites an existing set from the current document. A set whose file has vanished since the list
// was read is left alone, with no message.
void CStyleSetDlg::Reassign() {
    const std::string name = Selected();
    if (name.empty()) return Tell(qv::app::k_style_set_select_item);
    const std::filesystem::path file = qv::app::style_set_file(m_folder, name);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const qv::platform::file_write_result written = qv::app::write_style_set(m_doc, file);
    if (!written) Tell("The StyleSet could not be written.\n" + written.message);
}

void CStyleSetDlg::Rename() {
    const std::string old_name = Selected();
    if (old_name.empty()) return Tell(qv::app::k_style_set_select_item);
    std::string typed = old_name;
    for (;;) {
        const std::optional<std::string> asked = ask_name("New StyleSet Name", "Enter a New StyleSet Name:", typed);
        if (!asked) return;
        typed = QString::fromStdString(*asked).trimmed().toStdString();
        const std::string problem = qv::app::style_set_name_problem(typed, Names(), m_list->currentRow());
        if (problem.empty()) break;
        Tell(problem);
    }
    // A name that is unchanged after trimming touches no file.
    if (typed == old_name) return;
    const std::filesystem::path from = qv::app::style_set_file(m_folder, old_name);
    const std::filesystem::path to = qv::app::style_set_file(m_folder, typed);
    std::error_code ec;
    // A file of that name made since the list was read is another set: never replaced by a rename.
    if (std::filesystem::exists(to, ec)) {
        Tell(std::string(qv::app::k_style_set_name_taken) + "\n" + to.string());
        Reload(old_name);
        return;
    }
    // Rename errors come back in ec rather than as an exception. On failure the old name stays
    // selected; on success the new one is.
    std::filesystem::rename(from, to, ec);
    if (ec) Tell("The StyleSet could not be renamed.\n" + from.string() + ": " + ec.message());
    Reload(ec ? old_name : typed);
}

void CStyleSetDlg::Delete() {
    const std::string name = Selected();
    if (name.empty()) return Tell(qv::app::k_style_set_select_item);
    // Nothing is removed unless the user answers OK to the question.
    if (qv::platform::message_box(qv::app::k_style_set_delete_question, k_title,
                                  qv::platform::message_buttons::ok_cancel,
                                  qv::platform::message_icon::question) != qv::platform::message_answer::ok)
        return;
    const std::filesystem::path file = qv::app::style_set_file(m_folder, name);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) Tell("The StyleSet could not be deleted.\n" + file.string() + ": " + ec.message());
    // A failed removal keeps the set selected.
    Reload(ec ? name : std::string());
}

// Makes the chosen set the default for new windows through make_default_style_set; only a failure
// is reported.
void CStyleSetDlg::MakeDefault() {
    const std::string name = Selected();
    if (name.empty()) return Tell(qv::app::k_style_set_select_item);
    const qv::platform::file_write_result written = qv::app::make_default_style_set(m_folder, name);
    if (!written) Tell("The StyleSet could not be made the default.\n" + written.message);
}

// Applies the chosen set to the document. m_changed records that the document may now differ from
// the text captured at opening, so reject knows to restore it. Without a selection nothing happens
// and nothing is told.
void CStyleSetDlg::Preview() {
    const std::string name = Selected();
    if (name.empty()) return;
    std::string problem;
    if (qv::app::apply_style_set_file(m_doc, qv::app::style_set_file(m_folder, name), &problem))
        m_changed = true;
    else
        Tell(problem);
}

// Apply is Preview followed by closing: the chosen set is applied first, and the dialog closes
// even when that failed or nothing was chosen.
void CStyleSetDlg::accept() {
    Preview();
    QDialog::accept();
}

// Cancel undoes previews only if one succeeded: the text captured at opening is applied again,
// then both the modified value and the modified flag are restored.
void CStyleSetDlg::reject() {
    if (m_changed) {
        qv::app::apply_style_set_text(m_doc, m_opened_with);
        // Back as it was: an equation that had no changes has none now.
        m_doc.modified = m_opened_modified;
        m_doc.SetModifiedFlag(m_opened_flag);
    }
    QDialog::reject();
}

}  // namespace qv::ui
