/*
 * Decides where a document's equation files go and what they are called, writes them, and tidies
 * the folder. equation_folder picks the folder, make_equation_file_name finds a free name in it
 * and moves the running number on, and save_equation_file writes the EPS there. save_equation_file
 * also records the path in context.created_files. delete_unused_equation_files deletes only files
 * in that record, and copy_equation_folder adds its copies to the same record.
 */
#include "plugin/files/equation_files.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

#include "platform/system/replace_file.h"
#include "plugin/placing/equation_items.h"

namespace qv::plugin {

using namespace host;

namespace {

std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

bool exists_in(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    // An error while checking counts as taken, so no name is handed out for a path whose absence
    // could not be confirmed.
    return std::filesystem::exists(folder / name, ec) || ec;
}

void replace_all(std::string& text, std::string_view token, const std::string& value) {
    // The search resumes past the inserted value, so a value that contains the token is not
    // replaced again.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

std::string time_name(const local_time& t, int i) {
    // Example: 3 March at 14:05:09 with try 0 gives EQ-0303-140509.eps; each try adds its index to
    // the seconds field.
    return std::string(k_time_name_prefix) + two_digits(t.month) + two_digits(t.day) + "-" + two_digits(t.hour) +
           two_digits(t.minute) + two_digits(t.second + i) + ".eps";
}

// A name stays a name in its folder.
std::string confined(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    return name;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool make_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Success is judged by the folder existing afterwards, so one that was already there counts as
    // made.
    return std::filesystem::is_directory(folder, ec);
}

void remove_if_empty(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec))
        std::filesystem::remove(folder, ec);
}

}  // namespace

