#include "ui/dialogs/save_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/document/naming_macro.h"
#include "app/document/quorvelix_doc.h"
#include "export/options/impexp_options.h"
#include "ui/dialogs/file_dialogs.h"

namespace qv::ui {

bool qt_save_prompter::prompt_save(const qv::app::CQuorvelixDoc& doc, bool replace, std::string& path,
                                   int& filter_index) {
    CImportExportOptions& options = ::impexp_options();
    const auto filters = qv::app::save_filters(options.GetOptions(), replace);
    QStringList names;
    for (const qv::app::save_filter& f : filters) {
        QString patterns = QString::fromStdString(f.patterns);
        patterns.replace(';', ' ');
        names << QString("%1 (%2)").arg(QString::fromStdString(f.description), patterns);
    }
    // The name the dialog proposes comes from the remembered naming choices, built on the
    // document's own name (its title while it has no file).
    const std::string current = path.empty() ? doc.GetPathName() : path;
    const QString file_name = QFileInfo(QString::fromStdString(current.empty() ? doc.GetTitle() : current)).fileName();
    const qv::app::naming_state remembered{options.UseDafaultNameFormatSaveAs != 0, options.UserDefineNameFormatSaveAs,
                                           options.NextValueInNameSaveAs};
    CNamingMacroSaveFileDialog dialog(remembered, options.UseDefaultPathSaveAs != 0,
                                      QString::fromStdString(options.GetDefaultPathSaveAs()), QString(), file_name,
                                      names.join(";;"), QApplication::activeWindow());
    const bool in_folder =
        options.UseDefaultPathSaveAs != 0 && QFileInfo(QString::fromStdString(options.GetDefaultPathSaveAs())).isDir();
    // Otherwise a document that has a file is saved beside it by default.
    if (!in_folder && !current.empty()) {
        const QFileInfo where(QString::fromStdString(current));
        if (where.absoluteDir().exists()) dialog.setDirectory(where.absolutePath());
    }
    dialog.setWindowTitle(replace ? "Save As" : "Save a Copy");
    dialog.SetParentWnd(QApplication::activeWindow());
    if (filter_index >= 1 && filter_index <= names.size()) dialog.selectNameFilter(names[filter_index - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front().toStdString();
    filter_index = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
    // Kept for the next dialog: the format always, the template and the counter only when they named
    // this file.
    const qv::app::naming_state kept = dialog.GetNamingState();
    options.UseDafaultNameFormatSaveAs = kept.default_format ? 1 : 0;
    if (!kept.default_format) {
        options.UserDefineNameFormatSaveAs = kept.name_template;
        options.NextValueInNameSaveAs = kept.counter;
    }
    return true;
}

}  // namespace qv::ui
