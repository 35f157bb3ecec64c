/*
 * Builds the shape page: two space-kind lists, sum and integral shape lists each with a drawn
 * picture, and an arrowhead group. That group has a preset list, a preview and one CArrowValueSpin
 * per arrowhead value. load selects the lists from the settings, keeps the equation's left
 * arrowhead as m_document_values and shows it through ChoosePreset(0). collect writes the list
 * positions back and rebuilds both arrowheads from the spin values. Each spin reads the page's
 * current values through a callback, so its step limits depend on the others; any value change
 * redraws the preview.
 */
#include "ui/dialogs/prefs/shape_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

using qv::app::arrowhead_value;

// The captions follow arrowhead_value order, since the constructor labels spin i with caption i.
constexpr const char* k_value_captions[qv::app::k_arrowhead_value_count] = {
    "Arrow Height:", "Peak Distance:", "Center Distance:", "Line Thickness:", "Real size Scale:",
};
// The pictures of the shapes show the sign alone.
constexpr const char* k_sum_picture = "$$\\sum$$";
constexpr const char* k_integral_picture = "$$\\int$$";
// This gives a spin range of ±1048576, so setValue does not cut a loaded or preset value down to a
// step bound.
constexpr int k_any_value = 1 << 20;

// Texts are added in order, so a list position is the text's index in the span.
void fill(QComboBox* list, std::span<const char* const> texts) {
    for (const char* text : texts) list->addItem(QString::fromUtf8(text));
}

}  // namespace

// The callback returns all current values, so this spin's next value and arrow states can depend
// on the other values.
CArrowValueSpin::CArrowValueSpin(arrowhead_value which, std::function<qv::app::arrowhead_values()> values,
                                 QWidget* parent)
    : QSpinBox(parent), m_which(which), m_values(std::move(values)) {
    // Any value an equation holds is shown as it is; the clicks keep to the bounds (stepBy).
    setRange(-k_any_value, k_any_value);
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The number is changed by the arrows only, as the page shows it.
    setReadOnly(true);
}

// The base step is not used. arrowhead_value_after gives the value the clicks lead to, or nothing,
// in which case the value stays. For example, the scale's up arrow passes -1. setValue then emits
// valueChanged, and the page redraws its preview.
void CArrowValueSpin::stepBy(int steps) {
    // The scale's number is the denominator: up makes the head larger, the number smaller.
    const int clicks = m_which == arrowhead_value::scale ? -steps : steps;
    qv::app::arrowhead_values now = m_values();
    if (auto next = qv::app::arrowhead_value_after(now, m_which, clicks)) setValue(*next);
}

// Each arrow is enabled only when one click that way has a next value, so the arrows grey out
// exactly where stepBy would do nothing.
QAbstractSpinBox::StepEnabled CArrowValueSpin::stepEnabled() const {
    if (!isEnabled()) return StepNone;
    const qv::app::arrowhead_values now = m_values();
    // This mirrors the flip in stepBy, so the scale's up arrow tests -1 clicks.
    const int up = m_which == arrowhead_value::scale ? -1 : 1;
    StepEnabled enabled = StepNone;
    if (qv::app::arrowhead_value_after(now, m_which, up)) enabled |= StepUpEnabled;
    if (qv::app::arrowhead_value_after(now, m_which, -up)) enabled |= StepDownEnabled;
    return enabled;
}

QString CArrowValueSpin::textFromValue(int value) const {
    // The scale is shown as its reciprocal; for example, 4 reads "1/4".
    return m_which == arrowhead_value::scale ? QString("1/%1").arg(value) : QString::number(value);
}

