#include "ui/bars/size_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "app/document/quorvelix_doc.h"

namespace qv::ui {

namespace {

constexpr int k_percent = 100;
constexpr int k_base_font_points = 9;
constexpr int k_field_width = 46;

// What stands beside each field: the sizes, then the margins by their side.
struct size_field_caption {
    const char* text;
    const char* tip;
};
constexpr size_field_caption k_captions[qv::app::k_size_bar_fields] = {
    {"W", "Width of the equation"}, {"H", "Height of the equation"}, {"Base", "Baseline position"},
    {"L", "Left margin"},           {"R", "Right margin"},           {"T", "Top margin"},
    {"B", "Bottom margin"},
};

}  // namespace

CSizeInfoDialogBar::CSizeInfoDialogBar(QWidget* parent) : QWidget(parent), m_units(new QComboBox) {
    setObjectName("CSizeInfoDialogBar");
    setWindowTitle(tr("Size"));
    m_units->setObjectName("size_units");
    for (const char* unit : qv::app::k_size_bar_units) m_units->addItem(unit);
    m_units->setCurrentIndex(0);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_units, 0, 0, 1, 2);
    auto* margin = new QLabel(tr("Margin"));
    layout->addWidget(margin, 1, 0, 1, 2);
    for (int i = 0; i < qv::app::k_size_bar_fields; ++i) {
        auto* caption = new QLabel(tr(k_captions[i].text));
        caption->setToolTip(tr(k_captions[i].tip));
        auto* field = new QLabel;
        field->setObjectName(QString("size_field_%1").arg(i));
        field->setToolTip(tr(k_captions[i].tip));
        field->setFrameShape(QFrame::StyledPanel);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_fields[static_cast<std::size_t>(i)] = field;
        // Sizes on the first row after the unit list, margins on the second after their label.
        const int row = i < 3 ? 0 : 1;
        const int column = 2 + 2 * (i < 3 ? i : i - 3);
        layout->addWidget(caption, row, column, Qt::AlignRight);
        layout->addWidget(field, row, column + 1);
    }
    connect(m_units, &QComboBox::currentIndexChanged, this,
            [this] { UpdateFromDocument(document ? document() : nullptr); });
    SetScale(k_percent);
    UpdateFromDocument(nullptr);
}

void CSizeInfoDialogBar::SetScale(int scale) {
    QFont f = font();
    f.setPointSizeF(k_base_font_points * scale / static_cast<double>(k_percent));
    setFont(f);
    for (QLabel* field : m_fields) field->setMinimumWidth(k_field_width * scale / k_percent);
    adjustSize();
}

void CSizeInfoDialogBar::UpdateFromDocument(qv::app::CQuorvelixDoc* doc) {
    m_units->setEnabled(doc != nullptr);
    const qv::app::size_bar_texts texts =
        qv::app::size_bar_texts_of(doc, qv::app::size_bar_unit(m_units->currentIndex()));
    for (std::size_t i = 0; i < texts.size(); ++i) m_fields[i]->setText(QString::fromStdString(texts[i]));
}

}  // namespace qv::ui
