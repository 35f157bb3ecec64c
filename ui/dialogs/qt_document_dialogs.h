// The windows behind the document's dialogs and the palette cells' dialogs: each opened modally
// over the active window. Installed for the life of the GUI application.
#pragma once

#include "app/commands/document_dialogs.h"
#include "app/shell/app_settings.h"
#include "editing/palette/palette_handlers.h"

namespace qv::ui {

class qt_document_dialogs final : public qv::app::document_dialogs, public ceqn_palette_dialogs {
public:
    explicit qt_document_dialogs(qv::app::application_settings& settings) : m_settings(settings) {}

    std::optional<int> choose_option(qv::app::option_dialog which, int initial,
                                     const std::function<void(int)>& preview) override;
    bool choose_script_alignment(int level, int& mode, int& shift,
                                 const std::function<void(int, int)>& preview) override;
    bool choose_matrix_layout(ceqn_matrix_choice& layout) override;
    void adjust_fence_height(qv::app::CQuorvelixDoc& doc, ceq* fence, int step) override;
    void adjust_line_spacing(qv::app::CQuorvelixDoc& doc) override;
    std::optional<float> choose_other_size(qv::app::CQuorvelixDoc& doc) override;
    bool choose_size_unit(qv::app::CQuorvelixDoc& doc) override;
    void edit_preferences() override;
    bool choose_font(qv::app::font_choice& choice) override;
    void choose_style_set(qv::app::CQuorvelixDoc& doc) override;
    void edit_style_sheet(qv::app::CQuorvelixDoc& doc, int start_page) override;

    // The palette cells' dialogs.
    bool choose_frame(int initial_type, bool inside_box, ceqn_frame_choice& choice) override;
    bool choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) override;
    void open_shape_preferences() override;

private:
    qv::app::application_settings& m_settings;
};

}  // namespace qv::ui
