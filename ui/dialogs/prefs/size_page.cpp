#include "ui/dialogs/prefs/size_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/document/active_document.h"
#include "app/document/quorvelix_doc.h"
#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/length_row.h"
#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

constexpr const char* k_row_labels[CDefineSizePage::k_row_count] = {
    "Full size",   "Subscript size", "Sub-subscript size", "Symbol size",     "Sub-symbol size",     "Subsub-Subscript",
    "User 1 size", "User 2 size",    "User 3 size",        "Integral Symbol", "Integral Sub-Symbol",
};
// Each row's picture: an equation with the items of the row's size marked, in the rows' order.
constexpr const char* k_row_pictures[CDefineSizePage::k_row_count] = {
    // Full size: x + y, beside a subscript.
    R"(\B{\C[,,,,,,,,1](x)\S[,,,,,,,,1](378)\C[,,,,,,,,1](y)\T(16){\B{\C(i)}}})",
    // Subscript: the scripts of x and y.
    R"(\B{\C(x)\T(16){\B{\C[,,,,,,,,1](i)}}\S(378)\C(y)\T(17){\B{\C[,,,,,,,,1](2)}}})",
    // Sub-subscript: the script of a script.
    R"(\B{\C(e)\T(17){\B{\C(x)\T(17){\B{\C[,,,,,,,,1](2)}}}}})",
    // Symbol: the large operator.
    R"(\B{\T(36,0){\B{\C(x)}\B{\C(i)}\L[,,,,,,,,1](450,1)}})",
    // Sub-symbol: a large operator in a script.
    R"(\B{\C(e)\T(17){\B{\T(35,0){\B{\C(x)}\L[,,,,,,,,1](450,1)}}}})",
    // Subsub-subscript: the script of a script's script.
    R"(\B{\C(e)\T(17){\B{\C(x)\T(17){\B{\C(y)\T(17){\B{\C[,,,,,,,,1](2)}}}}}}})",
    // The user sizes: a letter given the size.
    R"(\B{\C(a)\C[,,5,,,,,,1](b)\C(c)})",
    R"(\B{\C(a)\C[,,6,,,,,,1](b)\C(c)})",
    R"(\B{\C(a)\C[,,7,,,,,,1](b)\C(c)})",
    // Integral symbol, and an integral in a script.
    R"(\B{\T(30,0){\B{\C(f)}\I[,,,,,,,,1](0,1)}\SP(9)\C(dx)})",
    R"(\B{\C(e)\T(17){\B{\T(30,0){\B{\C(x)}\I[,,,,,,,,1](0,1)}}}})",
};
constexpr int k_full_size_row = 0;
// The rows of the integral sizes, which the check box turns on and off.
constexpr int k_first_integral_row = 9;

bool separate_integral_sizes(const qv::app::style_sheet_settings& s) {
    return (s.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] & ceqn_gap_flag_integral_sizes) != 0;
}

}  // namespace

CDefineSizePage::CDefineSizePage(QWidget* parent)
    : QWidget(parent), m_separate(new QCheckBox), m_picture(new CPictureFrame(this)) {
    setObjectName("CDefineSizePage");
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(tr("Predefined Math Sizes")));
    auto* grid = new QGridLayout;
    m_separate->setText(tr("Integral symbols have sizes of their own"));
    m_separate->setObjectName("separateintegral");
    int line = 0;
    for (int r = 0; r < k_row_count; ++r) {
        const auto kind =
            r == k_full_size_row ? qv::app::unit_list_kind::no_percent : qv::app::unit_list_kind::all_units;
        auto* row = new CLengthRow(this, kind, qv::app::k_range_by_unit);
        m_rows[static_cast<std::size_t>(r)] = row;
        row->Edit()->setObjectName(QString("size%1").arg(r));
        row->Units()->setObjectName(QString("unit%1").arg(r));
        if (r == k_first_integral_row) grid->addWidget(m_separate, line++, 0, 1, 3);
        grid->addWidget(new QLabel(QString::fromLatin1(k_row_labels[r])), line, 0);
        grid->addWidget(row->Edit(), line, 1);
        grid->addWidget(row->Units(), line, 2);
        ++line;
        connect(row, &CLengthRow::Focused, this, [this, r] { RowFocused(r); });
    }
    layout->addLayout(grid);
    layout->addStretch();
    outer->addLayout(layout, 1);
    // No picture until a row takes the focus.
    auto* right = new QVBoxLayout;
    right->addWidget(m_picture);
    right->addStretch(1);
    outer->addLayout(right);
    connect(m_separate, &QCheckBox::clicked, this, &CDefineSizePage::SeparateIntegralSizesClicked);
    connect(m_rows[k_full_size_row]->Edit(), &QLineEdit::editingFinished, this, &CDefineSizePage::FullSizeLeft);
}

void CDefineSizePage::load(const qv::app::style_sheet_settings& settings) {
    for (int r = 0; r < k_row_count; ++r)
        m_rows[static_cast<std::size_t>(r)]->Show(settings.sizes[k_row_levels[static_cast<std::size_t>(r)]]);
    m_separate->setChecked(separate_integral_sizes(settings));
    SeparateIntegralSizesClicked();
}

void CDefineSizePage::collect(qv::app::style_sheet_settings& settings) const {
    for (int r = 0; r < k_row_count; ++r)
        settings.sizes[k_row_levels[static_cast<std::size_t>(r)]] = m_rows[static_cast<std::size_t>(r)]->Collect();
    int& flags = settings.gap[ceqn_gap_flag_row][ceqn_gap_flag_column];
    flags = m_separate->isChecked() ? flags | ceqn_gap_flag_integral_sizes : flags & ~ceqn_gap_flag_integral_sizes;
}

void CDefineSizePage::RowFocused(int row) {
    m_focused = row;
    m_picture->Show(marked_picture(k_row_pictures[row]), QString::fromLatin1(k_row_labels[row]));
}

QRect CDefineSizePage::PictureFrame() const { return m_picture->geometry(); }

void CDefineSizePage::SeparateIntegralSizesClicked() {
    for (int r = k_first_integral_row; r < k_row_count; ++r) {
        m_rows[static_cast<std::size_t>(r)]->Edit()->setEnabled(m_separate->isChecked());
        m_rows[static_cast<std::size_t>(r)]->Units()->setEnabled(m_separate->isChecked());
    }
}

void CDefineSizePage::FullSizeLeft() {
    // Percentages of the other rows and of the spacing pages convert relative to the full size, so
    // the equation takes the typed one at once (with its unit: the number alone in the old unit would
    // be another size); Cancel gives the one it had back.
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    if (doc == nullptr) return;
    doc->sizes[0] = m_rows[k_full_size_row]->Collect();
}

}  // namespace qv::ui
