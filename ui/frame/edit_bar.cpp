#include "ui/frame/edit_bar.h"

#include <QFontDatabase>

#include "app/commands/style_bar.h"

namespace qv::ui {

namespace {

constexpr int k_font_box_width = 120;
constexpr int k_size_box_width = 64;
constexpr int k_style_box_width = 96;
constexpr int k_style_set_box_width = 112;

}  // namespace

void CFlatComboBox::showPopup() {
    if (dropped_down) dropped_down();
    m_open = true;
    QComboBox::showPopup();
}

void CFlatComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Qt also hides a list that never opened (a box going away): only a real close-up counts.
    if (!m_open) return;
    m_open = false;
    if (closed_up) closed_up();
}

CEditBar::CEditBar(QWidget* parent)
    : QToolBar(parent),
      m_font(new CFlatComboBox),
      m_size(new CFlatComboBox),
      m_style(new CFlatComboBox),
      m_style_set(new CFlatComboBox) {
    m_font->setObjectName("FontBox");
    m_size->setObjectName("SizeBox");
    m_style->setObjectName("StyleBox");
    m_style_set->setObjectName("StyleSetBox");
    for (const QString& family : QFontDatabase::families()) m_font->addItem(family);
    m_font->setMinimumWidth(k_font_box_width);
    m_font->setMaximumWidth(k_font_box_width);
    // The size box takes a typed size too, applied with Enter.
    m_size->MakeEditable();
    m_size->setMinimumWidth(k_size_box_width);
    m_size->setMaximumWidth(k_size_box_width);
    for (const char* entry : qv::app::k_style_box_entries) m_style->addItem(tr(entry));
    m_style->setMinimumWidth(k_style_box_width);
    for (const char* entry : qv::app::k_style_set_entries) m_style_set->addItem(tr(entry));
    m_style_set->setMinimumWidth(k_style_set_box_width);
    m_style_set->setMaximumWidth(k_style_set_box_width);
    m_style->setMaximumWidth(k_style_box_width);
}

void CEditBar::AddBoxes() {
    addSeparator();
    addWidget(m_font);
    addWidget(m_size);
    addWidget(m_style);
    addWidget(m_style_set);
}

}  // namespace qv::ui
