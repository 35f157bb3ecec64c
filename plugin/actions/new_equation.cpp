/*
 * Creates new equations and exports existing ones. A new equation starts either with a session
 * alone (a free equation) or with an empty EPS placeholder put inline at the caret or loaded into
 * a drawn frame, and the session is registered on that placeholder. When the editor returns,
 * save_and_place_equation writes the EPS into the document's equation folder and either loads it
 * into the place gun or replaces the session's target. Export walks the front document's
 * equations, copies or writes out each one's linked file under a unique name, and reports the
 * counts.
 */
#include "plugin/actions/new_equation.h"

#include <system_error>

#include "plugin/conversions/conversions.h"
#include "plugin/files/equation_files.h"
#include "plugin/files/placeholder.h"
#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"

namespace qv::plugin {

using namespace host;

bool add_new_equation(plugin_context& context, session_starter& sessions) {
    qv_suite suite(context);
    // Any selection that is not text, including none, starts a free-placement session with empty
    // item arguments.
    if (!suite.is_text_selection()) return sessions.start_session(session_mode::new_placed, {}, {});
    const auto placeholder = save_empty_eps_file(context);
    // The placeholder file must exist before anything is inserted; without it no session starts.
    if (!placeholder) return false;
    item_ref inserted;
    if (suite.insert_inline_equation(*placeholder, inserted) != suite_result::done) return false;
    return sessions.start_session(session_mode::new_inline, inserted, {});
}

bool replace_new_equation(plugin_context& context, session_starter& sessions, item_ref frame) {
    layout_host& host = context.host;
    const auto placeholder = save_empty_eps_file(context);
    if (!placeholder) return false;
    // Loading, placing, clearing the gun and embedding form one host step, and only end(true)
    // reports it as succeeded; each early return leaves it without that call.
    command_sequence sequence(host, frame.document, "New Equation");
    const item_id loaded = host.load_place_gun(frame.document, *placeholder);
    // The chain stops at the first failure: load into the gun, place into the frame, empty the
    // gun, embed.
    if (loaded == k_no_item || !host.place_into_frame(frame.document, loaded, frame.item) ||
        !host.clear_place_gun(frame.document) || !embed_link_if_enabled(context, frame))
        return false;
    sequence.end(true);
    return sessions.start_session(session_mode::new_in_frame, frame, {});
}

bool place_new_equation(plugin_context& context, const std::filesystem::path& file) {
    layout_host& host = context.host;
    const document_id document = host.front_document();
    if (document == k_no_document) return false;
    command_sequence sequence(host, document, k_new_on_layer_sequence);
    const item_id loaded = host.load_place_gun(document, file);
    if (loaded == k_no_item) return false;
    // Without embedding, a successful load alone decides success; otherwise the embed result is
    // passed to end.
    if (!context.prefs.embed) return sequence.end(true);
    return sequence.end(embed_link_if_enabled(context, {document, loaded}));
}

bool save_and_place_equation(plugin_context& context, std::string_view eps, session_mode mode, item_ref target) {
    // A conversion to text brings text, which takes the equation's place in its story.
    if (mode == session_mode::to_text)
        return replace_inline_item_with_text(context, target, eps, k_convert_equation_sequence);
    // A free equation goes to the front document, because its session was started with an empty
    // target.
    const document_id document = mode == session_mode::new_placed ? context.host.front_document() : target.document;
    const auto file = save_equation_file(context, document, eps);
    if (!file) return false;
    if (mode == session_mode::new_placed) {
        // The user places it with the gun; whether it could be loaded is shown by the gun.
        place_new_equation(context, *file);
        return true;
    }
    // Every other mode replaces the target with the new file; success means a replacement item
    // came back.
    return replace_equation(context, target, *file).has_value();
}

std::filesystem::path make_unique_file_name(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path path = folder / name;
    std::error_code ec;
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::string extension = std::filesystem::path(name).extension().string();
    // Example: with "eq.eps" taken, "eq#1.eps", "eq#2.eps", … are tried in turn. A failed
    // existence check (ec set) counts as taken, so the search moves on to the next number.
    for (int n = 1; std::filesystem::exists(path, ec) || ec; ++n)
        path = folder / (stem + "#" + std::to_string(n) + extension);
    return path;
}

std::optional<export_tally> export_all_equations(
    plugin_context& context,
    const std::function<std::optional<std::filesystem::path>(std::string_view title)>& choose_folder) {
    layout_host& host = context.host;
    const document_id document = host.front_document();
    if (document == k_no_document) return std::nullopt;
    const auto folder = choose_folder(k_export_folder_title);
    if (!folder) return std::nullopt;
    export_tally tally;
    for (const item_id item : document_equations(host, document)) {
        const auto graphic = equation_graphic(host, {document, item});
        // Equations with no graphic, or whose graphic is the item itself, are skipped.
        if (!graphic || graphic->item == item) continue;
        const auto link = host.link(*graphic);
        // A link without a file name cannot name the exported file, so it is skipped.
        if (!link || link->file.filename().empty()) continue;
        const std::filesystem::path target = make_unique_file_name(*folder, link->file.filename().string());
        std::error_code ec;
        // Embedded links are written out from the document; linked ones are copied only when their
        // file is a regular file and the copy reports no error.
        if (link->embedded) {
            if (export_linked_file(host, target, {document, item})) ++tally.embedded;
        } else if (std::filesystem::is_regular_file(link->file, ec) &&
                   std::filesystem::copy_file(link->file, target, ec) && !ec) {
            ++tally.linked;
        }
    }
    // The summary shows even when nothing was exported; nullopt comes back only with no front
    // document or a cancelled folder choice.
    host.alert(alert_kind::information,
               std::string(k_export_total_label) + std::to_string(tally.linked + tally.embedded) + "\n" +
                   std::string(k_export_embedded_label) + std::to_string(tally.embedded) + ", " +
                   std::string(k_export_linked_label) + std::to_string(tally.linked) + "\n");
    return tally;
}

}  // namespace qv::plugin
