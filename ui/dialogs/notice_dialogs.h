// Two small dialogs of the editor window: the notice shown once per topic with its "Do not show
// again." box, and the line of text typed through the input method that the view then types into
// the equation.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv::ui {

class NoticeBox final : public QDialog {
    Q_OBJECT
public:
    NoticeBox(const QString& text, QWidget* parent = nullptr);
    QCheckBox* DoNotShowAgain() const { return m_again; }
    QLabel* Text() const { return m_text; }
    // Shows `text` unless the topic `key` was ended with "Do not show again."; OK stores the box.
    static void ShowNotice(const QString& text, const char* key, QWidget* parent = nullptr);

private:
    QLabel* m_text;
    QCheckBox* m_again;
};

class CLocalInput final : public QDialog {
    Q_OBJECT
public:
    explicit CLocalInput(QWidget* parent = nullptr);
    QString Text() const;
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

}  // namespace qv::ui
