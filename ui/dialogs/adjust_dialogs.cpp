/*
 * Two modal dialogs that change the document while open. CAdjustFenceHeight sets the height step
 * of the fence at the cursor and can change the document's fence increment. CAdjustLineSpacing
 * sets the current line's leading and trailing space and the minimum line gap. Each Preview
 * applies the values and adds the undo steps it made to m_previews. accept takes those steps back
 * and applies once, so undo sees a single step. reject puts back the values saved when the dialog
 * opened.
 */
#include "ui/dialogs/adjust_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/commands/command_map.h"
#include "app/commands/structure_commands.h"
#include "app/document/quorvelix_doc.h"
#include "app/values/value_helpers.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

constexpr int k_step_most = 10;
// Steps run from +10 down to -10: 21 entries.
constexpr int k_step_count = 2 * k_step_most + 1;
constexpr int k_readout_decimals = 3;
constexpr int k_increment_digits = 6;
// The line sizes whose lines keep the sub-line gap.
constexpr int k_sub_line_sizes[] = {1, 2, 4, 9, 10};

QComboBox* unit_combo(int first, const char* name) {
    auto* units = new QComboBox;
    units->setObjectName(name);
    // Combo index 0 is unit first, so index + first gives the unit back; the list always ends at
    // pica.
    for (int u = first; u <= cunit::unit_pica; ++u) units->addItem(k_all_units[u - cunit::unit_percent]);
    return units;
}