std::optional<std::filesystem::path> temporary_equation_folder(const plugin_context& context) {
    if (context.data_folder.empty()) return std::nullopt;
    const std::filesystem::path folder = context.data_folder / k_temporary_equation_folder_name;
    if (!make_folder(folder)) return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> equation_folder(const plugin_context& context, document_id document, bool create) {
    const auto file = document != k_no_document ? context.host.document_file(document) : std::nullopt;
    std::filesystem::path folder;
    if (file) {
        if (context.prefs.folder || context.prefs.eps_folder.empty()) {
            std::string path = file->string();
            // Only a trailing .indd is cut: /docs/Book.indd gives /docs/Book.eqdb, while
            // /docs/Book.idml gives /docs/Book.idml.eqdb.
            if (path.size() >= k_document_extension.size() &&
                path.compare(path.size() - k_document_extension.size(), k_document_extension.size(),
                             k_document_extension) == 0)
                path.resize(path.size() - k_document_extension.size());
            folder = path + std::string(k_equation_folder_extension);
        } else {
            folder = context.prefs.eps_folder;
        }
    } else {
        // A document with no file, or no document, uses the temporary folder, which is made
        // whatever `create` says.
        const auto temporary = temporary_equation_folder(context);
        if (!temporary) return std::nullopt;
        folder = *temporary;
    }
    if (create && !make_folder(folder)) return std::nullopt;
    return folder;
}

std::optional<std::string> make_equation_file_name(plugin_context& context, const std::filesystem::path& folder) {
    int last = 0;
    if (context.prefs.time_names) {
        for (int i = 0; i < k_time_name_tries; ++i) {
            const std::string name = time_name(context.host.now(), i);
            if (!exists_in(folder, name)) return name;
            last = i;
        }
    }
    const std::string pattern = context.prefs.name_template.substr(0, k_name_template_max);
    // A template shorter than three characters falls back to a time name, using the index `last`
    // that the time-name loop left (0 when that loop did not run).
    if (pattern.size() < 3) {
        const std::string name = time_name(context.host.now(), last);
        if (exists_in(folder, name)) return std::nullopt;
        return name;
    }
    std::string name = pattern + ".eps";
    const document_id front = context.host.front_document();
    if (front != k_no_document) {
        std::string document = context.host.document_name(front);
        // Unlike the folder name, the document name is cut at the first .indd anywhere in it.
        const std::size_t cut = document.find(k_document_extension);
        if (cut != std::string::npos) document.resize(cut);
        replace_all(name, "{DOCNAME}", document);
    }
    const local_time t = context.host.now();
    // Tokens match whole and are case-sensitive: {Y} does not touch {Y2}, {M} is the month and {m}
    // the minute. The two-digit year is 00 before 2000.
    const std::pair<std::string_view, std::string> dates[] = {
        {"{Y}", std::to_string(t.year)},   {"{Y2}", two_digits(t.year >= 2000 ? t.year - 2000 : 0)},
        {"{M}", std::to_string(t.month)},  {"{M2}", two_digits(t.month)},
        {"{D}", std::to_string(t.day)},    {"{D2}", two_digits(t.day)},
        {"{H}", std::to_string(t.hour)},   {"{H2}", two_digits(t.hour)},
        {"{m}", std::to_string(t.minute)}, {"{m2}", two_digits(t.minute)},
        {"{S}", std::to_string(t.second)}, {"{S2}", two_digits(t.second)},
    };
    for (const auto& [token, value] : dates) replace_all(name, token, value);
    // A bare {#} means one digit. confined runs after every substitution, so a '/' that comes in
    // with the document name cannot lead out of the folder.
    replace_all(name, "{#}", "{#1}");
    name = confined(name);

    std::size_t token = std::string::npos;
    // The running-number token is the first {#d} with d from 1 to 9; any other braces stay as
    // text.
    for (std::size_t at = name.find("{#"); at != std::string::npos; at = name.find("{#", at + 1)) {
        if (at + 3 < name.size() && name[at + 3] == '}' && name[at + 2] >= '1' && name[at + 2] <= '9') {
            token = at;
            break;
        }
    }
    if (token != std::string::npos) {
        const int digits = name[token + 2] - '0';
        for (int tries = 0; tries <= k_running_number_max; ++tries) {
            // Example: counter 7 with {#3} gives 007 and leaves 8 in the preferences. A counter of
            // 0 or above k_running_number_max starts again at 1. The counter moves on even when a
            // name is taken, and at most k_running_number_max + 1 numbers are tried.
            int number = context.prefs.counter;
            if (number > k_running_number_max || number < 1) number = 1;
            context.prefs.counter = static_cast<std::uint16_t>(number + 1);
            std::string value = std::to_string(number);
            if (static_cast<int>(value.size()) < digits)
                value.insert(0, static_cast<std::size_t>(digits) - value.size(), '0');
            std::string candidate = name;
            candidate.replace(token, 4, value);
            if (!exists_in(folder, candidate)) return candidate;
        }
        return std::nullopt;
    }
    if (!exists_in(folder, name)) return name;
    // The name still ends in .eps here, so the stem drops those four characters: after a taken
    // fig.eps come fig1.eps, fig2.eps and so on.
    const std::string stem = name.substr(0, name.size() - 4);
    for (int i = 1; i < k_time_name_tries; ++i) {
        const std::string candidate = stem + std::to_string(i) + ".eps";
        if (!exists_in(folder, candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> save_equation_file(plugin_context& context, document_id document,
                                                        std::string_view eps) {
    const auto folder = equation_folder(context, document, true);
    if (!folder) return std::nullopt;
    const auto name = make_equation_file_name(context, *folder);
    if (!name) return std::nullopt;
    const std::filesystem::path path = *folder / *name;
    // The path is recorded only after a successful write, so a failed write leaves nothing for the
    // cleanup to delete.
    if (!qv::platform::replace_file(path, eps).ok) return std::nullopt;
    context.created_files[document].insert(path);
    return path;
}

std::vector<equation_link> equation_links(const layout_host& host, document_id document, bool with_embedded) {
    std::vector<equation_link> out;
    for (const item_id item : document_equations(host, document)) {
        const auto graphic = equation_graphic(host, {document, item});
        if (!graphic) continue;
        const auto link = host.link(*graphic);
        if (!link || (link->embedded && !with_embedded)) continue;
        out.push_back({graphic->item, link->file});
    }
    return out;
}

bool delete_unused_equation_files(plugin_context& context, document_id document) {
    const auto folder = equation_folder(context, document, false);
    if (!folder) return false;
    // Without spreads there are no links to compare against; only an empty folder is removed, and
    // only when the folder flag is on.
    if (!context.host.has_spreads(document)) {
        if (context.prefs.folder) remove_if_empty(*folder);
        return true;
    }
    if (!context.prefs.delete_unused || !context.prefs.folder) return true;
    std::set<std::string> used;
    // Used names are compared lowercased, so a link that differs only in case still keeps its
    // file.
    for (const equation_link& link : equation_links(context.host, document))
        used.insert(lower(link.file.filename().string()));
    // Files any open document links, embedded or not, stay: another document's equation may have
    // been copied from this one and still use its file.
    std::set<std::filesystem::path> elsewhere;
    for (const document_id other : context.host.documents()) {
        if (other == document) continue;
        for (const equation_link& link : equation_links(context.host, other, true))
            elsewhere.insert(std::filesystem::weakly_canonical(link.file));
    }
    std::set<std::filesystem::path>& created = context.created_files[document];
    std::error_code ec;
    // A file is deleted only when its extension is .eps in any case, no link of this document
    // names it, this document's record holds exactly this path, and no other open document links
    // it by canonical path.
    for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
        const std::filesystem::path& file = entry.path();
        if (lower(file.extension().string()) != ".eps" || !entry.is_regular_file(ec)) continue;
        if (used.count(lower(file.filename().string())) != 0) continue;
        if (created.count(file) == 0) continue;
        if (elsewhere.count(std::filesystem::weakly_canonical(file)) != 0) continue;
        std::error_code removed;
        // A file that could not be removed stays in the record, so a later save tries it again.
        if (std::filesystem::remove(file, removed)) created.erase(file);
    }
    remove_if_empty(*folder);
    return true;
}

bool copy_equation_folder(plugin_context& context, document_id document) {
    const std::vector<equation_link> links = equation_links(context.host, document);
    if (!context.host.has_spreads(document)) return true;
    const auto folder = equation_folder(context, document, true);
    if (!folder) return false;
    std::map<std::filesystem::path, std::vector<item_id>> groups;
    // Grouping by source file copies each file once and relinks every graphic that shared it.
    for (const equation_link& link : links) groups[link.file].push_back(link.graphic);
    std::error_code ec;
    for (const auto& [file, graphics] : groups) {
        const std::filesystem::path target = *folder / file.filename();
        // An existing target is never overwritten; like a failed copy, it leaves that file's
        // graphics on their old links.
        if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::exists(target, ec)) continue;
        if (!std::filesystem::copy_file(file, target, ec) || ec) continue;
        context.created_files[document].insert(target);
        for (const item_id graphic : graphics) context.host.relink({document, graphic}, target);
    }
    // When nothing was copied the new folder can stay empty; it is removed then if either folder
    // flag is on.
    if (context.prefs.folder || context.prefs.stored_folder) remove_if_empty(*folder);
    return true;
}

}  // namespace qv::plugin
