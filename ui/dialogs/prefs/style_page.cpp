/*
 * Edits the equation text styles and the operator and symbol font set. The page keeps its own copy
 * of every style, and the box-group list picks which slice of that copy the rows show. ShowGroup
 * writes that slice into the widgets, while user choices in a row's font list or face boxes write
 * straight back into the copy through Entry. load fills the copy and collect writes it out; the
 * copy changes only there and in the user-signal handlers, so ShowGroup's own widget updates never
 * feed back into it.
 */
#include "ui/dialogs/prefs/style_page.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fonts/fonts.h"

namespace qv::ui {

namespace {

// The order matters: a group's index in this list is the multiplier used in Entry.
constexpr const char* k_box_groups[] = {"Normal boxes", "Sub boxes", "Sub-Sub boxes"};
constexpr const char* k_document_font_set_label = "Document defined set of Operators & Symbols fonts";
constexpr int k_font_set_list_width = 310;

// The families a style can name: vertical-writing families (named with a leading at sign) are not
// for equations, and a family the service lists twice (in another case) is listed once.
std::vector<std::string> listed_families(const std::vector<std::string>& families) {
    std::vector<std::string> listed;
    for (const std::string& name : families) {
        if (name.empty() || name.front() == '@') continue;
        const QString q = QString::fromStdString(name);
        const bool seen = std::any_of(listed.begin(), listed.end(), [&](const std::string& other) {
            return QString::fromStdString(other).compare(q, Qt::CaseInsensitive) == 0;
        });
        if (!seen) listed.push_back(name);
    }
    return listed;
}

// The first built-in font set whose 48 names are these; the document's own set when none is.
int matching_font_set(const mystring (&names)[ceqn_font_slot_count]) {
    for (int set = 0; set < ceqn_font_set_count; ++set) {
        bool same = true;
        for (int slot = 0; slot < ceqn_font_slot_count && same; ++slot)
            same = mystring_compare(names[slot], ceqn_font_set_name(set, slot)) == 0;
        if (same) return set;
    }
    return CDefineStylePage::k_document_font_set;
}

// A name with no data shows as empty text.
QString text_of(const mystring& name) { return QString::fromUtf8(name.data() != nullptr ? name.data() : ""); }

}  // namespace

CDefineStylePage::CDefineStylePage(QWidget* parent)
    : QWidget(parent), m_group(new QComboBox), m_font_set(new QComboBox) {
    setObjectName("CDefineStylePage");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("For Input box size :")));
    for (const char* group : k_box_groups) m_group->addItem(QString::fromLatin1(group));
    m_group->setObjectName("boxgroup");
    top->addWidget(m_group);
    top->addStretch();
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Predefined Style")), 0, 0);
    grid->addWidget(new QLabel(tr("Font")), 0, 1);
    grid->addWidget(new QLabel(tr("Bold")), 0, 2);
    grid->addWidget(new QLabel(tr("Italic")), 0, 3);
    for (int r = 0; r < ceqn_style_kind_count; ++r) {
        row& line = m_rows[static_cast<std::size_t>(r)];
        line.font = new QComboBox;
        line.font->setObjectName(QString("font%1").arg(r));
        line.bold = new QCheckBox;
        line.italic = new QCheckBox;
        grid->addWidget(new QLabel(QString::fromLatin1(ceqn_style_kind_label(r))), r + 1, 0);
        grid->addWidget(line.font, r + 1, 1);
        grid->addWidget(line.bold, r + 1, 2, Qt::AlignHCenter);
        grid->addWidget(line.italic, r + 1, 3, Qt::AlignHCenter);
        // activated and clicked fire only on user action, not on setCurrentIndex or setChecked, so
        // ShowGroup can set these widgets without writing any styles.
        connect(line.font, &QComboBox::activated, this, [this, r] { FontChosen(r); });
        connect(line.bold, &QCheckBox::clicked, this, [this, r] { FaceClicked(r); });
        connect(line.italic, &QCheckBox::clicked, this, [this, r] { FaceClicked(r); });
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* sets = new QHBoxLayout;
    sets->addWidget(new QLabel(tr("Operators && Symbols:").replace("&&", "&")));
    for (int set = 0; set < ceqn_font_set_count; ++set)
        m_font_set->addItem(QString::fromLatin1(ceqn_font_set_label(set)));
    m_font_set->addItem(QString::fromLatin1(k_document_font_set_label));
    m_font_set->setObjectName("fontset");
    // Only the drop-down list is widened, so long set labels can be read while the box itself
    // stays narrow.
    m_font_set->view()->setMinimumWidth(k_font_set_list_width);
    sets->addWidget(m_font_set, 1);
    layout->addLayout(sets);
    layout->addStretch();

    connect(m_group, &QComboBox::currentIndexChanged, this, &CDefineStylePage::ShowGroup);
    // This runs last, once every row's combo box exists; SetFamilies ends by showing group 0 from
    // the page's copy.
    SetFamilies(platform::system_font_service()->installed_families());
}