QDialogButtonBox* buttons_with_preview(QDialog* dialog, QPushButton*& preview) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The Preview button is handed back through preview for the caller to connect; it has no role
    // that closes the dialog.
    preview = buttons->addButton(QObject::tr("&Preview"), QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

std::string unit_suffix(int unit) {
    // The buffer starts zeroed, so the returned string ends at the suffix the unit writes.
    char suffix[cunit::suffix_size] = {};
    cunit(unit, 0).unit_suffix(suffix);
    return suffix;
}

// The height of the fence's content at a view scale of 100 percent, in points.
float fence_content_points(const qv::app::CQuorvelixDoc& doc, const ceq* fence) {
    // Returns 0 without a fence or at scale 0, so the division below never meets zero.
    if (fence == nullptr || doc.scale == 0) return 0;
    for (const ceq* c = fence->first_child; c != nullptr; c = c->next)
        if (c->kind == ceq_kind_box)
            return static_cast<float>(c->box.height()) * 100.0f / static_cast<float>(doc.scale);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CAdjustFenceHeight::CAdjustFenceHeight(qv::app::CQuorvelixDoc& doc, ceq* fence, int step, QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_fence(fence),
      m_initial_step(step),
      m_saved_increment(*doc.spacing_unit(spacing_fence_height_increment)),
      m_steps(new QComboBox),
      m_readout_unit(unit_combo(cunit::unit_percent, "readout_unit")),
      m_change(new QCheckBox(tr("Change the incremental Unit Value"))),
      m_increment(new QLineEdit),
      m_increment_unit(unit_combo(cunit::unit_percent, "increment_unit")),
      m_each_end(new QLabel("0")),
      m_total(new QLabel("0")) {
    setWindowTitle(tr("Adjust Fence Height"));
    setObjectName("CAdjustFenceHeight");
    m_steps->setObjectName("steps");
    for (int i = 0; i < k_step_count; ++i) {
        // Entry i shows step 10 - i, with a + on positive steps.
        const int s = k_step_most - i;
        m_steps->addItem(s > 0 ? QString("+%1").arg(s) : QString::number(s));
    }
    // Index = 10 - step, so step 3 selects entry 7; steps outside plus or minus 10 are clamped
    // first.
    m_steps->setCurrentIndex(k_step_most - std::clamp(step, -k_step_most, k_step_most));
    m_change->setObjectName("change_increment");
    m_increment->setObjectName("increment");
    m_increment->setMaxLength(k_increment_digits);
    // The increment is shown as a whole number, rounded, to suit the digits-only filter.
    m_increment->setText(QString::number(static_cast<int>(std::lround(m_saved_increment.value))));
    m_increment_unit->setCurrentIndex(std::clamp(m_saved_increment.unit - cunit::unit_percent, 0, 5));
    // The increment and its unit stay locked until the change box is ticked.
    m_increment->setEnabled(false);
    m_increment_unit->setEnabled(false);
    m_each_end->setObjectName("each_end");
    m_total->setObjectName("total");

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Increase/Decrease level for this Fence:")), 0, 0);
    grid->addWidget(m_steps, 0, 1);
    grid->addWidget(new QLabel(tr("(This value is for the current Fence where the cursor is located at.)")), 1, 0, 1,
                    3);
    grid->addWidget(new QLabel(tr("Adjusted Height on each end:")), 2, 0);
    grid->addWidget(m_each_end, 2, 1);
    grid->addWidget(m_readout_unit, 2, 2);
    grid->addWidget(new QLabel(tr("Total Fence Height:")), 3, 0);
    grid->addWidget(m_total, 3, 1);
    grid->addWidget(new QLabel(tr("Incremental Unit for Fences:")), 4, 0);
    grid->addWidget(m_change, 5, 0);
    grid->addWidget(m_increment, 5, 1);
    grid->addWidget(m_increment_unit, 5, 2);
    layout->addLayout(grid);
    layout->addWidget(
        new QLabel(tr("(This value is from Preferences->Spacing->Fence setting pane, and valid for the "
                      "current document-wide.)")));
    QPushButton* preview = nullptr;
    layout->addWidget(buttons_with_preview(this, preview));
    connect(preview, &QPushButton::clicked, this, &CAdjustFenceHeight::Preview);
    connect(m_change, &QCheckBox::toggled, this, [this](bool on) {
        m_increment->setEnabled(on);
        m_increment_unit->setEnabled(on);
        UpdateReadouts();
    });
    connect(m_steps, &QComboBox::currentIndexChanged, this, &CAdjustFenceHeight::UpdateReadouts);
    connect(m_readout_unit, &QComboBox::currentIndexChanged, this, &CAdjustFenceHeight::UpdateReadouts);
    // textEdited filters only the user's edits, while textChanged also sees the filter's own
    // setText, so the readouts always follow the filtered text.
    connect(m_increment, &QLineEdit::textEdited, this, &CAdjustFenceHeight::IncrementEdited);
    connect(m_increment, &QLineEdit::textChanged, this, &CAdjustFenceHeight::UpdateReadouts);
    connect(m_increment_unit, &QComboBox::currentIndexChanged, this, &CAdjustFenceHeight::UpdateReadouts);
    // Fills the readouts for the starting step before the dialog shows.
    UpdateReadouts();
}

int CAdjustFenceHeight::Step() const { return k_step_most - m_steps->currentIndex(); }

cunit CAdjustFenceHeight::IncrementLength() const {
    // Unticked, the document's current increment is used and the fields are ignored.
    if (!m_change->isChecked()) return *m_doc.spacing_unit(spacing_fence_height_increment);
    return cunit(m_increment_unit->currentIndex() + cunit::unit_percent, m_increment->text().toFloat());
}

void CAdjustFenceHeight::IncrementEdited() {
    // Typed or pasted, only the digits stay; an emptied field is 0, and the caret stays among the
    // digits it stood among.
    const QString text = m_increment->text();
    const int caret = m_increment->cursorPosition();
    QString digits;
    int digits_before_caret = 0;
    for (int i = 0; i < text.size(); ++i) {
        // For example, "1a2" with the caret at 2 keeps "12" and puts the caret after the 1.
        if (text[i] < QChar('0') || text[i] > QChar('9')) continue;
        digits += text[i];
        if (i < caret) ++digits_before_caret;
    }
    if (digits.isEmpty()) digits = "0";
    // Text already made only of digits is left alone, so the caret is not moved.
    if (digits == text) return;
    m_increment->setText(digits);
    // The new caret position is bounded by the text's length; "abc" becomes "0" with the caret
    // after it.
    m_increment->setCursorPosition(std::min(digits_before_caret, static_cast<int>(digits.size())));
}

void CAdjustFenceHeight::UpdateReadouts() {
    const int unit = m_readout_unit->currentIndex() + cunit::unit_percent;
    // Percentages count from the equation's full size.
    const float base = m_doc.sizes[0].to_points(0);
    const float increment = IncrementLength().value_in(unit, base);
    const float s = static_cast<float>(Step());
    // Each end gets half of step times increment: step 4 with a 2 point increment gives 4 on each
    // end.
    m_each_end->setText(QString::fromStdString(qv::app::format_decimal(s * increment * 0.5f, k_readout_decimals)));
    const float content = cunit(cunit::unit_point, fence_content_points(m_doc, m_fence)).value_in(unit, base);
    // The total adds the fence content to the full adjustment: 8 plus the content in that example.
    // Only the total shows the unit suffix.
    m_total->setText(QString::fromStdString(qv::app::format_decimal(s * increment + content, k_readout_decimals) +
                                            unit_suffix(unit)));
}

void CAdjustFenceHeight::Apply() {
    // The document's increment changes only when the box is ticked, and before the fence is
    // adjusted, so the adjustment uses the new increment.
    if (m_change->isChecked()) *m_doc.spacing_unit(spacing_fence_height_increment) = IncrementLength();
    m_previews += qv::app::ApplyFenceHeight(m_doc, Step());
}

void CAdjustFenceHeight::Preview() { Apply(); }

void CAdjustFenceHeight::accept() {
    // The previews' steps go, the choice is one.
    qv::app::TakeBackPreviews(m_doc, m_previews);
    Apply();
    // The final application is not counted as a preview.
    m_previews = 0;
    QDialog::accept();
}

void CAdjustFenceHeight::reject() {
    *m_doc.spacing_unit(spacing_fence_height_increment) = m_saved_increment;
    qv::app::ApplyFenceHeight(m_doc, m_initial_step);
    qv::app::view_refresh(m_doc);
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------

CAdjustLineSpacing::CAdjustLineSpacing(qv::app::CQuorvelixDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
    setWindowTitle(tr("Adjust Line Spacing for the current Line"));
    setObjectName("CAdjustLineSpacing");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Leading and Trailing Space for this line (-127 ~ 127pt):")));
    auto* form = new QGridLayout;
    const char* labels[] = {"Leading Space:", "Trailing Space:", "Minimum Gap between Lines:"};
    const char* names[] = {"leading", "trailing", "gap"};
    for (int i = 0; i < 3; ++i) {
        field& f = m_fields[i];
        // Leading and trailing start their unit lists at points; the gap also offers percent.
        f.first_unit = i < 2 ? cunit::unit_point : cunit::unit_percent;
        f.value = new QLineEdit;
        f.value->setObjectName(names[i]);
        f.unit = unit_combo(f.first_unit, (std::string(names[i]) + "_unit").c_str());
        form->addWidget(new QLabel(tr(labels[i])), i, 0);
        form->addWidget(f.value, i, 1);
        form->addWidget(f.unit, i, 2);
    }
    layout->addLayout(form);
    QPushButton* preview = nullptr;
    layout->addWidget(buttons_with_preview(this, preview));
    connect(preview, &QPushButton::clicked, this, &CAdjustLineSpacing::Preview);

    m_line = doc.caret_box;
    const auto* record = m_line != nullptr ? dynamic_cast<const cinfo_box*>(m_line->info) : nullptr;
    // Without a box record under the caret, the fields stay empty and unconnected and m_line stays
    // null, so Preview and reject change nothing.
    if (record == nullptr) {
        m_line = nullptr;
        return;
    }
    m_saved_leading = record->space_before;
    m_saved_trailing = record->space_after;
    const int size = m_line->size_index();
    m_gap_index =
        std::find(std::begin(k_sub_line_sizes), std::end(k_sub_line_sizes), size) != std::end(k_sub_line_sizes)
            ? spacing_min_sub_line_gap
            : spacing_min_line_gap;
    m_saved_gap = *doc.spacing_unit(m_gap_index);
    const cunit* lengths[] = {&m_saved_leading, &m_saved_trailing, &m_saved_gap};
    for (int i = 0; i < 3; ++i) {
        field& f = m_fields[i];
        // A saved unit below the list's first unit is shown as that first unit.
        f.text_unit = std::clamp(lengths[i]->unit, f.first_unit, static_cast<int>(cunit::unit_pica));
        f.unit->setCurrentIndex(f.text_unit - f.first_unit);
        f.value->setText(QString::fromStdString(qv::app::format_decimal(lengths[i]->value, 7)));
        // Connected only after the starting text and unit are set, so filling the fields fires
        // nothing. The lambdas hold references into m_fields, which lives as long as the dialog.
        connect(f.unit, &QComboBox::currentIndexChanged, this, [this, &f] { UnitChanged(f); });
        connect(f.value, &QLineEdit::textEdited, this, [this, &f] { Checked(f); });
    }
}

int CAdjustLineSpacing::UnitOf(const field& f) { return f.unit->currentIndex() + f.first_unit; }

float CAdjustLineSpacing::NumberOf(const field& f) {
    return static_cast<float>(qv::app::parse_length_text(f.value->text().toStdString()));
}

void CAdjustLineSpacing::UnitChanged(field& f) {
    // text_unit still names the unit the text was written in, since the combo already shows the
    // new one. The length is carried through points and written again in the new unit.
    const float points = qv::app::unit_to_points(f.text_unit, NumberOf(f));
    f.text_unit = UnitOf(f);
    f.value->setText(QString::fromStdString(qv::app::format_length(f.text_unit, points)));
}

void CAdjustLineSpacing::Checked(field& f) {
    // The range kinds count percent as 0, points as 1 and on.
    const int kind = UnitOf(f) - cunit::unit_percent;
    // A problem shows its message and puts the replacement text in the field; an accepted value is
    // left as typed.
    if (auto problem = qv::app::check_dialog_value(kind, NumberOf(f))) {
        qv::platform::message_box(std::string(problem->message), "Quorvelix");
        f.value->setText(
            QString::fromUtf8(problem->replacement.data(), static_cast<qsizetype>(problem->replacement.size())));
    }
}

void CAdjustLineSpacing::Preview() {
    if (m_line == nullptr) return;
    *m_doc.spacing_unit(m_gap_index) = cunit(UnitOf(m_fields[2]), NumberOf(m_fields[2]));
    m_previews += qv::app::ApplyLineSpacing(m_doc, UnitOf(m_fields[0]), NumberOf(m_fields[0]), UnitOf(m_fields[1]),
                                            NumberOf(m_fields[1]));
}

void CAdjustLineSpacing::accept() {
    // The previews' steps go, the choice is one.
    qv::app::TakeBackPreviews(m_doc, m_previews);
    // After the previews are taken back, one more Preview applies the final values; with no line
    // it does nothing.
    Preview();
    m_previews = 0;
    QDialog::accept();
}

void CAdjustLineSpacing::reject() {
    if (m_line != nullptr) {
        // The gap is a setting of the document, put back directly; the line's spaces go back as one
        // more step, so that undo and redo keep to what the user saw.
        *m_doc.spacing_unit(m_gap_index) = m_saved_gap;
        // The whole tree is marked changed so that its layout follows the restored gap.
        m_doc.mark_changed_recursive(m_doc.root);
        // When restoring the line's spaces records no step, the view is refreshed directly so the
        // restored gap still shows.
        if (!qv::app::ApplyLineSpacing(m_doc, m_saved_leading.unit, m_saved_leading.value, m_saved_trailing.unit,
                                       m_saved_trailing.value))
            qv::app::view_refresh(m_doc);
    }
    QDialog::reject();
}

}  // namespace qv::ui
