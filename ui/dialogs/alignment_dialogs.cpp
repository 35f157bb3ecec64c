/*
 * Builds and runs the small alignment dialogs, and stores the choices a user makes as defaults.
 * COptionDlg takes its captions, radio labels, profile key and factory option from one of three
 * option_dialog_description tables chosen by describe(). CScriptBoxAlignment does the same for a
 * script mode and a shift, using a pair of profile keys picked by box level. CFrameCornerDlg lays
 * out one picture radio per frame type. In every dialog, Preview hands the current choice to a
 * callback supplied by the caller. Make Default and Use Default write to and read from the
 * settings section of the profile.
 */
#include "ui/dialogs/alignment_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

#include "app/program_settings.h"
#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"
#include "ui/palettes/palette_pictures.h"

namespace qv::ui {

namespace {

using qv::app::option_dialog;
using qv::platform::k_section_settings;

// Factory option 2 is also what Make Default writes when no radio is checked. This is the only
// table of the three that shows the Use Default button.
const option_dialog_description k_fence = {
    "Fence Alignment",
    {"Baseline aligned\nHeight balanced", "Baseline aligned\nHeight adjusted", "Center aligned\nHeight adjusted",
     "Baseline aligned\nHeight semi-fixed", "Center aligned\nHeight semi-fixed", "Baseline aligned\nHeight fixed"},
    "valign",
    2,
    2,
    true,
    nullptr,
    "&Factory Setting",
};
// A default_without_choice of -1 makes Make Default write nothing when no radio is checked. The
// note is shown as a label under the radios.
const option_dialog_description k_large_operator = {
    "Large Operator Alignment",
    {"Baseline", "Center"},
    "lopalign",
    0,
    -1,
    false,
    "Multi-lined box is always Center-aligned, regardless of the above setting.",
    "&Factory Settting",
};
const option_dialog_description k_template = {
    "Vertical Alignment for Templates",
    {"Baseline", "Center", "Bottom"},
    "ralign",
    0,
    0,
    false,
    nullptr,
    "&Factory Settting",
};
// The fence dialog keeps the option it opened with, which Cancel puts back.
constexpr const char* k_fence_undo_key = "FUndoApply";

// Each extra button takes ActionRole, so it sits in the same box as OK and Cancel. The text is
// translated here, so callers pass untranslated literals.
QPushButton* add_button(QDialogButtonBox* box, const char* text) {
    return box->addButton(QObject::tr(text), QDialogButtonBox::ActionRole);
}

// The script box defaults of a box level: the mode's key and the shift's.
struct script_keys {
    const char* mode;
    const char* shift;
};
// Only levels 1 and 2 have their own keys. Level 0, and any other value, share the plain keys.
script_keys keys_of_level(int level) {
    if (level == 1) return {"sbalign1", "sbalign1val"};
    if (level == 2) return {"sbalign2", "sbalign2val"};
    return {"sbalign", "sbalignval"};
}

// Each entry's index is its radio's id and the mode number. The last entry, at k_shifted_mode, is
// the only mode that uses the shift.
constexpr const char* k_script_modes[] = {
    "Auto alignment",
    "Force align to a Character's sub/superscript location",
    "Force align to a Template's sub/superscript location",
    "Force align Edge to the Edge of Char or Template",
    "Force align Center to the Edge of Char or Template",
    "Force align Baseline to the Edge shifted by",
};
constexpr int k_shifted_mode = 5;
// Bounds of the shift spin box in both directions, in percent.
constexpr int k_shift_limit = 100;

}  // namespace

// Only fence and large_operator have their own tables. template_align, and any value outside the
// enum, fall through to k_template.
const option_dialog_description& describe(option_dialog which) {
    switch (which) {
        case option_dialog::fence:
            return k_fence;
        case option_dialog::large_operator:
            return k_large_operator;
        case option_dialog::template_align:
            break;
    }
    return k_template;
}

// ---------------------------------------------------------------------------------------------

COptionDlg::COptionDlg(option_dialog which, int initial, std::function<void(int)> preview, QWidget* parent)
    : QDialog(parent), m_which(which), m_options(new QButtonGroup(this)), m_preview(std::move(preview)) {
    // Radios are laid out in one row in table order, followed by the optional note and the button
    // box. The Use Default button is added only where the description asks for it.
    const option_dialog_description& d = describe(which);
    setWindowTitle(tr(d.caption));
    setObjectName("COptionDlg");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    for (std::size_t i = 0; i < d.options.size(); ++i) {
        auto* radio = new QRadioButton(tr(d.options[i]));
        radio->setObjectName(QString("option_%1").arg(i));
        // The button id equals the option index, so checkedId() is the option number, or -1 when
        // none is checked.
        m_options->addButton(radio, static_cast<int>(i));
        row->addWidget(radio);
    }
    layout->addLayout(row);
    if (d.note != nullptr) layout->addWidget(new QLabel(tr(d.note)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(add_button(buttons, "&Preview"), &QPushButton::clicked, this, &COptionDlg::Preview);
    connect(add_button(buttons, d.factory_caption), &QPushButton::clicked, this, &COptionDlg::FactorySetting);
    connect(add_button(buttons, "&Make Default"), &QPushButton::clicked, this, &COptionDlg::MakeDefault);
    if (d.use_default_button)
        connect(add_button(buttons, "&Use Default"), &QPushButton::clicked, this, &COptionDlg::UseDefault);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetValue(initial);
    // For the fence dialog only, the option the dialog opened with is written to the profile under
    // the undo key. This happens after SetValue, so it stores the caller's value even if that
    // value checks no radio.
    if (which == option_dialog::fence) qv::platform::profile().write_int(k_section_settings, k_fence_undo_key, initial);
}

int COptionDlg::Value() const { return m_options->checkedId(); }

void COptionDlg::SetValue(int option) {
    // An option out of range leaves every radio unchecked.
    m_options->setExclusive(false);
    // Exclusivity is turned off first because an exclusive group will not let its checked button
    // be unchecked. Without this, an out-of-range option would leave the previous radio checked.
    for (QAbstractButton* b : m_options->buttons()) b->setChecked(m_options->id(b) == option);
    m_options->setExclusive(true);
}

void COptionDlg::Preview() {
    // Nothing is previewed when no radio is checked or no callback was given.
    if (m_preview && Value() >= 0) m_preview(Value());
}

void COptionDlg::FactorySetting() { SetValue(describe(m_which).factory); }

void COptionDlg::MakeDefault() {
    const option_dialog_description& d = describe(m_which);
    // With nothing checked, the large operator dialog (-1) writes nothing. The fence dialog writes
    // 2 and the template dialog writes 0.
    const int value = Value() >= 0 ? Value() : d.default_without_choice;
    if (value < 0) return;
    if (m_which == option_dialog::template_align) {
        // New templates take it at once.
        qv::app::set_program_flag(qv::platform::profile(), ceqn_program(), qv::app::program_flag::template_valign,
                                  value);
    } else {
        qv::platform::profile().write_int(k_section_settings, d.default_key, value);
    }
}

void COptionDlg::UseDefault() {
    const option_dialog_description& d = describe(m_which);
    // A stored value outside the option range falls back to the factory option. For example, a
    // stored 7 in the six-option fence dialog checks option 2.
    const int stored = qv::platform::profile().get_int(k_section_settings, d.default_key, d.factory);
    const int count = static_cast<int>(d.options.size());
    SetValue(stored >= 0 && stored < count ? stored : d.factory);
}

// ---------------------------------------------------------------------------------------------

CScriptBoxAlignment::CScriptBoxAlignment(int level, int mode, int shift, std::function<void(int, int)> preview,
                                         QWidget* parent)
    : QDialog(parent),
      m_level(level),
      m_modes(new QButtonGroup(this)),
      m_shift(new QSpinBox),
      m_percent(new QComboBox),
      m_preview(std::move(preview)) {
    setWindowTitle(tr("Sub/Superscript box alignment"));
    setObjectName("CScriptBoxAlignment");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        tr("Select one of the following Alignment options for current box size of subscript or superscript box. "
           "Each of Subscript, Sub-subscript, and Subsub-subscript size can have its own default Alignment "
           "option."));
    // The long heading wraps at the width of the options rather than stretching the dialog.
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* level_box = new QComboBox;
    // The combo box holds only the level the dialog was opened for; it shows the level and offers
    // no choice.
    level_box->addItem(level == 1   ? tr("Sub-subscript box")
                       : level == 2 ? tr("Sub-sub-subscript box")
                                    : tr("Super/Subscript box"));
    layout->addWidget(level_box);
    auto* group = new QGroupBox(tr("For the current Script box size:"));
    auto* grid = new QGridLayout(group);
    for (int i = 0; i <= k_shifted_mode; ++i) {
        auto* radio = new QRadioButton(tr(k_script_modes[i]));
        radio->setObjectName(QString("mode_%1").arg(i));
        m_modes->addButton(radio, i);
        grid->addWidget(radio, i, 0);
    }
    m_shift->setObjectName("shift");
    m_shift->setRange(-k_shift_limit, k_shift_limit);
    m_percent->addItem("%");
    // The shift spin box, the "%" combo and the range label share the grid row of the last mode,
    // in columns 1 to 3.
    grid->addWidget(m_shift, k_shifted_mode, 1);
    grid->addWidget(m_percent, k_shifted_mode, 2);
    grid->addWidget(new QLabel(tr("(-100 through 100)")), k_shifted_mode, 3);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(add_button(buttons, "&Preview"), &QPushButton::clicked, this, &CScriptBoxAlignment::Preview);
    connect(add_button(buttons, "&Factory Setting"), &QPushButton::clicked, this, &CScriptBoxAlignment::FactorySetting);
    connect(add_button(buttons, "&Use Default"), &QPushButton::clicked, this, &CScriptBoxAlignment::UseDefault);
    connect(add_button(buttons, "&Make Default"), &QPushButton::clicked, this, &CScriptBoxAlignment::MakeDefault);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Only clicks reach FollowMode through this connection. Changes made in code go through
    // SetMode, which calls FollowMode itself.
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { FollowMode(); });
    // SetMode runs first so that the shift controls are already enabled or disabled when the shift
    // value is set.
    SetMode(mode);
    SetShift(shift);
}

// Returns 0 when no radio is checked, so callers always get a valid mode.
int CScriptBoxAlignment::Mode() const { return std::max(0, m_modes->checkedId()); }
int CScriptBoxAlignment::Shift() const { return m_shift->value(); }

void CScriptBoxAlignment::SetMode(int mode) {
    // A mode out of range selects the first option.
    QAbstractButton* radio = m_modes->button(mode >= 1 && mode <= k_shifted_mode ? mode : 0);
    radio->setChecked(true);
    FollowMode();
}

// QSpinBox clamps the value to its range, so 150 becomes 100 and -150 becomes -100.
void CScriptBoxAlignment::SetShift(int shift) { m_shift->setValue(shift); }

void CScriptBoxAlignment::FollowMode() {
    // The shift and its unit can be edited only in the shifted mode.
    const bool shifted = Mode() == k_shifted_mode;
    m_shift->setEnabled(shifted);
    m_percent->setEnabled(shifted);
}

void CScriptBoxAlignment::Preview() {
    if (m_preview) m_preview(Mode(), Shift());
}

void CScriptBoxAlignment::FactorySetting() {
    SetMode(0);
    SetShift(0);
}

void CScriptBoxAlignment::UseDefault() {
    const script_keys keys = keys_of_level(m_level);
    // A missing key gives mode 0 and shift 0. A stored mode above 5 also ends up as mode 0,
    // through SetMode.
    SetMode(qv::platform::profile().get_int(k_section_settings, keys.mode, 0));
    SetShift(qv::platform::profile().get_int(k_section_settings, keys.shift, 0));
}

void CScriptBoxAlignment::MakeDefault() {
    const script_keys keys = keys_of_level(m_level);
    // The shift is stored even when the mode does not use it.
    qv::platform::profile().write_int(k_section_settings, keys.mode, Mode());
    qv::platform::profile().write_int(k_section_settings, keys.shift, Shift());
}

// ---------------------------------------------------------------------------------------------

namespace {

// What each frame type looks like, for the picture's tooltip and the readers of the screen.
constexpr std::array<const char*, k_frame_type_count> k_frame_type_names = {
    "Box",
    "Top and left sides",
    "Top and right sides",
    "Left and bottom sides",
    "Right and bottom sides",
    "Top and bottom sides",
    "Left and right sides",
    "Circle",
    "Ellipse",
    "Rounded ends",
    "Rounded corners",
    "Concave corners",
    "Bevelled corners",
    "Notched corners",
    "Stepped corners",
    "Interlaced corners",
    "Triangle up",
    "Triangle right",
    "Fitted triangle up",
    "Right triangle, right angle at left",
    "Triangle down",
    "Triangle left",
    "Fitted triangle down",
    "Right triangle, right angle at right",
    "Diamond",
    "Parallelogram leaning right",
    "Trapezoid",
    "Parallelogram leaning left",
    "Inverted trapezoid",
    "Pentagon",
    "Hexagon",
    "Long hexagon",
    "Arrow right",
    "Notched sides",
    "Arrow left",
    "Octagon",
    "Star",
};

// The side of a frame type's picture at 100 %, a palette button's.
constexpr int k_frame_picture_side = 32;
// The 37 types fill four rows of 8 and a fifth row of 5.
constexpr int k_frame_columns = 8;

}  // namespace

// Returns an empty view for any type outside 0 to 36, so callers need no bounds check of their
// own.
std::string_view frame_type_name(int frame_type) {
    return frame_type >= 0 && frame_type < k_frame_type_count ? k_frame_type_names[static_cast<std::size_t>(frame_type)]
                                                              : std::string_view();
}

CFrameCornerDlg::CFrameCornerDlg(int frame_type, bool can_change, QWidget* parent)
    : QDialog(parent), m_types(new QButtonGroup(this)), m_change(new QCheckBox(tr("Change the current Frame"))) {
    setWindowTitle(tr("Frame Types and Corner Options"));
    setObjectName("CFrameCornerDlg");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Please choose a frame type")));
    auto* grid = new QGridLayout;
    // Painted for the screen's pixels, so that a scaled screen shows sharp frames.
    const double ratio = devicePixelRatioF();
    // The side is in device pixels. At ratio 1.5 a 32-pixel picture is painted at 48 by 48.
    const int side = static_cast<int>(k_frame_picture_side * ratio);
    for (int i = 0; i < k_frame_type_count; ++i) {
        auto* radio = new QRadioButton;
        radio->setObjectName(QString("type_%1").arg(i));
        const QString name = tr(k_frame_type_names[static_cast<std::size_t>(i)]);
        radio->setToolTip(name);
        radio->setAccessibleName(name);
        QImage picture = palette_pictures::shared().frame(i, side);
        if (picture.isNull()) {
            radio->setText(name);
        } else {
            QImage framed(side, side, QImage::Format_RGB32);
            framed.fill(k_picture_cell);
            {
                // The painter lives in its own block, so painting has ended before framed is used
                // below. The picture is centred in a square filled with the cell colour.
                QPainter p(&framed);
                p.drawImage(QPoint((side - picture.width()) / 2, (side - picture.height()) / 2), picture);
            }
            // Setting the device pixel ratio makes the 48-pixel image count as 32 logical pixels,
            // matching the icon size set below.
            framed.setDevicePixelRatio(ratio);
            radio->setIcon(QIcon(QPixmap::fromImage(framed)));
            radio->setIconSize(QSize(k_frame_picture_side, k_frame_picture_side));
        }
        m_types->addButton(radio, i);
        // Types run left to right, eight per row. Type 36, for example, lands in row 4, column 4.
        grid->addWidget(radio, i / k_frame_columns, i % k_frame_columns);
    }
    layout->addLayout(grid);
    m_change->setObjectName("change_current");
    m_change->setEnabled(can_change);
    layout->addWidget(m_change);
    layout->addWidget(
        new QLabel(tr("Frame type can be changed again from this dialog, if the template button is "
                      "clicked while the cursor is located inside a frame.")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetFrameType(frame_type);
}

// Returns type 0 when no radio is checked.
int CFrameCornerDlg::FrameType() const { return std::max(0, m_types->checkedId()); }

void CFrameCornerDlg::SetFrameType(int type) {
    m_types->button(type >= 0 && type < k_frame_type_count ? type : 0)->setChecked(true);
}

// A box that was checked but is disabled still reports false.
bool CFrameCornerDlg::ChangeCurrent() const { return m_change->isEnabled() && m_change->isChecked(); }

}  // namespace qv::ui
