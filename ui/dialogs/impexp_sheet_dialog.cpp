/*
 * Shows the import/export options as tabbed pages over an impexp_sheet_model, which holds a
 * working copy of the options, the three folders and the picture rates. Row tables from the app
 * layer decide which lists and check boxes each page gets. Each control is named after the record
 * field it edits, and every later read and write finds the control by that name through its tab
 * page. Refresh copies the model into the controls and then reapplies the enable rules. Store
 * copies the controls back into the model. accept runs Store and then the model's Apply, and
 * Factory Setting resets the model and refreshes the pages.
 */
#include "ui/dialogs/impexp_sheet_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

using qv::app::impexp_page;

// The control that edits a field is named after it. A caption's "&&" shows one "&" (a single one
// would mark the next letter as the control's key).
QString caption_text(const char* caption) { return QString::fromUtf8(caption); }

// Each row's value is kept as item data, so Store reads currentData and not the row index.
QComboBox* valued_list(std::span<const qv::app::impexp_valued_row> rows, const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    for (const qv::app::impexp_valued_row& row : rows) list->addItem(QString::fromUtf8(row.text), row.value);
    return list;
}

// Editable, so the user may type a rate that is not in the list. Store parses the typed text.
QComboBox* rate_box(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    return box;
}

// Clearing first keeps a second Refresh, such as the one after Factory Setting, from appending the
// rows again.
void fill_rate_box(QComboBox* box, int rate) {
    const qv::app::rate_list list = qv::app::impexp_rate_list(rate);
    box->clear();
    for (const std::string& row : list.rows) box->addItem(QString::fromStdString(row));
    box->setCurrentIndex(list.selected);
}

// One Paths entry: the base of the object names, the check box caption, and a model member that
// returns that folder by reference. Through that member, the browse slot and Store write straight
// into the model's copy.
struct folder_row {
    const char* name;
    const char* caption;
    qv::app::impexp_folder& (qv::app::impexp_sheet_model::*folder)();
};
// Paths builds its controls in this order, and Refresh and Store walk the same order.
constexpr folder_row k_folder_rows[] = {
    {"SaveAs", "Use this as a default Path for 'Save As' dialog", &qv::app::impexp_sheet_model::SaveAs},
    {"Convert", "Use this as a Target Path for Batch Conversion", &qv::app::impexp_sheet_model::Convert},
    {"StyleSet", "Use this Path for StyleSet files", &qv::app::impexp_sheet_model::StyleSet},
};

// The index of each entry is its button id and the MathSpeechUseLink value. Only id 2 enables the
// link field.
constexpr const char* k_speech_choices[] = {
    "Use the OS built-in TTS to speak Math Text, if available",
    "Use the pre-defined link to speak the Math Speech Text",
    "Use this link to speak the Math Speech Text",
};

}  // namespace

