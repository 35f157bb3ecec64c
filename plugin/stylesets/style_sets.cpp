#include "plugin/stylesets/style_sets.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/system/system.h"
#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"

namespace qv::plugin {

using namespace host;

namespace {

std::string trimmed(std::string line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    return line.substr(start);
}

bool same_extension(const std::filesystem::path& file, std::string_view extension) {
    std::string ext = file.extension().string();
    if (ext.size() != extension.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != extension[i]) return false;
    return true;
}

void add_unique(std::vector<item_ref>& out, item_ref item) {
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
}

std::vector<item_ref> refs(document_id document, const std::vector<item_id>& items) {
    std::vector<item_ref> out;
    for (const item_id item : items) add_unique(out, {document, item});
    return out;
}

// The equations anchored in a text range.
std::vector<item_ref> range_equations(const layout_host& host, document_id document, text_range range) {
    std::vector<item_id> found;
    for (const item_id item : host.inline_items(document, range.story)) {
        const auto at = host.anchor({document, item});
        if (at && at->index >= range.start && at->index < range.end) collect_equations(host, {document, item}, found);
    }
    return refs(document, found);
}

}  // namespace

std::filesystem::path style_set_folder(const plugin_context& context) {
    if (context.prefs.application_path.empty()) return {};
    const std::filesystem::path program_folder = std::filesystem::path(context.prefs.application_path).parent_path();
    std::error_code ec;
    const std::filesystem::path path_file = program_folder / k_style_set_path_file_name;
    if (std::filesystem::is_regular_file(path_file, ec)) {
        std::ifstream in(path_file);
        std::string line, last;
        // A path file is a line or two; more than this is not one.
        for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
            line = trimmed(line);
            if (!line.empty()) last = line;
        }
        return last;
    }
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder)) return {};
    return folder;
}

std::vector<std::string> list_style_sets(const std::filesystem::path& folder) {
    std::vector<std::string> out{std::string(k_default_style_set_entry), std::string(k_factory_style_set_entry),
                                 std::string(k_style_set_separator)};
    std::vector<std::string> names;
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
        std::size_t seen = 0;
        for (std::filesystem::directory_iterator it(folder, ec), end;
             !ec && it != end && seen < k_style_set_folder_entries; it.increment(ec), ++seen) {
            const std::filesystem::path& file = it->path();
            if (it->is_directory(ec) || !same_extension(file, k_style_set_extension)) continue;
            const std::string stem = file.stem().string();
            if (stem.empty() || stem == "." || stem == "..") continue;
            names.push_back(stem);
        }
    }
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
    if (out.size() == 3) out.emplace_back(k_style_set_not_found_entry);
    return out;
}

std::string style_set_name_of(std::string_view entry) {
    if (entry == k_default_style_set_entry) return std::string(k_default_style_set_name);
    if (entry == k_factory_style_set_entry) return std::string(k_factory_style_set_name);
    return std::string(entry);
}

std::vector<style_set_menu_item> style_set_menu::rebuild(const std::vector<std::string>& catalogue) {
    std::vector<style_set_menu_item> items;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        style_set_menu_item item;
        item.position = 8.0 + static_cast<double>(i);
        if (catalogue[i] == k_style_set_separator) {
            item.separator = true;
            item.action = k_style_set_separator_action;
        } else {
            item.action = k_style_set_first_action + static_cast<unsigned>(i);
            item.name = catalogue[i];
            item.enabled = catalogue[i] != k_style_set_not_found_entry;
        }
        items.push_back(item);
    }
    added_ = catalogue.size();
    return items;
}

bool apply_style_set_to_selection(plugin_context& context, session_starter& sessions, style_set_request& request,
                                  std::string_view entry) {
    request.batch_size = 0;
    const auto item = qv_suite(context).selected_equation();
    if (!item || entry == k_style_set_not_found_entry) return false;
    request.name = style_set_name_of(entry);
    return start_style_set_session(context.host, sessions, *item);
}

void apply_style_set_dialog::initialize(plugin_context& context) {
    catalogue = list_style_sets(style_set_folder(context));
    chosen = 0;
    force = false;
    selection_enabled = story_enabled = true;
    const qv_suite suite(context);
    scope = style_set_scope::selection;
    if (suite.can_apply_to_selection() || !targets(context).empty()) return;
    selection_enabled = false;
    const auto single = suite.single_selected_item();
    if (suite.is_text_selection() || (single && context.host.kind(*single) == item_kind::text_frame)) {
        scope = style_set_scope::story;
        return;
    }
    story_enabled = false;
    scope = style_set_scope::page;
}

std::vector<item_ref> apply_style_set_dialog::targets(plugin_context& context) const {
    const layout_host& host = context.host;
    const selection s = host.current_selection();
    const qv_suite suite(context);
    switch (scope) {
        case style_set_scope::selection: {
            std::vector<item_ref> out;
            if (s.text) out = range_equations(host, s.document, *s.text);
            if (out.empty())
                if (const auto equation = suite.selected_equation()) out.push_back(*equation);
            return out;
        }
        case style_set_scope::story: {
            const auto single = suite.single_selected_item();
            if (single && is_equation(host, *single)) return {*single};
            item_id story = k_no_item;
            if (s.text)
                story = s.text->story;
            else if (single && host.kind(*single) == item_kind::text_frame)
                story = host.story_of(*single);
            if (story == k_no_item) return {};
            return refs(s.document, story_equations(host, s.document, story));
        }
        case style_set_scope::page:
            return refs(s.document, page_equations(host, s.document, host.current_page(s.document)));
        case style_set_scope::document:
            return refs(s.document, document_equations(host, s.document));
    }
    return {};
}

std::size_t apply_style_set_dialog::apply(plugin_context& context, session_starter& sessions,
                                          style_set_request& request) const {
    request.force = false;
    const std::vector<item_ref> chosen_targets = targets(context);
    request.force = force;
    if (chosen >= catalogue.size() || catalogue[chosen] == k_style_set_not_found_entry ||
        catalogue[chosen] == k_style_set_separator)
        return 0;
    request.name = style_set_name_of(catalogue[chosen]);
    const std::size_t n = chosen_targets.size();
    if (n > k_style_set_batch_max) {
        context.host.alert(alert_kind::information, std::string(k_style_set_count_alert) + " " + std::to_string(n) +
                                                        "\n\n" + std::string(k_style_set_max_alert));
        return 0;
    }
    if (n == 0) {
        context.host.alert(alert_kind::information, k_style_set_none_alert);
        return 0;
    }
    request.batch_size = n;
    request.started = request.sent = request.closed = 0;
    for (const item_ref& target : chosen_targets) {
        if (!start_style_set_session(context.host, sessions, target)) break;
        ++request.started;
        request.last_target = target;
    }
    return request.started;
}

std::optional<std::string> count_style_set_request(style_set_request& request, item_ref target) {
    ++request.sent;
    if (request.batch_size <= 1 || target != request.last_target) return std::nullopt;
    const std::size_t counts[] = {request.batch_size, request.started, request.sent, request.closed};
    std::string summary;
    for (std::size_t i = 0; i < k_style_set_summary_lines.size(); ++i) {
        if (i > 0) summary += '\n';
        summary += std::string(k_style_set_summary_lines[i]) + " " + std::to_string(counts[i]);
    }
    request.batch_size = 0;
    request.last_target = {};
    return summary;
}

void count_session_closed(style_set_request& request) { ++request.closed; }

}  // namespace qv::plugin
