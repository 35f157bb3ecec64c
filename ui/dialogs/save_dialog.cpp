#include "ui/dialogs/save_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/document/quorvelix_doc.h"
#include "ui/dialogs/file_dialogs.h"

namespace qv::ui {

bool qt_save_prompter::prompt_save(const qv::app::CQuorvelixDoc& doc, bool replace, std::string& path,
                                   int& filter_index) {
    const auto filters = qv::app::save_filters(::impexp_options().GetOptions(), replace);
    QStringList names;
    for (const qv::app::save_filter& f : filters) {
        QString patterns = QString::fromStdString(f.patterns);
        patterns.replace(';', ' ');
        names << QString("%1 (%2)").arg(QString::fromStdString(f.description), patterns);
    }
    CKSFileDialog dialog(false, QString(), QString(), names.join(";;"), QApplication::activeWindow());
    dialog.setWindowTitle(replace ? "Save As" : "Save a Copy");
    dialog.SetParentWnd(QApplication::activeWindow());
    if (filter_index >= 1 && filter_index <= names.size()) dialog.selectNameFilter(names[filter_index - 1]);
    const QString current = QString::fromStdString(path.empty() ? doc.GetPathName() : path);
    if (!current.isEmpty()) dialog.selectFile(QFileInfo(current).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front().toStdString();
    filter_index = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

}  // namespace qv::ui