CImportExportSheet::CImportExportSheet(CImportExportOptions& options, qv::platform::profile_store& store,
                                       QWidget* parent)
    : QDialog(parent), m_options(options), m_store(store), m_model(options, store), m_tabs(new QTabWidget) {
    setObjectName("CImportExportSheet");
    setWindowTitle(tr(qv::app::k_impexp_sheet_title));
    // The default browser. An empty result from the folder dialog means it was cancelled, and
    // returning nullopt leaves the folder as it was.
    browse_for_folder = [this](const std::string& current) -> std::optional<std::string> {
        const QString chosen = QFileDialog::getExistingDirectory(this, tr(qv::app::k_impexp_browse_title),
                                                                 QString::fromStdString(current));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    };
    for (const qv::app::impexp_page_info& info : qv::app::impexp_pages()) {
        auto* page = new QWidget;
        // The trimmed tab caption becomes the page's object name.
        page->setObjectName(QString::fromUtf8(info.tab).trimmed());
        new QVBoxLayout(page);
        // Added first: the builders find their own controls through the tab.
        m_tabs->addTab(page, tr(info.tab));
        // Page() takes the tab at the enum's index, so the pages must arrive in enum order. Tex
        // and Speech run BuildTable first because their own builders look up the controls it
        // creates.
        switch (info.page) {
            case impexp_page::general:
                BuildGeneral(page);
                break;
            case impexp_page::tex:
                BuildTable(page, info.page);
                BuildTex(page);
                break;
            case impexp_page::speech:
                BuildTable(page, info.page);
                BuildSpeech(page);
                break;
            case impexp_page::paths:
                BuildPaths(page);
                break;
            default:
                BuildTable(page, info.page);
                break;
        }
        // The stretch comes last so that each page's controls sit at the top.
        static_cast<QVBoxLayout*>(page->layout())->addStretch();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Factory Setting on the left, then Cancel and OK; no Help and no Apply.
    auto* buttons = new QDialogButtonBox;
    // A ResetRole button does not close the dialog. It is wired only to OnFactorySetting.
    QPushButton* factory = buttons->addButton(tr("&Factory Setting"), QDialogButtonBox::ResetRole);
    factory->setObjectName("FactorySetting");
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("OK");
    connect(factory, &QPushButton::clicked, this, &CImportExportSheet::OnFactorySetting);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Every control is filled and every rule applied before the dialog is shown, and the sheet
    // opens on its first tab.
    Refresh();
    m_tabs->setCurrentIndex(0);
}

// The tab index is the enum value.
QWidget* CImportExportSheet::Page(impexp_page page) const { return m_tabs->widget(static_cast<int>(page)); }

// findChild searches all descendants, so controls inside group boxes and form rows are found by
// name. A name that no control has gives null.
QWidget* CImportExportSheet::Control(impexp_page page, const char* name) const {
    return Page(page)->findChild<QWidget*>(name);
}
QCheckBox* CImportExportSheet::Check(impexp_page page, const char* name) const {
    return Page(page)->findChild<QCheckBox*>(name);
}
QComboBox* CImportExportSheet::List(impexp_page page, const char* name) const {
    return Page(page)->findChild<QComboBox*>(name);
}

void CImportExportSheet::BuildTable(QWidget* page, impexp_page which) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // A page with no list rows gets no form at all.
    if (!qv::app::impexp_lists(which).empty()) {
        auto* form = new QFormLayout;
        for (const qv::app::impexp_list_row& row : qv::app::impexp_lists(which)) {
            auto* list = new QComboBox;
            list->setObjectName(row.field.name);
            for (const char* text : row.rows) list->addItem(tr(text));
            form->addRow(tr(row.caption), list);
        }
        layout->addLayout(form);
    }
    for (const qv::app::impexp_check_row& row : qv::app::impexp_checks(which)) {
        auto* box = new QCheckBox(caption_text(row.caption));
        box->setObjectName(row.field.name);
        if (row.disabled) box->setEnabled(false);
        layout->addWidget(box);
    }
    // Checking the Word math block unchecks and disables the two MathML export options. ApplyRules
    // repeats this rule, because setChecked during Refresh emits toggled only when the state
    // actually changes.
    if (which == impexp_page::mathml) {
        QCheckBox* word = Check(which, "MathMLImpUseMathBlockForMSWord");
        connect(word, &QCheckBox::toggled, this, [this](bool on) {
            for (const char* name : {"MathExpWarningComment", "MathMLExpHTMLHeader"}) {
                QCheckBox* box = Check(impexp_page::mathml, name);
                if (on) box->setChecked(false);
                box->setEnabled(!on);
            }
        });
    }
}