// m_document_values starts as the first preset's values until load replaces them.
CDefineShapePage::CDefineShapePage(QWidget* parent)
    : QWidget(parent),
      m_space_bar(new QComboBox(this)),
      m_shift_space(new QComboBox(this)),
      m_sum(new QComboBox(this)),
      m_sum_picture(new QLabel(this)),
      m_integral(new QComboBox(this)),
      m_integral_picture(new QLabel(this)),
      m_preset(new QComboBox(this)),
      m_preview(new CArrowPreviewItem(this)),
      m_document_values(qv::app::arrowhead_presets()[0].values) {
    fill(m_space_bar, qv::app::space_kind_texts());
    fill(m_shift_space, qv::app::space_kind_texts());
    fill(m_sum, qv::app::sum_shape_texts());
    fill(m_integral, qv::app::integral_shape_texts());
    // Presets are listed in arrowhead_presets() order, the order ChoosePreset indexes.
    for (const auto& preset : qv::app::arrowhead_presets()) m_preset->addItem(QString::fromUtf8(preset.name));

    auto* spaces = new QGroupBox("Default Space Width for Space bar key", this);
    auto* space_form = new QFormLayout(spaces);
    space_form->addRow("Space bar key:", m_space_bar);
    space_form->addRow("Shift + Space bar key:", m_shift_space);

    auto* shapes = new QGroupBox("Template symbol shape", this);
    auto* shape_grid = new QGridLayout(shapes);
    // Both pictures are drawn at k_shape_picture_size, so their labels are fixed to it.
    for (QLabel* picture : {m_sum_picture, m_integral_picture}) {
        picture->setFixedSize(k_shape_picture_size);
        picture->setAlignment(Qt::AlignCenter);
    }
    shape_grid->addWidget(new QLabel("SUM (Sigma) Shape:", shapes), 0, 0);
    shape_grid->addWidget(m_sum, 0, 1);
    shape_grid->addWidget(m_sum_picture, 0, 2);
    shape_grid->addWidget(new QLabel("Integral Shape:", shapes), 1, 0);
    shape_grid->addWidget(m_integral, 1, 1);
    shape_grid->addWidget(m_integral_picture, 1, 2);

    auto* arrows = new QGroupBox("Arrow and Harpoon head shape", this);
    auto* arrow_layout = new QHBoxLayout(arrows);
    auto* arrow_left = new QVBoxLayout;
    arrow_left->addWidget(m_preset);
    m_preview->setMinimumSize(160, 120);
    arrow_left->addWidget(m_preview, 1);
    auto* value_form = new QFormLayout;
    for (int i = 0; i < qv::app::k_arrowhead_value_count; ++i) {
        const auto which = static_cast<arrowhead_value>(i);
        // The callback captures the page; a spin created early in this loop sees 0 for the spins
        // not yet made (see ArrowValues).
        auto* spin = new CArrowValueSpin(
            which, [this] { return ArrowValues(); }, arrows);
        m_spins[static_cast<std::size_t>(i)] = spin;
        value_form->addRow(k_value_captions[i], spin);
        // Each value change redraws the preview. ChoosePreset blocks these signals and redraws
        // once.
        connect(spin, &QSpinBox::valueChanged, this, [this] { ShowArrowValues(); });
    }
    arrow_layout->addLayout(arrow_left, 1);
    arrow_layout->addLayout(value_form);

    auto* page = new QVBoxLayout(this);
    page->addWidget(spaces);
    page->addWidget(shapes);
    page->addWidget(arrows, 1);

    // currentIndexChanged also fires on load's setCurrentIndex, so the pictures follow the
    // settings as well as the user.
    connect(m_sum, &QComboBox::currentIndexChanged, this, [this] { ShowShapes(); });
    connect(m_integral, &QComboBox::currentIndexChanged, this, [this] { ShowShapes(); });
    // activated fires only for a user's choice; load calls ChoosePreset itself.
    connect(m_preset, &QComboBox::activated, this, [this](int position) { ChoosePreset(position); });
}

qv::app::arrowhead_values CDefineShapePage::ArrowValues() const {
    qv::app::arrowhead_values values;
    // A missing spin counts as 0, which covers calls made while the constructor is still creating
    // spins.
    for (std::size_t i = 0; i < m_spins.size(); ++i) values.v[i] = m_spins[i] != nullptr ? m_spins[i]->value() : 0;
    return values;
}

