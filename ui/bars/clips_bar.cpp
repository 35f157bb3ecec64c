#include "ui/bars/clips_bar.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/clips/clip_files.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

constexpr int k_entry_default = 0;
constexpr int k_entry_manage = 1;
constexpr int k_first_folder_entry = 2;
// The places of the bar's windows.
constexpr int k_list_top = 2;
constexpr int k_list_drop_height = 300;
constexpr int k_palette_top = 34;
constexpr int k_palette_less_height = 58;
constexpr int k_bottom_row = 22;
constexpr int k_bottom_height = 20;
constexpr int k_sort_right = 20;
constexpr int k_wheel_notch = 120;
constexpr const char* k_caption = "Quorvelix";
constexpr const char* k_new_folder_caption = "Folder Name";
constexpr const char* k_new_folder_prompt = "Enter a folder name";
constexpr const char* k_rename_folder_caption = "New Folder Name";
constexpr const char* k_rename_folder_prompt = "Enter a new folder name";
constexpr const char* k_manage_caption = "Manage Clip folders";

CMacroItemDialogBar* g_bar = nullptr;

CMacroItemDialogBar::folder_dialog_runner& folder_runner() {
    static CMacroItemDialogBar::folder_dialog_runner runner;
    return runner;
}
CMacroItemFolderDialog::name_dialog_runner& name_runner() {
    static CMacroItemFolderDialog::name_dialog_runner runner;
    return runner;
}

void tell(const std::string& text) { qv::platform::message_box(text, k_caption); }

QFrame* etched_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

QString clip_counter_text(int count) {
    return QString("%1 ").arg(count, 4) + (count <= 1 ? QStringLiteral("clip") : QStringLiteral("clips"));
}

// ---------------------------------------------------------------------------------------------
// The folder name dialog

