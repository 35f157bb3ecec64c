// The TeX spacing rule page of the Equation Preferences: the gap table's space kind between two
// atom classes, the spaces of function names and the rule's three switches, with the picture of the
// class chosen last. Every choice is stored in the page's table at once and announced: the sheet
// carries it into the equation's table as it is made.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>

#include "app/prefs/gap_table_edits.h"
#include "app/prefs/style_sheet_settings.h"

namespace qv::ui {

class CPictureFrame;

class CPageTeXRule final : public QWidget {
    Q_OBJECT
public:
    explicit CPageTeXRule(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;
    // The table as the page shows it.
    const qv::app::gap_table& Table() const { return m_gap; }

    QComboBox* LeftList() const { return m_left; }
    QComboBox* RightList() const { return m_right; }
    QComboBox* PairList() const { return m_pair; }
    QComboBox* FunctionList() const { return m_function; }
    QComboBox* FunctionLettersList() const { return m_letters; }
    QCheckBox* SeparateBox() const { return m_separate; }
    QCheckBox* CommaBox() const { return m_comma; }
    QCheckBox* ScriptsBox() const { return m_scripts; }
    // The class whose picture shows (0-10).
    int CurrentPicture() const { return m_current; }
    QRect PictureFrame() const;
    const CPictureFrame* Picture() const { return m_frame; }

Q_SIGNALS:
    // A choice was stored in the table.
    void TableChanged();

private:
    void FillClassLists();
    void ClassChosen(QComboBox* list);
    void PairChosen();
    void FunctionChosen(int column, int entry);
    void SwitchClicked(int bit, bool on);
    void ShowPair();
    void ShowPicture(int atom_class);

    qv::app::gap_table m_gap = {};
    QComboBox* m_left;
    QComboBox* m_right;
    QComboBox* m_pair;
    QComboBox* m_function;
    QComboBox* m_letters;
    QCheckBox* m_separate;
    QCheckBox* m_comma;
    QCheckBox* m_scripts;
    CPictureFrame* m_frame;
    int m_current = -1;
};

}  // namespace qv::ui
