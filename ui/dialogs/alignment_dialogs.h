// The small alignment dialogs of the template at the caret: fence, large operator and template
// alignment (one option among radio buttons), the script box alignment, and the frame types of a
// box template. Preview applies the choice while the dialog is open; "Make Default" stores it as
// the option new templates take.
#pragma once

#include <QDialog>
#include <functional>
#include <string_view>
#include <vector>

#include "app/commands/document_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace qv::ui {

// Captions, default keys and factory options of the radio dialogs.
struct option_dialog_description {
    const char* caption;
    std::vector<const char*> options;
    const char* default_key;
    int factory;
    // What "Make Default" writes when no radio is checked; below 0: nothing.
    int default_without_choice;
    bool use_default_button;
    const char* note;  // null: none
    const char* factory_caption;
};
const option_dialog_description& describe(qv::app::option_dialog which);

// The fence, large-operator and template alignment dialogs.
class COptionDlg final : public QDialog {
    Q_OBJECT
public:
    COptionDlg(qv::app::option_dialog which, int initial, std::function<void(int)> preview, QWidget* parent = nullptr);
    // The checked option, -1 when none is.
    int Value() const;
    void SetValue(int option);
    void Preview();
    void FactorySetting();
    void MakeDefault();
    void UseDefault();

private:
    qv::app::option_dialog m_which;
    QButtonGroup* m_options;
    std::function<void(int)> m_preview;
};

// The sub- and superscript box alignment: a mode 0-5 and, in mode 5, a shift in percent.
class CScriptBoxAlignment final : public QDialog {
    Q_OBJECT
public:
    CScriptBoxAlignment(int level, int mode, int shift, std::function<void(int, int)> preview,
                        QWidget* parent = nullptr);
    int Mode() const;
    int Shift() const;
    void SetMode(int mode);
    void SetShift(int shift);
    void Preview();
    void FactorySetting();
    void UseDefault();
    void MakeDefault();

private:
    void FollowMode();
    int m_level;
    QButtonGroup* m_modes;
    QSpinBox* m_shift;
    QComboBox* m_percent;
    std::function<void(int, int)> m_preview;
};

// The frame types of a box template, and whether the current frame changes instead of a new box.
inline constexpr int k_frame_type_count = 37;
// The name a frame type's picture carries (its tooltip and accessible name); empty outside 0-36.
std::string_view frame_type_name(int frame_type);
class CFrameCornerDlg final : public QDialog {
    Q_OBJECT
public:
    CFrameCornerDlg(int frame_type, bool can_change, QWidget* parent = nullptr);
    int FrameType() const;
    void SetFrameType(int type);
    bool ChangeCurrent() const;
    QCheckBox* ChangeCurrentBox() const { return m_change; }

private:
    QButtonGroup* m_types;
    QCheckBox* m_change;
};

}  // namespace qv::ui
