// What the Equation Preferences sheet's buttons do to the document: the settings taken when it
// opens, the working settings its pages are collected into, and Preview, OK, Cancel and Make
// Default over them. The sheet's window (ui/dialogs/prefs) collects the pages and calls these.
#pragma once

#include <cstdint>

#include "app/prefs/gap_table_edits.h"
#include "app/prefs/style_sheet_settings.h"

namespace qv::app {

class CQuorvelixDoc;

class style_sheet_session {
public:
    // Takes the document's settings and the program's space codes, twice: the copy Cancel puts
    // back and the working copy.
    explicit style_sheet_session(CQuorvelixDoc& doc);

    CQuorvelixDoc& document() const { return m_doc; }
    const style_sheet_settings& at_open() const { return m_at_open; }
    style_sheet_settings& working() { return m_working; }
    const style_sheet_settings& working() const { return m_working; }

    // What a collection of the pages starts from: the document's gap table (which a page may edit
    // while the sheet is open) and the font names taken at opening (which the style page's font-set
    // choice replaces, or keeps for "Document defined set").
    void begin_collection();
    // Factory Setting and Use Default: their gap table goes into the document at once, as a page
    // that edits it in place would (Cancel takes it back).
    void refill_gap_table(const style_sheet_settings& from);
    // A choice of the TeX spacing rule page goes into the document's gap table as it is made: the
    // cells that page edits, from its table. The equation is laid out again at Preview or OK;
    // Cancel takes the table back.
    void take_gap_rule_choice(const gap_table& page_table);

    // The working settings into the document without an undo step, the program's space codes set,
    // the equation laid out and shown again. Nothing is stored: Cancel takes all of it back.
    void preview();
    // The working settings as one undo step whose undo gives back the sizes, styles, spacings and
    // gap table the sheet opened with (whatever Preview showed in between); then the font names,
    // shapes, arrowheads and space codes, the space codes also stored. False when the step could
    // not be made (nothing changed then).
    bool ok();
    // Everything back as it was at opening: the document, the program's space codes; shown again.
    void cancel();
    // The working settings into the document (no undo step, not shown: Cancel takes them back),
    // the space codes stored, and the document written as the default-settings file. False when
    // the file could not be written (the user was told).
    bool make_default();

private:
    void apply_working_without_undo();
    void set_program_space_codes(const style_sheet_settings& from);
    void store_space_codes();
    void show_again();

    CQuorvelixDoc& m_doc;
    std::uint8_t m_changed_at_open;
    bool m_modified_at_open;
    style_sheet_settings m_at_open;
    style_sheet_settings m_working;
};

}  // namespace qv::app