void CImportExportSheet::BuildGeneral(QWidget* page) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* clipboard = new QGroupBox(tr("Clipboard"));
    auto* clipboard_layout = new QVBoxLayout(clipboard);
    auto* eps = new QGroupBox(tr("EPS"));
    auto* eps_layout = new QVBoxLayout(eps);
    // Rows whose names start with "EPS" go to the EPS group and all the others go to Clipboard.
    for (const qv::app::impexp_check_row& row : qv::app::impexp_checks(impexp_page::general)) {
        auto* box = new QCheckBox(caption_text(row.caption));
        box->setObjectName(row.field.name);
        if (row.disabled) box->setEnabled(false);
        const std::string_view name = row.field.name;
        (name.starts_with("EPS") ? eps_layout : clipboard_layout)->addWidget(box);
        // The text format list sits right below its check box and is enabled only while that box
        // is checked.
        if (name == "ClipboardText") {
            QComboBox* formats = valued_list(qv::app::impexp_text_format_rows(), "ClipboardTextIdx");
            clipboard_layout->addWidget(formats);
            connect(box, &QCheckBox::toggled, formats, &QWidget::setEnabled);
        }
    }
    layout->addWidget(clipboard);

    auto* images = new QGroupBox(tr("Images"));
    auto* form = new QFormLayout(images);
    // "&&" shows as a single "&" in the label.
    form->addRow(tr("Image size for Copy && OLE :"), rate_box("CopyRate"));
    form->addRow(tr("Image size for Export && Convert :"), rate_box("ExportRate"));
    // Button ids 0 and 1 are the OLE_Format2 values. The names "OLE_Format2/0" and "/1" let
    // Refresh and Store find the buttons.
    auto* vector_group = new QButtonGroup(this);
    const char* vector_captions[] = {"Font based Vector image - requires used fonts on target computers",
                                     "Bitmap based Vector image - does not require fonts to display"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tr(vector_captions[i]));
        radio->setObjectName(QString("OLE_Format2/%1").arg(i));
        vector_group->addButton(radio, i);
        form->addRow(radio);
    }
    form->addRow(tr("PNG resolution :"), valued_list(qv::app::impexp_png_rows(), "PNGRes"));
    layout->addWidget(images);
    layout->addWidget(eps);
}

void CImportExportSheet::BuildTex(QWidget* page) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(new QLabel(tr("Packages :")));
    m_packages = new QListWidget;
    m_packages->setObjectName("LaTeXExpPackages");
    // In MultiSelection mode each click toggles one package. Row i lines up with flag i of the
    // package flags used in Refresh and Store.
    m_packages->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const qv::app::impexp_valued_row& row : qv::app::impexp_package_rows())
        m_packages->addItem(QString::fromUtf8(row.text));
    layout->addWidget(m_packages);
}

void CImportExportSheet::BuildSpeech(QWidget* page) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Both boxes come from BuildTable, which the constructor runs for this page first.
    QCheckBox* all = Check(impexp_page::speech, "MathSpeechAllEndClause");
    QCheckBox* last = Check(impexp_page::speech, "MathSpeechEndClause");
    // Unchecking the box for every clause clears and disables the box for the last clause.
    connect(all, &QCheckBox::toggled, this, [last](bool on) {
        if (!on) last->setChecked(false);
        last->setEnabled(on);
    });
    auto* group = new QButtonGroup(this);
    auto* link = new QLineEdit;
    link->setObjectName("SpeechDefaultLink");
    link->setMaxLength(static_cast<int>(qv::app::k_speech_link_max));
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(tr(k_speech_choices[i]));
        radio->setObjectName(QString("MathSpeechUseLink/%1").arg(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // idToggled fires for both the button being unchecked and the one being checked. The slot
    // reads checkedId, so the link field follows the final state.
    connect(group, &QButtonGroup::idToggled, this,
            [group, link](int, bool) { link->setEnabled(group->checkedId() == 2); });
    layout->addWidget(link);
    auto* note = new QLabel(
        tr("Spoken-math text reads an equation as English words, as a screen reader would.\nThe text can be "
           "spoken by this computer's voice, or sent to a web text-to-speech service\n(the pre-defined link is a "
           "free one; it receives the text of the equation)."));
    note->setWordWrap(true);
    layout->addWidget(note);
}

void CImportExportSheet::BuildPaths(QWidget* page) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    for (const folder_row& row : k_folder_rows) {
        auto* use = new QCheckBox(tr(row.caption));
        use->setObjectName(row.name);
        auto* folder = new QLineEdit;
        folder->setReadOnly(true);
        folder->setObjectName(QString(row.name) + "Folder");
        auto* browse = new QPushButton(tr("..."));
        browse->setObjectName(QString(row.name) + "Browse");
        auto* line = new QHBoxLayout;
        line->addWidget(folder);
        line->addWidget(browse);
        layout->addWidget(use);
        layout->addLayout(line);
        const auto member = row.folder;
        // The target folder is looked up when the button is clicked, so it is always the model's
        // current copy. A cancelled or unset browser changes neither the model nor the field, and
        // the use flag is stored only by Store.
        connect(browse, &QPushButton::clicked, this, [this, member, folder] {
            qv::app::impexp_folder& target = (m_model.*member)();
            if (!browse_for_folder) return;
            if (const std::optional<std::string> chosen = browse_for_folder(target.folder)) {
                target.folder = *chosen;
                folder->setText(QString::fromStdString(target.folder));
            }
        });
    }
    layout->addWidget(new QLabel(tr("The default StyleSet folder is \"StyleSets\" in the user's documents folder.")));
}