void CDefineShapePage::load(const qv::app::style_sheet_settings& settings) {
    m_space_bar->setCurrentIndex(qv::app::space_kind_entry(settings.space_bar_code));
    m_shift_space->setCurrentIndex(qv::app::space_kind_entry(settings.shift_space_code));
    // Shapes are stored from 1, so shape 1 is position 0; a stored 0 leaves no selection.
    m_sum->setCurrentIndex(settings.sum_shape - 1);
    m_integral->setCurrentIndex(settings.integral_shape - 1);
    // Only the left arrowhead is read; collect builds both heads from the one set of values.
    m_document_values = qv::app::arrowhead_values_of(settings.left_arrowhead);
    // Position 0 shows the document's values and enables the spins.
    ChoosePreset(0);
    ShowShapes();
}

void CDefineShapePage::collect(qv::app::style_sheet_settings& settings) const {
    settings.space_bar_code = static_cast<std::int16_t>(qv::app::space_code_of_entry(m_space_bar->currentIndex()));
    settings.shift_space_code = static_cast<std::int16_t>(qv::app::space_code_of_entry(m_shift_space->currentIndex()));
    // With no selection, the stored shape stays as it was.
    if (m_sum->currentIndex() >= 0) settings.sum_shape = m_sum->currentIndex() + 1;
    if (m_integral->currentIndex() >= 0) settings.integral_shape = m_integral->currentIndex() + 1;
    // A preset's outlines are the ones its five values describe.
    qv::app::build_arrowheads(ArrowValues(), settings.left_arrowhead, settings.right_arrowhead);
}

void CDefineShapePage::ChoosePreset(int position) {
    const auto presets = qv::app::arrowhead_presets();
    // A position outside the preset list changes nothing.
    if (position < 0 || position >= static_cast<int>(presets.size())) return;
    if (m_preset->currentIndex() != position) m_preset->setCurrentIndex(position);
    const qv::app::arrowhead_values& values =
        position == 0 ? m_document_values : presets[static_cast<std::size_t>(position)].values;
    for (std::size_t i = 0; i < m_spins.size(); ++i) {
        // Blocking stops each setValue from redrawing the preview; it is drawn once below.
        const QSignalBlocker quiet(m_spins[i]);
        m_spins[i]->setValue(values.v[i]);
        // Spins can be stepped only for the equation's own head; a preset's values are fixed.
        m_spins[i]->setEnabled(position == 0);
    }
    ShowArrowValues();
}

void CDefineShapePage::ShowArrowValues() {
    const qv::app::arrowhead_values v = ArrowValues();
    qv::app::arrow_preview_values preview;
    // The preview takes four of the values; the scale is not drawn.
    preview.head_height = v[arrowhead_value::height];
    preview.back_x = v[arrowhead_value::peak];
    preview.joint_x = v[arrowhead_value::center];
    preview.shaft = v[arrowhead_value::thickness];
    m_preview->SetValues(preview);
}

void CDefineShapePage::ShowShapes() {
    // Pictures are drawn for the screen's pixel ratio so they stay sharp on high-density displays.
    const double ratio = devicePixelRatioF();
    const int sum = m_sum->currentIndex();
    const int integral = m_integral->currentIndex();
    // The shape passed is the list position plus one, with 0 for the other sign; no selection
    // clears the picture.
    m_sum_picture->setPixmap(
        sum < 0 ? QPixmap()
                : QPixmap::fromImage(equation_picture(k_sum_picture, k_shape_picture_size, ratio, sum + 1, 0)));
    m_integral_picture->setPixmap(
        integral < 0
            ? QPixmap()
            : QPixmap::fromImage(equation_picture(k_integral_picture, k_shape_picture_size, ratio, 0, integral + 1)));
}

}  // namespace qv::ui
