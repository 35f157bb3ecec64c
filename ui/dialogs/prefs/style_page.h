// The style page of the Equation Preferences sheet: for each of the eleven kinds of text a font
// with its bold and italic faces, for normal, sub and sub-sub boxes (33 styles), and the font set
// of operators and symbols. The page edits its own copy of the styles; the set takes effect when
// the sheet collects the page.
#pragma once

#include <QWidget>
#include <array>

#include "app/prefs/style_sheet_settings.h"

class QCheckBox;
class QComboBox;

namespace qv::ui {

class CDefineStylePage final : public QWidget {
    Q_OBJECT
public:
    explicit CDefineStylePage(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    // The font-set choice that keeps the document's own operator and symbol fonts.
    static constexpr int k_document_font_set = ceqn_font_set_count;

    QComboBox* BoxGroup() const { return m_group; }
    QComboBox* FontSet() const { return m_font_set; }
    QComboBox* Font(int row) const { return m_rows[static_cast<std::size_t>(row)].font; }
    QCheckBox* Bold(int row) const { return m_rows[static_cast<std::size_t>(row)].bold; }
    QCheckBox* Italic(int row) const { return m_rows[static_cast<std::size_t>(row)].italic; }
    const ceqn_style& Style(int index) const { return m_styles[static_cast<std::size_t>(index)]; }
    // Fills the eleven font lists from these families (the system's are taken when the page is made).
    void SetFamilies(const std::vector<std::string>& families);

private:
    void ShowGroup();
    void FontChosen(int row);
    void FaceClicked(int row);
    int Entry(int row) const;

    struct row {
        QComboBox* font = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* italic = nullptr;
    };
    std::array<row, ceqn_style_kind_count> m_rows;
    std::array<ceqn_style, ceqn_style_count> m_styles;
    QComboBox* m_group;
    QComboBox* m_font_set;
    bool m_showing = false;
};

}  // namespace qv::ui