CMacroItemFolderNameDialog::CMacroItemFolderNameDialog(const QString& caption, const QString& prompt,
                                                       const QString& name, QWidget* parent)
    : QDialog(parent), m_old_name(name), m_name(name), m_edit(new QLineEdit(name, this)) {
    setObjectName("CMacroItemFolderNameDialog");
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    m_edit->setMaxLength(static_cast<int>(qv::app::k_clip_name_max_bytes));
    layout->addWidget(m_edit);
    layout->addWidget(etched_line(this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMacroItemFolderNameDialog::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CMacroItemFolderNameDialog::OnOK() {
    m_name = m_edit->text();
    if (m_name.isEmpty()) {
        tell(qv::app::k_folder_name_empty);
        return;
    }
    const std::string name = m_name.toStdString();
    const qv::app::clip_outcome done = m_old_name.isEmpty()
                                           ? qv::app::create_clip_folder(name)
                                           : qv::app::rename_clip_folder(m_old_name.toStdString(), name);
    if (!done) {
        tell(done.message);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// The folder management dialog

CMacroItemFolderDialog::CMacroItemFolderDialog(QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_rename(nullptr), m_delete(nullptr) {
    setObjectName("CMacroItemFolderDialog");
    setWindowTitle(tr(k_manage_caption));
    auto* layout = new QHBoxLayout(this);
    m_list->setSortingEnabled(true);
    layout->addWidget(m_list);
    auto* side = new QVBoxLayout;
    auto* create = new QPushButton(tr("New"), this);
    m_rename = new QPushButton(tr("Rename"), this);
    m_delete = new QPushButton(tr("Delete"), this);
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    for (QPushButton* b : {create, m_rename, m_delete}) side->addWidget(b);
    side->addStretch();
    side->addWidget(etched_line(this));
    side->addWidget(close);
    layout->addLayout(side);
    for (const std::string& name : qv::app::clip_folder_names()) m_list->addItem(QString::fromStdString(name));
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(create, &QPushButton::clicked, this, &CMacroItemFolderDialog::OnNew);
    connect(m_rename, &QPushButton::clicked, this, &CMacroItemFolderDialog::OnRename);
    connect(m_delete, &QPushButton::clicked, this, &CMacroItemFolderDialog::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_list->setCurrentRow(-1);
    UpdateButtons();
}

void CMacroItemFolderDialog::SetNameDialogRunner(name_dialog_runner runner) { name_runner() = std::move(runner); }

void CMacroItemFolderDialog::UpdateButtons() {
    const bool chosen = m_list->currentItem() != nullptr && m_list->currentItem()->isSelected();
    m_rename->setEnabled(chosen);
    m_delete->setEnabled(chosen);
}

namespace {
int run_name_dialog(CMacroItemFolderNameDialog& dialog) {
    return name_runner() ? name_runner()(dialog) : dialog.exec();
}
}  // namespace

void CMacroItemFolderDialog::OnNew() {
    CMacroItemFolderNameDialog dialog(tr(k_new_folder_caption), tr(k_new_folder_prompt), QString(), this);
    if (run_name_dialog(dialog) == QDialog::Accepted) m_list->addItem(dialog.Name());
    UpdateButtons();
}

void CMacroItemFolderDialog::OnRename() {
    QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) return;
    CMacroItemFolderNameDialog dialog(tr(k_rename_folder_caption), tr(k_rename_folder_prompt), item->text(), this);
    if (run_name_dialog(dialog) != QDialog::Accepted) return;
    delete m_list->takeItem(m_list->row(item));
    m_list->addItem(dialog.Name());
    UpdateButtons();
}

void CMacroItemFolderDialog::OnDelete() {
    QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) return;
    if (qv::platform::message_box(qv::app::k_folder_delete_question, k_caption,
                                  qv::platform::message_buttons::ok_cancel,
                                  qv::platform::message_icon::question) != qv::platform::message_answer::ok) {
        return;
    }
    const qv::app::clip_outcome done = qv::app::delete_clip_folder(item->text().toStdString());
    if (!done) {
        tell(done.message);
        return;
    }
    delete m_list->takeItem(m_list->row(item));
    UpdateButtons();
}

// ---------------------------------------------------------------------------------------------
// The bar

CMacroItemDialogBar::CMacroItemDialogBar(QWidget* parent)
    : QWidget(parent),
      m_palette(new CMacroPalette(this)),
      m_folders(new CSeparatorComboBox(this)),
      m_counter(new QLabel(this)),
      m_sort(new QLabel(this)) {
    setObjectName("CMacroItemDialogBar");
    setMinimumSize(k_clips_bar_least_side, k_clips_bar_least_side);
    const QFont gui = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setFont(gui);
    m_folders->setObjectName("ClipFolderList");
    m_counter->setObjectName("ClipCounter");
    m_sort->setObjectName("ClipSortLabel");
    m_sort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sort->installEventFilter(this);
    RefreshFolders();
    connect(m_folders, &QComboBox::activated, this, &CMacroItemDialogBar::OnFolderSelChange);
    connect(m_palette, &CMacroPalette::CountChanged, this, &CMacroItemDialogBar::UpdateCounter);
    connect(m_palette, &CMacroPalette::SortChanged, this, &CMacroItemDialogBar::UpdateSortLabel);
    UpdateCounter();
    UpdateSortLabel();
}

void CMacroItemDialogBar::SetFolderDialogRunner(folder_dialog_runner runner) { folder_runner() = std::move(runner); }

void CMacroItemDialogBar::RefreshFolders() {
    const QSignalBlocker quiet(m_folders);
    m_folders->clear();
    m_folders->ClearSeparators();
    m_folders->addItem(tr(k_default_clips_entry));
    m_folders->addItem(tr(k_manage_folders_entry));
    const std::vector<std::string> names = qv::app::clip_folder_names();
    for (const std::string& name : names) m_folders->addItem(QString::fromStdString(name));
    if (!names.empty()) m_folders->AddSeparator(k_entry_manage);
    m_folders->setCurrentIndex(k_entry_default);
}

void CMacroItemDialogBar::OnFolderSelChange(int index) {
    if (index == k_entry_manage) {
        CMacroItemFolderDialog dialog(this);
        const int answer = folder_runner() ? folder_runner()(dialog) : dialog.exec();
        if (answer == QDialog::Accepted) RefreshFolders();
        // The list shows the set the palette shows, also when that folder was renamed or deleted in
        // the dialog (the palette keeps its clips, which are written back where they came from).
        const QSignalBlocker quiet(m_folders);
        const int shown = m_folders->findText(QString::fromStdString(m_palette->FolderName()), Qt::MatchExactly);
        m_folders->setCurrentIndex(m_palette->FolderName().empty() || shown < k_first_folder_entry ? k_entry_default
                                                                                                   : shown);
        return;
    }
    m_counter->clear();
    m_palette->SelectFolder(index <= k_entry_default ? std::string() : m_folders->itemText(index).toStdString());
    UpdateCounter();
    UpdateSortLabel();
}

void CMacroItemDialogBar::UpdateCounter() { m_counter->setText(clip_counter_text(m_palette->Count())); }

void CMacroItemDialogBar::UpdateSortLabel() {
    m_sort->setText(tr(m_palette->Descending() ? k_descending_view : k_ascending_view));
    PlaceSortLabel();
}

void CMacroItemDialogBar::PlaceSortLabel() {
    const int tw = m_sort->fontMetrics().horizontalAdvance(m_sort->text());
    m_sort->setGeometry(width() - tw - k_sort_right, height() - k_bottom_row, tw, k_bottom_height);
    m_sort->update();
}

void CMacroItemDialogBar::resizeEvent(QResizeEvent* event) {
    const int cx = width(), cy = height();
    if (cx > 0 && cy > 0) {
        const auto* dock = qobject_cast<const QDockWidget*>(parentWidget());
        const bool floating = dock == nullptr || dock->isFloating();
        const int x0 = floating ? 4 : 8;
        const int w = cx - 8 - (floating ? 0 : 4);
        m_folders->setGeometry(x0, k_list_top, w, m_folders->sizeHint().height());
        m_folders->setMaxVisibleItems(std::max(1, k_list_drop_height / std::max(1, m_folders->sizeHint().height())));
        m_palette->setGeometry(x0, k_palette_top, w, std::max(0, cy - k_palette_less_height));
        const int counter_width =
            m_counter->fontMetrics().horizontalAdvance(QStringLiteral("0000 clips")) + m_counter->margin() * 2;
        m_counter->setGeometry(0, cy - k_bottom_row, counter_width, k_bottom_height);
        PlaceSortLabel();
    }
    QWidget::resizeEvent(event);
}

bool CMacroItemDialogBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sort && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_palette->ToggleSort();
        m_palette->update();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CMacroItemDialogBar::WheelScroll(int notches, QPoint global) {
    if (!isVisible() || !rect().contains(mapFromGlobal(global))) return false;
    m_palette->ScrollRows(notches);
    return true;
}

void CMacroItemDialogBar::wheelEvent(QWheelEvent* event) {
    // A wheel turned anywhere over the bar (over its counter or labels too) scrolls the clips.
    const int notches = event->angleDelta().y() / k_wheel_notch;
    if (notches != 0) WheelScroll(notches, event->globalPosition().toPoint());
    event->accept();
}

CMacroItemDialogBar* get_clips_bar() { return g_bar; }
void set_clips_bar(CMacroItemDialogBar* bar) { g_bar = bar; }

}  // namespace qv::ui
