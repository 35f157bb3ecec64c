// The font dialog of the Style menu: a font name, bold and italic, and a size in points. A part
// the selection does not have in common starts blank; only what the user changes is applied.
#pragma once

#include <QDialog>

#include "app/commands/document_dialogs.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace qv::ui {

class CFontDlg1 final : public QDialog {
    Q_OBJECT
public:
    CFontDlg1(const qv::app::font_choice& start, QWidget* parent = nullptr);
    // The choice, with what the user changed marked.
    qv::app::font_choice Choice() const;
    QComboBox* Name() const { return m_name; }
    QCheckBox* Bold() const { return m_bold; }
    QCheckBox* Italic() const { return m_italic; }
    QDoubleSpinBox* Size() const { return m_size; }

private:
    qv::app::font_choice m_start;
    QString m_shown_name;
    QComboBox* m_name;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QDoubleSpinBox* m_size;
    bool m_name_changed = false;
    bool m_face_changed = false;
    bool m_size_changed = false;
};

}  // namespace qv::ui
