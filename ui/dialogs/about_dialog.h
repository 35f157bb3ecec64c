// The About box of the Help menu: the program's picture with its version and build date, and a
// Close button.
#pragma once

#include <QDialog>
#include <QString>

namespace qv::ui {

inline constexpr const char* k_about_title = "Quorvelix Pro v7.7 for InDesign";

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The two lines the box writes over its picture.
    static QString VersionLine();
    static QString BuildDateLine();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv::ui