void CDefineStylePage::SetFamilies(const std::vector<std::string>& families) {
    const std::vector<std::string> listed = listed_families(families);
    for (row& line : m_rows) {
        line.font->clear();
        for (const std::string& name : listed) line.font->addItem(QString::fromStdString(name));
        // Sorting after filling gives every row an alphabetical list, whatever order the service
        // gave.
        line.font->model()->sort(0);
    }
    // Clearing a list loses its selection, so the group is shown again to reselect each row's font
    // by name.
    ShowGroup();
}

int CDefineStylePage::Entry(int row) const {
    // A negative group index counts as group 0. With eleven kinds per group, Sub-Sub boxes (index
    // 2), row 3 is entry 2 × 11 + 3 = 25.
    return ceqn_style_kind_count * std::max(0, m_group->currentIndex()) + row;
}

void CDefineStylePage::load(const qv::app::style_sheet_settings& settings) {
    std::copy(std::begin(settings.styles), std::end(settings.styles), m_styles.begin());
    m_font_set->setCurrentIndex(matching_font_set(settings.font_names));
    // Setting an index that is already current emits no currentIndexChanged, so in that case group
    // 0 is shown directly.
    if (m_group->currentIndex() != 0) {
        m_group->setCurrentIndex(0);  // shows the group
    } else {
        ShowGroup();
    }
}

void CDefineStylePage::collect(qv::app::style_sheet_settings& settings) const {
    std::copy(m_styles.begin(), m_styles.end(), std::begin(settings.styles));
    const int set = m_font_set->currentIndex();
    // The document's own set keeps the names the collection started from.
    if (set < 0 || set >= ceqn_font_set_count) return;
    for (int slot = 0; slot < ceqn_font_slot_count; ++slot) settings.font_names[slot] = ceqn_font_set_name(set, slot);
}

void CDefineStylePage::ShowGroup() {
    m_showing = true;
    for (int r = 0; r < ceqn_style_kind_count; ++r) {
        const ceqn_style& style = m_styles[static_cast<std::size_t>(Entry(r))];
        row& line = m_rows[static_cast<std::size_t>(r)];
        // The first font whose name begins with the style's (in any case); a font that is not installed
        // shows no selection and keeps its name.
        line.font->setCurrentIndex(line.font->findText(text_of(style.name), Qt::MatchStartsWith));
        // Each box shows one bit of the style's value; no other bits are shown.
        line.bold->setChecked((style.value & ceqn_face_bold) != 0);
        line.italic->setChecked((style.value & ceqn_face_italic) != 0);
    }
    m_showing = false;
}

void CDefineStylePage::FontChosen(int r) {
    const QComboBox* font = m_rows[static_cast<std::size_t>(r)].font;
    // No selection (-1) leaves the style's name unchanged.
    if (font->currentIndex() < 0) return;
    m_styles[static_cast<std::size_t>(Entry(r))].name = mystring(font->currentText().toUtf8().constData());
}

void CDefineStylePage::FaceClicked(int r) {
    const row& line = m_rows[static_cast<std::size_t>(r)];
    // The value is rebuilt from the two boxes alone, so afterwards it holds only the bold and
    // italic bits.
    m_styles[static_cast<std::size_t>(Entry(r))].value =
        (line.bold->isChecked() ? ceqn_face_bold : 0) | (line.italic->isChecked() ? ceqn_face_italic : 0);
}

}  // namespace qv::ui
