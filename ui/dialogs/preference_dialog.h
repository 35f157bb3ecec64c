// The application-wide preferences: the zoom of new windows, text anti-aliasing, the caret order
// in fractions and the program's switches. OK writes them all; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <ctime>

#include "app/shell/preferences.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace qv::ui {

class CPreferenceDlg final : public QDialog {
    Q_OBJECT
public:
    CPreferenceDlg(qv::app::application_settings& settings, QWidget* parent = nullptr);
    // What the controls show.
    qv::app::application_preferences Shown() const;
    void Show(const qv::app::application_preferences& p);
    void FactorySetting();
    void accept() override;
    QComboBox* Zoom() const { return m_zoom; }
    QCheckBox* Check(const char* name) const;

private:
    qv::app::application_settings& m_settings;
    QComboBox* m_zoom;
    QRadioButton* m_western;
    QRadioButton* m_eastern;
};

}  // namespace qv::ui
