/*
 * Edits the TeX spacing rule held in a gap table. The page keeps its own copy of the table and
 * shows the spacing between a chosen left and right atom class, the function spacings and three
 * switches. Each user change goes into the copy through the qv::app gap helpers and emits
 * TableChanged, so the sheet can pass the table on at once. load copies the table in and sets
 * every widget from it, and collect copies it back out. The picture shows an example of the last
 * chosen class.
 */
#include "ui/dialogs/prefs/tex_spacing_page.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/prefs/shape_choices.h"
#include "core/tables/ceqn_vocabulary.h"
#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

// Each class's picture: an atom of the class between two of another, as typed in the editor.
constexpr const char* k_class_pictures[qv::app::k_atom_class_count] = {
    "$$x\\,y$$",              // ordinary
    "$$a\\sum_{i} b$$",       // large operator
    "$$-x$$",                 // single operator
    "$$a+b$$",                // binary operator
    "$$a=b$$",                // relation
    "$$a\\left(b\\right)$$",  // opening
    "$$\\left(a\\right)b$$",  // closing
    "$$a,b$$",                // punctuation
    "$$a{b \\over c}d$$",     // inner template
    "$$2x$$",                 // alphabetic
    "$$x2$$",                 // numeric
};

void fill_space_kinds(QComboBox* list) {
    // All three spacing lists get the same choices, so a list index is an entry number for the gap
    // helpers.
    for (const char* text : qv::app::space_kind_texts()) list->addItem(QString::fromUtf8(text));
}

}  // namespace

CPageTeXRule::CPageTeXRule(QWidget* parent)
    : QWidget(parent),
      m_left(new QComboBox(this)),
      m_right(new QComboBox(this)),
      m_pair(new QComboBox(this)),
      m_function(new QComboBox(this)),
      m_letters(new QComboBox(this)),
      m_separate(new QCheckBox("Separate Alpha and Numberic from Ordinary", this)),
      m_comma(new QCheckBox("Treat Comma(,) as a Decimal Separator", this)),
      m_scripts(new QCheckBox("Do not apply in Sub/Superscript box", this)),
      m_frame(new CPictureFrame(this)) {
    fill_space_kinds(m_pair);
    fill_space_kinds(m_function);
    fill_space_kinds(m_letters);
    FillClassLists();

    auto* heading = new QLabel("Customizing TeX Spacing Rule", this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_separate);
    left->addWidget(new QLabel("Define spacing (TeX rule) between parts:", this));
    auto* pair_form = new QFormLayout;
    pair_form->addRow("Left part", m_left);
    pair_form->addRow("Right part", m_right);
    pair_form->addRow("In-between Spacing", m_pair);
    left->addLayout(pair_form);
    left->addWidget(m_comma);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    left->addWidget(rule);
    left->addWidget(new QLabel("Spacing for Function style:", this));
    auto* function_form = new QFormLayout;
    function_form->addRow("Before/After Function:", m_function);
    function_form->addRow("Betwn Function chars:", m_letters);
    left->addLayout(function_form);
    left->addWidget(m_scripts);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_frame);
    right->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addLayout(right);

    // Only activated is connected, and Qt emits it only for user choices, so the setCurrentIndex
    // calls in load and SwitchClicked change nothing in the table.
    connect(m_left, &QComboBox::activated, this, [this] { ClassChosen(m_left); });
    connect(m_right, &QComboBox::activated, this, [this] { ClassChosen(m_right); });
    connect(m_pair, &QComboBox::activated, this, [this] { PairChosen(); });
    connect(m_function, &QComboBox::activated, this,
            [this](int entry) { FunctionChosen(qv::app::k_gap_function_column, entry); });
    connect(m_letters, &QComboBox::activated, this,
            [this](int entry) { FunctionChosen(qv::app::k_gap_function_letters_column, entry); });
    connect(m_separate, &QCheckBox::clicked, this,
            [this](bool on) { SwitchClicked(qv::app::k_gap_separate_letters_digits, on); });
    connect(m_comma, &QCheckBox::clicked, this, [this](bool on) { SwitchClicked(qv::app::k_gap_comma_decimal, on); });
    connect(m_scripts, &QCheckBox::clicked, this,
            [this](bool on) { SwitchClicked(qv::app::k_gap_not_in_scripts, on); });
    // Starts on the first class's picture before any table is loaded.
    ShowPicture(0);
}