void CImportExportSheet::Refresh() {
    const impexp_options_t& o = m_model.Options();
    for (const qv::app::impexp_page_info& info : qv::app::impexp_pages()) {
        for (const qv::app::impexp_check_row& row : qv::app::impexp_checks(info.page))
            Check(info.page, row.field.name)->setChecked(row.field.get(o) == 1);
        for (const qv::app::impexp_list_row& row : qv::app::impexp_lists(info.page)) {
            const int value = row.field.get(o);
            List(info.page, row.field.name)
                ->setCurrentIndex(value >= 0 && value < static_cast<int>(row.rows.size()) ? value : -1);
        }
    }
    // General.
    List(impexp_page::general, "ClipboardTextIdx")
        ->setCurrentIndex(qv::app::impexp_row_of(qv::app::impexp_text_format_rows(), o.ClipboardTextIdx));
    fill_rate_box(List(impexp_page::general, "CopyRate"), m_model.Rates().copy_rate);
    fill_rate_box(List(impexp_page::general, "ExportRate"), m_model.Rates().export_rate);
    const int png_row = qv::app::impexp_row_of(qv::app::impexp_png_rows(), m_model.Rates().png_res);
    // A resolution that matches no row falls back to the first row.
    List(impexp_page::general, "PNGRes")->setCurrentIndex(png_row >= 0 ? png_row : 0);
    // An OLE_Format2 of 1 selects the second button, and any other value selects the first.
    if (auto* radio = Page(impexp_page::general)
                          ->findChild<QRadioButton*>(QString("OLE_Format2/%1").arg(o.OLE_Format2 == 1 ? 1 : 0)))
        radio->setChecked(true);
    // TeX.
    const std::vector<bool> selected = qv::app::impexp_packages_selected(o.LaTeXExpPackages);
    // The flags are indexed by list row, so they must cover every package row.
    for (int i = 0; i < m_packages->count(); ++i)
        m_packages->item(i)->setSelected(selected[static_cast<std::size_t>(i)]);
    // Speech.
    const int choice = o.MathSpeechUseLink == 1 || o.MathSpeechUseLink == 2 ? o.MathSpeechUseLink : 0;
    Page(impexp_page::speech)->findChild<QRadioButton*>(QString("MathSpeechUseLink/%1").arg(choice))->setChecked(true);
    Page(impexp_page::speech)
        ->findChild<QLineEdit*>("SpeechDefaultLink")
        ->setText(QString::fromStdString(o.SpeechDefaultLink));
    // Paths.
    for (const folder_row& row : k_folder_rows) {
        const qv::app::impexp_folder& folder = (m_model.*row.folder)();
        Check(impexp_page::paths, row.name)->setChecked(folder.use == 1);
        Page(impexp_page::paths)
            ->findChild<QLineEdit*>(QString(row.name) + "Folder")
            ->setText(QString::fromStdString(folder.folder));
    }
    // The enable states depend on several boxes at once and may not have been refreshed by toggled
    // signals, so all of them are set here.
    ApplyRules();
}

// Mirrors the slots connected in BuildGeneral, BuildTable and BuildSpeech, plus the link field's
// rule, for states that were set without a toggle.
void CImportExportSheet::ApplyRules() {
    const bool text = Check(impexp_page::general, "ClipboardText")->isChecked();
    List(impexp_page::general, "ClipboardTextIdx")->setEnabled(text);
    const bool word = Check(impexp_page::mathml, "MathMLImpUseMathBlockForMSWord")->isChecked();
    for (const char* name : {"MathExpWarningComment", "MathMLExpHTMLHeader"}) {
        QCheckBox* box = Check(impexp_page::mathml, name);
        if (word) box->setChecked(false);
        box->setEnabled(!word);
    }
    QCheckBox* last = Check(impexp_page::speech, "MathSpeechEndClause");
    if (!Check(impexp_page::speech, "MathSpeechAllEndClause")->isChecked()) last->setChecked(false);
    last->setEnabled(Check(impexp_page::speech, "MathSpeechAllEndClause")->isChecked());
    Page(impexp_page::speech)
        ->findChild<QLineEdit*>("SpeechDefaultLink")
        ->setEnabled(Page(impexp_page::speech)->findChild<QRadioButton*>("MathSpeechUseLink/2")->isChecked());
}

