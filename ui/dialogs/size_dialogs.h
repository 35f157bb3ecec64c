// The dialogs of the Size menu: the unit the menu's sizes are shown in, and another point size
// for the selection. Units are the length units 2 pt, 3 Q, 4 mm, 5 inch and 6 pica.
#pragma once

#include <QDialog>

namespace qv::app {
class CQuorvelixDoc;
}

class QComboBox;
class QLineEdit;

namespace qv::ui {

// The unit list of the size dialogs: entry n is unit n + 2.
inline constexpr const char* k_size_units[] = {"pt", "q", "mm", "inch", "pica"};
inline constexpr int k_first_size_unit = 2;

class CSizeUnitDlg final : public QDialog {
    Q_OBJECT
public:
    CSizeUnitDlg(qv::app::CQuorvelixDoc& doc, QWidget* parent = nullptr);
    QComboBox* Units() const { return m_units; }
    // The chosen unit becomes the document's; "Make Default" also stores it for new windows.
    void accept() override;
    void MakeDefault();

private:
    qv::app::CQuorvelixDoc& m_doc;
    QComboBox* m_units;
};

// The sizes the dialog takes, which its note and its message both name.
inline constexpr float k_other_size_least = 1.0f;
inline constexpr float k_other_size_most = 127.0f;
inline constexpr float k_other_size_fallback = 12.0f;
inline constexpr const char* k_other_size_range_note = "(1.0 ~ 127.0 pt)";
inline constexpr const char* k_other_size_range_message = "Please enter a value between 1.0 ~ 127.0 pt";

class COtherSizeDlg final : public QDialog {
    Q_OBJECT
public:
    COtherSizeDlg(qv::app::CQuorvelixDoc& doc, QWidget* parent = nullptr);
    QLineEdit* Value() const { return m_value; }
    QComboBox* Units() const { return m_units; }
    // The size in points.
    float Points() const { return m_points; }
    // A size out of 1 to 127 points is told and replaced by 12 points, and the dialog stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int Unit() const;
    void ValueEdited();
    void UnitChanged();
    // Writes a length's text into the field, remembering the length it stands for.
    void Show(const QString& text, float points);
    // The field's length in points, the text read in `unit`.
    float TextPoints(int unit) const;
    QLineEdit* m_value;
    QComboBox* m_units;
    int m_text_unit = k_first_size_unit;
    float m_points = 0;
    QString m_shown_text;
    float m_shown_points = 0;
};

}  // namespace qv::ui