void CPageTeXRule::ShowPicture(int atom_class) {
    // Out-of-range indexes, including the -1 of an empty selection, are ignored, and so is the
    // class already shown.
    if (atom_class < 0 || atom_class >= qv::app::k_atom_class_count || atom_class == m_current) return;
    m_current = atom_class;
    m_frame->Show(k_class_pictures[atom_class]);
}

void CPageTeXRule::FillClassLists() {
    for (QComboBox* list : {m_left, m_right}) {
        // Signals stay blocked while a list is cleared and refilled.
        const QSignalBlocker quiet(list);
        list->clear();
        // The number of classes listed is taken from the table copy, so the lists are refilled
        // whenever that copy is replaced or the separate switch changes.
        for (int c = 0; c < qv::app::atom_classes_listed(m_gap); ++c) list->addItem(spacing_class_label(c));
    }
}

void CPageTeXRule::load(const qv::app::style_sheet_settings& settings) {
    // The two-dimensional table is copied as one run of ceqn_gap_rows × ceqn_gap_columns values.
    std::copy(&settings.gap[0][0], &settings.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &m_gap[0][0]);
    // The lists are refilled before any selection is made, since the loaded table can list a
    // different number of classes.
    FillClassLists();
    m_left->setCurrentIndex(0);
    m_right->setCurrentIndex(0);
    ShowPair();
    m_function->setCurrentIndex(qv::app::gap_function_entry(m_gap, qv::app::k_gap_function_column));
    m_letters->setCurrentIndex(qv::app::gap_function_entry(m_gap, qv::app::k_gap_function_letters_column));
    m_separate->setChecked(qv::app::gap_switch(m_gap, qv::app::k_gap_separate_letters_digits));
    m_comma->setChecked(qv::app::gap_switch(m_gap, qv::app::k_gap_comma_decimal));
    m_scripts->setChecked(qv::app::gap_switch(m_gap, qv::app::k_gap_not_in_scripts));
    ShowPicture(0);
}

void CPageTeXRule::collect(qv::app::style_sheet_settings& settings) const {
    std::copy(&m_gap[0][0], &m_gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &settings.gap[0][0]);
}

void CPageTeXRule::ShowPair() {
    const int entry = qv::app::gap_pair_entry(m_gap, m_left->currentIndex(), m_right->currentIndex());
    // A negative entry, as when a list has no selection, leaves the spacing list showing what it
    // showed before.
    if (entry >= 0) m_pair->setCurrentIndex(entry);
}

void CPageTeXRule::ClassChosen(QComboBox* list) {
    ShowPicture(list->currentIndex());
    ShowPair();
}

void CPageTeXRule::PairChosen() {
    // TableChanged is emitted only when set_gap_pair returns true.
    if (qv::app::set_gap_pair(m_gap, m_left->currentIndex(), m_right->currentIndex(), m_pair->currentIndex())) {
        Q_EMIT TableChanged();
    }
}

void CPageTeXRule::FunctionChosen(int column, int entry) {
    qv::app::set_gap_function(m_gap, column, entry);
    // Function choices always emit the signal, whether or not the entry changed.
    Q_EMIT TableChanged();
}

void CPageTeXRule::SwitchClicked(int bit, bool on) {
    qv::app::set_gap_switch(m_gap, bit, on);
    if (bit == qv::app::k_gap_separate_letters_digits) {
        // The classes keep their selection when they stay; one taken away leaves its list empty.
        const int left = m_left->currentIndex();
        const int right = m_right->currentIndex();
        FillClassLists();
        // A selection is kept only if its index still exists: index 10 in a list cut down to 9
        // entries becomes -1.
        m_left->setCurrentIndex(left < m_left->count() ? left : -1);
        m_right->setCurrentIndex(right < m_right->count() ? right : -1);
    }
    Q_EMIT TableChanged();
}

// The rectangle is in the page's coordinates, since the frame is a child of this page.
QRect CPageTeXRule::PictureFrame() const { return m_frame->geometry(); }

}  // namespace qv::ui
