#include "app/prefs/style_sheet_actions.h"

#include <algorithm>

#include "app/commands/command_map.h"
#include "app/document/doc_save.h"
#include "app/document/quorvelix_doc.h"
#include "app/program_settings.h"
#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"

namespace qv::app {

namespace {

void capture_program_space_codes(style_sheet_settings& out) {
    out.space_bar_code = static_cast<std::int16_t>(ceqn_program().space2);
    out.shift_space_code = static_cast<std::int16_t>(ceqn_program().space_shift);
}

}  // namespace

style_sheet_session::style_sheet_session(CQuorvelixDoc& doc)
    : m_doc(doc), m_changed_at_open(doc.modified), m_modified_at_open(doc.IsModified()) {
    capture_style_sheet_settings(doc, m_at_open);
    capture_program_space_codes(m_at_open);
    m_working = m_at_open;
}

void style_sheet_session::begin_collection() {
    std::copy(&m_doc.gap[0][0], &m_doc.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &m_working.gap[0][0]);
    std::copy(std::begin(m_at_open.font_names), std::end(m_at_open.font_names), std::begin(m_working.font_names));
}

void style_sheet_session::refill_gap_table(const style_sheet_settings& from) {
    std::copy(&from.gap[0][0], &from.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &m_doc.gap[0][0]);
}

void style_sheet_session::take_gap_rule_choice(const gap_table& page_table) { copy_rule_cells(page_table, m_doc.gap); }

void style_sheet_session::set_program_space_codes(const style_sheet_settings& from) {
    ceqn_program().space2 = from.space_bar_code;
    ceqn_program().space_shift = from.shift_space_code;
}

void style_sheet_session::store_space_codes() {
    // Through the program's settings, so that the value in use and the stored one agree.
    qv::platform::profile_store& store = qv::platform::profile();
    set_program_flag(store, ceqn_program(), program_flag::space2, m_working.space_bar_code);
    set_program_flag(store, ceqn_program(), program_flag::space_shift, m_working.shift_space_code);
}

void style_sheet_session::show_again() {
    m_doc.modified = 1;
    view_refresh(m_doc);
    report_change(m_doc);
}

void style_sheet_session::apply_working_without_undo() { restore_style_sheet_settings(m_working, m_doc); }

void style_sheet_session::preview() {
    apply_working_without_undo();
    set_program_space_codes(m_working);
    show_again();
}

bool style_sheet_session::ok() {
    // The undo step keeps what the document holds when it is made: the settings at opening, not a
    // preview's or the gap table a page edited in place.
    restore_style_sheet_settings(m_at_open, m_doc);
    if (!m_doc.cmd_definestylesheet(m_working.sizes, m_working.styles, m_working.spacings, m_working.gap)) {
        show_again();
        return false;
    }
    std::copy(std::begin(m_working.font_names), std::end(m_working.font_names), std::begin(m_doc.font_names));
    m_doc.set_sum_choice(m_working.sum_shape);
    m_doc.set_int_choice(m_working.integral_shape);
    m_doc.arrow_left.assign(m_working.left_arrowhead);
    m_doc.arrow_right.assign(m_working.right_arrowhead);
    store_space_codes();
    show_again();
    return true;
}

void style_sheet_session::cancel() {
    restore_style_sheet_settings(m_at_open, m_doc);
    set_program_space_codes(m_at_open);
    view_refresh(m_doc);
    // Nothing was changed: a document that needed no saving before still needs none.
    m_doc.modified = m_changed_at_open;
    m_doc.SetModifiedFlag(m_modified_at_open);
}

bool style_sheet_session::make_default() {
    apply_working_without_undo();
    store_space_codes();
    // The space codes in use stay as they were until OK; storing them set them.
    set_program_space_codes(m_at_open);
    return save_default_settings(m_doc);
}

}  // namespace qv::app
