/*
 * Opens each of the document's dialogs and the palette cells' dialogs as a modal window over
 * whatever window is active, with one method per dialog. Each method builds its dialog and runs it
 * with exec(). Where a result is wanted, it is copied into the caller's values only when the
 * dialog was accepted. The exception is choose_matrix, which seeds its choice before the matrix
 * layout dialog opens.
 */
#include "ui/dialogs/qt_document_dialogs.h"

#include <QApplication>

#include "app/commands/command_map.h"
#include "app/document/active_document.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"
#include "ui/dialogs/adjust_dialogs.h"
#include "ui/dialogs/alignment_dialogs.h"
#include "ui/dialogs/font_dialog.h"
#include "ui/dialogs/matrix_dialog.h"
#include "ui/dialogs/preference_dialog.h"
#include "ui/dialogs/prefs/style_sheet.h"
#include "ui/dialogs/size_dialogs.h"
#include "ui/dialogs/style_set_dialog.h"

namespace qv::ui {

namespace {

// Every dialog here takes this as its parent. QApplication::activeWindow() is null when no window
// of the application is active, and the dialog then opens without a parent.
QWidget* owner() { return QApplication::activeWindow(); }

// A new matrix starts with its columns centred and its rows on the baseline.
constexpr int k_new_matrix_column_align = 1;
constexpr int k_new_matrix_row_align = 0;

}  // namespace

// Cancel and a negative Value() both give no choice. The preview callback is handed to the dialog
// unchanged.
std::optional<int> qt_document_dialogs::choose_option(qv::app::option_dialog which, int initial,
                                                      const std::function<void(int)>& preview) {
    COptionDlg dialog(which, initial, preview, owner());
    if (dialog.exec() != QDialog::Accepted || dialog.Value() < 0) return std::nullopt;
    return dialog.Value();
}

// mode and shift go both in and out: they seed the dialog and are overwritten only on OK, so after
// a false return they still hold the caller's values.
bool qt_document_dialogs::choose_script_alignment(int level, int& mode, int& shift,
                                                  const std::function<void(int, int)>& preview) {
    CScriptBoxAlignment dialog(level, mode, shift, preview, owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    mode = dialog.Mode();
    shift = dialog.Shift();
    return true;
}

bool qt_document_dialogs::choose_matrix_layout(ceqn_matrix_choice& layout) {
    CMatrixDialog dialog(layout, owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    layout = dialog.Layout();
    return true;
}

// Returns nothing and ignores how the dialog was closed.
void qt_document_dialogs::adjust_fence_height(qv::app::CQuorvelixDoc& doc, ceq* fence, int step) {
    CAdjustFenceHeight dialog(doc, fence, step, owner());
    dialog.exec();
}

void qt_document_dialogs::adjust_line_spacing(qv::app::CQuorvelixDoc& doc) {
    CAdjustLineSpacing dialog(doc, owner());
    dialog.exec();
}

std::optional<float> qt_document_dialogs::choose_other_size(qv::app::CQuorvelixDoc& doc) {
    COtherSizeDlg dialog(doc, owner());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Points();
}

bool qt_document_dialogs::choose_size_unit(qv::app::CQuorvelixDoc& doc) {
    CSizeUnitDlg dialog(doc, owner());
    return dialog.exec() == QDialog::Accepted;
}

void qt_document_dialogs::edit_preferences() {
    CPreferenceDlg dialog(m_settings, owner());
    dialog.exec();
}

bool qt_document_dialogs::choose_font(qv::app::font_choice& choice) {
    CFontDlg1 dialog(choice, owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.Choice();
    return true;
}

// The StyleSet folder comes first: if get_stylesets_folder fails, the user is told and no dialog
// opens.
void qt_document_dialogs::choose_style_set(qv::app::CQuorvelixDoc& doc) {
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder)) {
        qv::platform::message_box("The StyleSet folder cannot be made.", "StyleSet");
        return;
    }
    CStyleSetDlg dialog(doc, folder, owner());
    dialog.exec();
}

void qt_document_dialogs::edit_style_sheet(qv::app::CQuorvelixDoc& doc, int start_page) {
    CDefineStyleSheet sheet(doc, start_page, owner());
    sheet.exec();
}

bool qt_document_dialogs::choose_frame(int initial_type, bool inside_box, ceqn_frame_choice& choice) {
    CFrameCornerDlg dialog(initial_type, inside_box, owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.frame_type = dialog.FrameType();
    choice.change_current = dialog.ChangeCurrent();
    return true;
}

// The given columns and rows, with the default alignments, seed the layout dialog. On Cancel,
// false is returned and choice keeps these seeded values.
bool qt_document_dialogs::choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) {
    choice = {columns, rows, k_new_matrix_column_align, k_new_matrix_row_align};
    return choose_matrix_layout(choice);
}

// Nothing opens without an active document; with one, the style sheet opens on its shape page.
void qt_document_dialogs::open_shape_preferences() {
    if (qv::app::CQuorvelixDoc* doc = qv::app::get_active_document()) {
        edit_style_sheet(*doc, qv::app::k_style_sheet_shape_page);
    }
}

}  // namespace qv::ui
