// "Tip of the Day": one tip at a time from "tips.txt", going on where the last showing stopped
// (the reading is app/shell/tips). Shown at start-up unless switched off, and from the Help menu.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include "app/shell/tips.h"

namespace qv::ui {

class CTipsDlgQV final : public QDialog {
    Q_OBJECT
public:
    CTipsDlgQV(qv::platform::profile_store& store, const std::filesystem::path& file, QWidget* parent = nullptr);
    ~CTipsDlgQV() override;

    QLabel* TipText() const { return m_text; }
    QPushButton* NextTip() const { return m_next; }
    QCheckBox* ShowAtStartUp() const { return m_startup; }
    QPushButton* CloseButton() const { return m_close; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowTip();

    std::unique_ptr<qv::app::tips_reader> m_reader;
    QWidget* m_band;
    QLabel* m_text;
    QPushButton* m_next;
    QCheckBox* m_startup;
    QPushButton* m_close;
    bool m_trouble_told = false;
};

// The tips file the dialog reads: "tips.txt" in the style-set folder, the program's own written
// there first when it holds none; empty when there is no style-set folder.
std::filesystem::path tips_file();

}  // namespace qv::ui
