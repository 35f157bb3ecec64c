/*
 * Lets the user edit a colour's name and value in one of several colour modes, along with its
 * separation and overprint. Every rule lives in the color_naming state and its free functions; the
 * dialog only forwards edits to them and then redraws everything from the state through Show. Show
 * sets widgets in code, so m_showing tells handlers that fire during Show to ignore their signals.
 * The name is copied into the state on every edit and again on OK.
 */
#include "ui/dialogs/color_name_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

using namespace qv::app;

// The value labels of each mode; an empty label hides its row.
constexpr const char* k_mode_labels[4][4] = {
    {"Red :", "Green :", "Blue :", ""},
    {"Cyan :", "Magenta :", "Yellow :", "Black :"},
    {"Black :", "Brightness :", "", ""},
    {"Red :", "Green :", "Blue :", ""},
};

// Red comes from the lowest byte, green from the next and blue from the third. For example,
// 0x0000FF gives pure red.
QColor screen_color(std::uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

}  // namespace

void CColorStatic::SetColor(QColor colour) {
    m_color = colour;
    update();
}

void CColorStatic::paintEvent(QPaintEvent*) {
    // The whole widget is filled with the colour, with no border.
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

CColorNameValue::CColorNameValue(const color_naming& state, QWidget* parent)
    : QDialog(parent),
      m_state(state),
      m_name(new QLineEdit),
      m_auto(new QCheckBox(tr("Name Automatically using Color Value"))),
      m_mode(new QComboBox),
      m_swatch(new CColorStatic),
      m_web(new QComboBox),
      m_note(new QLabel),
      m_process(new QRadioButton(tr("Process"))),
      m_spot(new QRadioButton(tr("Spot"))),
      m_overprint(new QButtonGroup(this)) {
    setObjectName("ColorNameValue");
    setWindowTitle(tr("Edit Color Name & Color Value"));
    // The Pick Color button calls through this function object. By default it opens the standard
    // colour dialog, starting from the current colour.
    pick_color = [this](QColor now) { return QColorDialog::getColor(now, this); };

    auto* layout = new QVBoxLayout(this);
    auto* name_group = new QGroupBox(tr("Color Name"));
    auto* name_layout = new QVBoxLayout(name_group);
    // The name field holds at most k_color_name_size characters.
    m_name->setMaxLength(k_color_name_size);
    name_layout->addWidget(m_name);
    name_layout->addWidget(m_auto);
    layout->addWidget(name_group);

    auto* mode_group = new QGroupBox(tr("Color Mode"));
    auto* grid = new QGridLayout(mode_group);
    for (const char* mode : k_color_mode_names) m_mode->addItem(tr(mode));
    grid->addWidget(m_mode, 0, 0, 1, 3);
    // Digits only, at most three: the limits of each mode are kept by the dialog's state.
    const QRegularExpression digits("[0-9]{0,3}");
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        m_labels[i] = new QLabel;
        m_values[i] = new QLineEdit;
        // The validator accepts one to three digits, or an empty field, so only numbers reach
        // OnValueEdited.
        m_values[i]->setValidator(new QRegularExpressionValidator(digits, m_values[i]));
        m_values[i]->setObjectName(QString("ColorValue%1").arg(i + 1));
        m_values[i]->setMaximumWidth(60);
        m_units[i] = new QLabel;
        grid->addWidget(m_labels[i], static_cast<int>(i) + 1, 0);
        grid->addWidget(m_values[i], static_cast<int>(i) + 1, 1);
        grid->addWidget(m_units[i], static_cast<int>(i) + 1, 2);
        const int field = static_cast<int>(i);
        // The field index is captured by value, so each field's edits reach OnValueEdited with its
        // own index.
        connect(m_values[i], &QLineEdit::textEdited, this,
                [this, field](const QString& text) { OnValueEdited(field, text); });
    }
    m_swatch->setMinimumSize(60, 60);
    m_swatch->setObjectName("ColorSwatch");
    grid->addWidget(m_swatch, 1, 3, 3, 1);
    auto* pick = new QPushButton(tr("Pick Color..."));
    grid->addWidget(pick, 4, 3);
    m_web->addItem(tr(k_custom_web_color));
    for (const web_color& c : web_colors()) {
        m_web->addItem(QString("%1  %2").arg(c.number).arg(QString::fromStdString(c.name)));
    }
    grid->addWidget(m_web, 5, 0, 1, 4);
    m_note->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_note, 6, 0, 1, 4);
    layout->addWidget(mode_group);

    auto* separation = new QGroupBox(tr("Color Separation in EPS/Printing"));
    auto* separation_layout = new QHBoxLayout(separation);
    separation_layout->addWidget(m_process);
    separation_layout->addWidget(m_spot);
    m_separation_group = separation;
    auto* overprint = new QGroupBox(tr("Overprint"));
    auto* overprint_layout = new QHBoxLayout(overprint);
    const char* overprint_texts[] = {"Default", "Off", "On"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(tr(overprint_texts[i]));
        m_overprint->addButton(button, i);
        overprint_layout->addWidget(button);
    }
    m_overprint_group = overprint;
    auto* lower = new QHBoxLayout;
    lower->addWidget(separation);
    lower->addWidget(overprint);
    layout->addLayout(lower);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // The name is copied once more before accepting, so the state always carries the text shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_state.name = m_name->text().toStdString();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.name = text.toStdString(); });
    // The current text is read before set_auto_name, so the state works from the latest typed
    // name.
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing) return;
        m_state.name = m_name->text().toStdString();
        set_auto_name(m_state, on);
        Show();
    });
    // activated fires only on user choice, so Show's setCurrentIndex does not call back into
    // change_color_mode.
    connect(m_mode, &QComboBox::activated, this, [this](int mode) {
        change_color_mode(m_state, mode);
        Show();
    });
    connect(m_web, &QComboBox::activated, this, [this](int index) {
        pick_web_color(m_state, index);
        Show();
    });
    // Both radios emit toggled when the choice moves. Only the one being turned on changes the
    // state; calls made during Show are skipped.
    connect(m_process, &QRadioButton::toggled, this, [this](bool on) {
        if (m_showing || !on) return;
        set_spot(m_state, 0);
        Show();
    });
    connect(m_spot, &QRadioButton::toggled, this, [this](bool on) {
        if (m_showing || !on) return;
        set_spot(m_state, 1);
        Show();
    });
    // The overprint id (0 Default, 1 Off, 2 On) is stored directly, with no redraw.
    connect(m_overprint, &QButtonGroup::idClicked, this, [this](int id) { m_state.overprint = id; });
    connect(pick, &QPushButton::clicked, this, [this] {
        // An invalid colour means the dialog was cancelled, and the state is left unchanged.
        const QColor chosen = pick_color(screen_color(color_naming_rgb(m_state)));
        if (!chosen.isValid()) return;
        pick_screen_color(m_state, chosen.red(), chosen.green(), chosen.blue());
        Show();
    });
    // The values are shown converted into the mode they open in.
    change_color_mode(m_state, m_state.mode);
    Show();
}

