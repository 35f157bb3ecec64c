/*
 * Edits a font choice through an editable family list, bold and italic check boxes and a point
 * size, all seeded from the starting font_choice. Each control raises its own changed flag only
 * when the user acts on it. Choice() copies the start and overwrites only the flagged parts, so
 * every untouched part keeps its starting value. A negative start face shows both boxes partly
 * checked, and a start size of 0 or less leaves the size blank.
 */
#include "ui/dialogs/font_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

constexpr int k_face_bold = 1;
constexpr int k_face_italic = 2;
// The sizes the editor takes (above 0 and below 128 points).
constexpr double k_size_least = 1.0;
constexpr double k_size_most = 127.9;

// A negative face stands for a selection whose faces differ. Otherwise each box shows its own bit:
// face 3 checks both Bold (bit 1) and Italic (bit 2).
QCheckBox* face_box(const char* text, const char* name, int face, int bit) {
    auto* box = new QCheckBox(QObject::tr(text));
    box->setObjectName(name);
    if (face < 0) {
        // Mixed: shown as neither until the user chooses.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setChecked((face & bit) != 0);
    }
    return box;
}

}  // namespace

CFontDlg1::CFontDlg1(const qv::app::font_choice& start, QWidget* parent)
    : QDialog(parent),
      m_start(start),
      m_name(new QComboBox),
      m_bold(face_box("&Bold", "bold", start.face, k_face_bold)),
      m_italic(face_box("&Italic", "italic", start.face, k_face_italic)),
      m_size(new QDoubleSpinBox) {
    setWindowTitle(tr("Font"));
    setObjectName("CFontDlg1");
    m_name->setObjectName("name");
    m_name->setEditable(true);
    m_name->addItems(QFontDatabase::families());
    // A non-empty shown_name is displayed in place of name.
    m_name->setCurrentText(QString::fromStdString(start.shown_name.empty() ? start.name : start.shown_name));
    // Kept so that Choice() can tell the name shown at the start from a name the user really
    // picked.
    m_shown_name = m_name->currentText();
    m_size->setObjectName("size");
    m_size->setRange(k_size_least, k_size_most);
    m_size->setDecimals(1);
    // The change signals are connected only after this seeding, so setting the starting values
    // raises no changed flag.
    if (start.points > 0) {
        m_size->setValue(start.points);
    } else {
        m_size->setSpecialValueText(" ");
        // Lowering the minimum to 0 lets the value 0 show as the blank special text.
        m_size->setMinimum(0);
        m_size->setValue(0);
    }
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("&Font:"), m_name);
    auto* faces = new QHBoxLayout;
    faces->addWidget(m_bold);
    faces->addWidget(m_italic);
    form->addRow(tr("Font st&yle:"), faces);
    form->addRow(tr("&Size:"), m_size);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_name, &QComboBox::currentTextChanged, this, [this] { m_name_changed = true; });
    for (QCheckBox* box : {m_bold, m_italic}) {
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // A mixed face becomes a plain choice once touched.
            box->setTristate(false);
            m_face_changed = true;
        });
    }
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // The blank 0 counts as no size chosen. After any change the minimum returns to 1, so the
        // blank cannot be reached again.
        m_size_changed = value >= k_size_least;
        m_size->setMinimum(k_size_least);
    });
}

qv::app::font_choice CFontDlg1::Choice() const {
    qv::app::font_choice c = m_start;
    // The name shown at the start (a style's, for the program's own faces) is no face to apply.
    c.name_changed = m_name_changed && !m_name->currentText().trimmed().isEmpty() &&
                     m_name->currentText() != m_shown_name && m_name->currentText().toStdString() != m_start.name;
    if (c.name_changed) c.name = m_name->currentText().trimmed().toStdString();
    c.face_changed = m_face_changed;
    // A box the user never clicked may still be partly checked, and then it adds no bit. Clicking
    // Bold on a mixed start that leaves it checked gives face 1.
    if (c.face_changed)
        c.face = (m_bold->checkState() == Qt::Checked ? k_face_bold : 0) |
                 (m_italic->checkState() == Qt::Checked ? k_face_italic : 0);
    c.size_changed = m_size_changed;
    // The spin box gives a double, and font_choice keeps the size as a float.
    if (c.size_changed) c.points = static_cast<float>(m_size->value());
    return c;
}

}  // namespace qv::ui