void CImportExportSheet::Store() {
    impexp_options_t& o = m_model.Options();
    // Page by page, so that a field two pages show takes the later page's value.
    for (const qv::app::impexp_page_info& info : qv::app::impexp_pages()) {
        // Lists are stored before check boxes, and the page-specific fields in the switch are
        // stored last.
        for (const qv::app::impexp_list_row& row : qv::app::impexp_lists(info.page))
            row.field.set(o, List(info.page, row.field.name)->currentIndex());
        for (const qv::app::impexp_check_row& row : qv::app::impexp_checks(info.page))
            row.field.set(o, Check(info.page, row.field.name)->isChecked() ? 1 : 0);
        switch (info.page) {
            case impexp_page::general: {
                QComboBox* formats = List(impexp_page::general, "ClipboardTextIdx");
                o.ClipboardTextIdx =
                    static_cast<std::int16_t>(formats->currentIndex() >= 0 ? formats->currentData().toInt() : -1);
                o.OLE_Format2 = static_cast<std::int16_t>(
                    Page(info.page)->findChild<QRadioButton*>("OLE_Format2/1")->isChecked() ? 1 : 0);
                // impexp_read_rate parses the typed text against a default and sets refused, which
                // leads to an error beep.
                bool refused = false;
                qv::app::impexp_rates& rates = m_model.Rates();
                rates.copy_rate = qv::app::impexp_read_rate(List(info.page, "CopyRate")->currentText().toStdString(),
                                                            qv::app::k_copy_rate_default, refused);
                if (refused) qv::platform::ui().beep(qv::platform::message_icon::error);
                rates.export_rate =
                    qv::app::impexp_read_rate(List(info.page, "ExportRate")->currentText().toStdString(),
                                              qv::app::k_export_rate_default, refused);
                if (refused) qv::platform::ui().beep(qv::platform::message_icon::error);
                QComboBox* png = List(info.page, "PNGRes");
                // With no selection, the default resolution is stored.
                rates.png_res = png->currentIndex() >= 0 ? png->currentData().toInt() : qv::app::k_png_res_default;
                break;
            }
            case impexp_page::tex: {
                std::vector<bool> selected;
                for (int i = 0; i < m_packages->count(); ++i) selected.push_back(m_packages->item(i)->isSelected());
                // One flag per package row, in list order.
                o.LaTeXExpPackages = qv::app::impexp_packages_of(selected);
                break;
            }
            case impexp_page::speech: {
                int choice = 0;
                // The last checked button wins. With none checked, the choice is 0.
                for (int i = 0; i < 3; ++i)
                    if (Page(info.page)->findChild<QRadioButton*>(QString("MathSpeechUseLink/%1").arg(i))->isChecked())
                        choice = i;
                // The choice and the link text are passed together, and impexp_store_speech_link
                // decides what goes into the options.
                qv::app::impexp_store_speech_link(
                    o, choice, Page(info.page)->findChild<QLineEdit*>("SpeechDefaultLink")->text().toStdString());
                break;
            }
            case impexp_page::paths:
                // The folder text was already written to the model by the browse slot, so only the
                // use flags are stored here.
                for (const folder_row& row : k_folder_rows)
                    (m_model.*row.folder)().use = Check(info.page, row.name)->isChecked() ? 1 : 0;
                break;
            default:
                break;
        }
    }
}

void CImportExportSheet::OnFactorySetting() {
    // The resolution is no factory value: the row the user sees stays.
    QComboBox* png = List(impexp_page::general, "PNGRes");
    // The row is read before the reset because Refresh would move it to the model's resolution.
    const int png_row = png->currentIndex();
    m_model.FactorySetting();
    Refresh();
    png->setCurrentIndex(png_row);
}

void CImportExportSheet::accept() {
    // Store runs first so that the model holds what the controls show. Cancel never reaches Store,
    // so the options stay as they were.
    Store();
    m_model.Apply(m_options, m_store);
    QDialog::accept();
}

}  // namespace qv::ui