void CColorNameValue::OnValueEdited(int i, const QString& text) {
    bool ok = false;
    const unsigned value = text.isEmpty() ? 0u : text.toUInt(&ok);
    // Text that does not parse, or a value set_color_value rejects, restores the value kept in the
    // state. An empty field counts as 0.
    if ((!text.isEmpty() && !ok) || !set_color_value(m_state, i, value)) {
        // Above the limit: the value before stays, with the caret where it was.
        const int caret = std::max(0, m_values[static_cast<std::size_t>(i)]->cursorPosition() - 1);
        // After the restore, the caret goes back one place, where it stood before the rejected
        // keystroke. Typing at position 2, for example, leaves it at 2.
        m_values[static_cast<std::size_t>(i)]->setText(QString::number(m_state.values[i]));
        m_values[static_cast<std::size_t>(i)]->setCursorPosition(caret);
        return;
    }
    Show();
}

void CColorNameValue::Show() {
    // Raised while widgets are set from the state, so toggled handlers do not treat these changes
    // as user edits.
    m_showing = true;
    const int mode = m_state.mode;
    m_mode->setCurrentIndex(mode);
    // Text is rewritten only when it differs, since setText moves the caret to the end and would
    // disturb typing.
    if (m_name->text().toStdString() != m_state.name) m_name->setText(QString::fromStdString(m_state.name));
    m_auto->setChecked(m_state.auto_name);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const QString label = tr(k_mode_labels[mode][i]);
        const bool shown = !label.isEmpty();
        m_labels[i]->setText(label);
        m_labels[i]->setVisible(shown);
        m_values[i]->setVisible(shown);
        // Units are hidden in RGB mode. Web mode shows a value in hex, so 255 appears as "(0xFF)";
        // other modes show "%".
        m_units[i]->setVisible(shown && mode != color_mode_rgb);
        const QString value = QString::number(m_state.values[i]);
        if (m_values[i]->text() != value) m_values[i]->setText(value);
        m_units[i]->setText(mode == color_mode_web ? QString::asprintf("(0x%02X)", m_state.values[i]) : "%");
    }
    // In gray mode the second value field, and the separation and overprint groups below, are
    // disabled.
    m_values[1]->setEnabled(mode != color_mode_gray);
    const bool web = mode == color_mode_web;
    m_web->setVisible(web);
    m_note->setVisible(web);
    if (web) {
        m_web->setCurrentIndex(m_state.web_index);
        m_note->setText(QString::fromStdString(web_color_note(static_cast<int>(m_state.values[0]),
                                                              static_cast<int>(m_state.values[1]),
                                                              static_cast<int>(m_state.values[2]))));
    }
    m_separation_group->setEnabled(mode != color_mode_gray);
    m_overprint_group->setEnabled(mode != color_mode_gray);
    m_process->setChecked(m_state.spot == 0);
    m_spot->setChecked(m_state.spot != 0);
    // An overprint id with no button leaves the radios as they are.
    if (QAbstractButton* b = m_overprint->button(m_state.overprint)) b->setChecked(true);
    m_swatch->SetColor(screen_color(color_naming_rgb(m_state)));
    m_showing = false;
}

}  // namespace qv::ui
