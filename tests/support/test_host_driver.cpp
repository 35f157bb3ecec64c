// qv_test_host_driver DOCUMENT ACTION [ARGUMENT] [--data FOLDER]: a look at the plug-in at work. It
// builds a layout document in the in-memory test host from a description, runs one plug-in action
// on it, and prints the document afterwards with the alerts shown and the editor sessions asked
// for. A test program, not a feature of the product.
//
// The description has one line per item ('#' starts a comment):
//     document NAME [FILE]            the document (saved to FILE when given)
//     LABEL = text PAGE TEXT          a text frame; "\r" in TEXT is a paragraph end
//     LABEL = frame PAGE EPS          a frame holding a placed file
//     LABEL = inline FRAME INDEX EPS  a file anchored in FRAME's story at INDEX
//     select LABEL...                 page items selected
//     select-text FRAME START END     a text range (or insertion point) in FRAME's story
//     pref NAME VALUE                 embed, delete_unused, folder, time_names (0 or 1)
// Actions: new-equation, edit-equation, shift-baseline, align-baseline, convert-text,
// convert-selection, equation-to-text, export-all FOLDER, replace EPS (the selected equation), save,
// save-as FILE, close, context-menu, states.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "plugin/actions/action_component.h"
#include "plugin/actions/document_watch.h"
#include "plugin/actions/new_equation.h"
#include "plugin/baseline/shift_baseline.h"
#include "plugin/conversions/conversions.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"
#include "support/test_host.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// Records each editor session request as a printed line instead of opening anything. start_session
// always answers true so the calling action carries on, is_editing answers false for every item,
// stop_all leaves a "sessions stopped" line, and the other two overrides do nothing.
class printed_sessions : public session_starter, public session_control {
public:
    bool start_session(session_mode mode, item_ref item, const std::string& text) override {
        // A request in mode 2 for item 7 with text "x" reads session mode 2 item 7 text "x"; an
        // empty text ends the line at the item id.
        lines.push_back("session mode " + std::to_string(static_cast<int>(mode)) + " item " +
                        std::to_string(item.item) + (text.empty() ? "" : " text \"" + text + "\""));
        return true;
    }
    bool is_editing(item_ref) const override { return false; }
    void clear_flags() override {}
    void stop_all() override { lines.push_back("sessions stopped"); }
    void release_all() override {}
    std::vector<std::string> lines;
};

// Turns a story back into printable ASCII so the output can be compared as bytes. The inline
// anchor becomes "[anchor]", a paragraph end (13) becomes the two characters backslash and r, as
// the description writes it, and any code point at or above 0x80 becomes a single "?".
std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        // The anchor test comes first so that the anchor character never falls into one of the
        // later branches.
        if (c == k_inline_anchor) {
            out += "[anchor]";
        } else if (c == 13) {
            out += "\\r";
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "?";
        }
    }
    return out;
}

// The reverse for description text: the two characters backslash and r become 13, and every other
// byte becomes one code point. So "a\rb" gives a, 13, b, while a multi-byte UTF-8 letter gives one
// code point per byte, each of which utf8 later prints as "?".
std::u32string text_of(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\r") == 0) {
            out.push_back(13);
            // Together with the loop's own increment, this steps over both characters of the pair.
            ++i;
        } else {
            out.push_back(static_cast<unsigned char>(text[i]));
        }
    }
    return out;
}

// Status 2 marks a usage or description error, kept apart from 1 (the action reported not done)
// and 0 (done).
int fail(const std::string& message) {
    std::cerr << "qv_test_host_driver: " << message << "\n";
    return 2;
}

// Prints one line per item, with its description label when it has one, then each story's text,
// the undo steps, and the place gun's size when it holds anything.
void print(const test_host& host, document_id document, const std::map<item_id, std::string>& labels) {
    // Prints "no document" instead of reading a document when the host holds none or when the id
    // has no name.
    if (host.documents().empty() || host.document_name(document).empty()) {
        std::cout << "no document\n";
        return;
    }
    const test_document& doc = host.document(document);
    // Only the file name is printed, not the full path, so the output does not change with the
    // data folder.
    std::cout << "document " << doc.name << (doc.file ? " file " + doc.file->filename().string() : "") << "\n";
    for (const auto& [id, item] : doc.items) {
        const auto label = labels.find(id);
        std::cout << "item " << id << (label != labels.end() ? " (" + label->second + ")" : "") << " "
                  << (item.kind == item_kind::text_frame ? "text frame"
                      : item.kind == item_kind::graphic  ? "graphic"
                      : item.kind == item_kind::group    ? "group"
                                                         : "frame");
        if (item.page) std::cout << " page " << *item.page;
        if (item.parent != k_no_item) std::cout << " in " << item.parent;
        // An item line adds only what applies to it: its page, its parent, its anchor index when
        // it sits inline in a story, and its baseline shift when one is set.
        if (const auto at = host.anchor({document, id})) std::cout << " inline at " << at->index;
        if (const auto shift = host.baseline_shift({document, id})) std::cout << " shift " << *shift;
        // The link is printed as its parent folder's name and its file name, which again keeps the
        // output independent of the data folder.
        if (item.link)
            std::cout << " link " << item.link->file.parent_path().filename().string() << "/"
                      << item.link->file.filename().string() << (item.link->embedded ? " embedded" : "");
        std::cout << "\n";
    }
    for (const auto& [id, story] : doc.stories) std::cout << "story " << id << " \"" << utf8(story.text) << "\"\n";
    for (const std::string& step : doc.undo_steps) std::cout << "undo step " << step << "\n";
    if (!doc.place_gun.empty()) std::cout << "place gun " << doc.place_gun.size() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // Without --data, documents and application files go to a fixed folder under the system's
    // temporary directory.
    std::filesystem::path data = std::filesystem::temp_directory_path() / "qv_test_host_driver";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --data may stand anywhere and takes the next argument. A trailing --data with nothing
        // after it counts as a positional argument.
        if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else {
            args.push_back(arg);
        }
    }
    // Both DOCUMENT and ACTION are required; ARGUMENT is only read by the actions that use it.
    if (args.size() < 2) return fail("usage: qv_test_host_driver DOCUMENT ACTION [ARGUMENT] [--data FOLDER]");
    std::ifstream in(args[0]);
    if (!in) return fail("cannot read " + args[0]);
    test_host host;
    // The Documents folder is created before it is handed to the host, so the host never gets a
    // folder that does not exist.
    std::filesystem::create_directories(data / "Documents");
    host.set_documents_folder(data / "Documents");
    host.set_application_folder(data);
    // The context is started before the watch and the suite are built on it.
    plugin_context context(host);
    context.start();
    printed_sessions sessions;
    // Built before any document is opened and kept until main returns. main never calls it
    // directly, so whatever it does comes from how it was constructed over context and sessions.
    document_watch watch(context, sessions);
    document_id document = k_no_document;
    std::map<std::string, item_id> items;
    std::map<item_id, std::string> labels;
    std::string line;
    // Every line read counts, blank and comment lines included, so an error's "FILE:N:" points at
    // the description's own line.
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything from the first '#' onwards is cut off, including a '#' inside a text frame's
        // TEXT.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        const std::string where = args[0] + ":" + std::to_string(number) + ": ";
        // An unknown label answers k_no_item, which is then passed to the host unchanged.
        const auto item_named = [&](const std::string& label) {
            const auto it = items.find(label);
            return it == items.end() ? k_no_item : it->second;
        };
        if (first == "document") {
            std::string name, file;
            words >> name >> file;
            // A later document line makes its document the one that the following lines and the
            // action use. A missing FILE gives nullopt, so that document has no file.
            document =
                host.open_document(name, file.empty() ? std::nullopt : std::optional<std::filesystem::path>(file));
            continue;
        }
        // Every line other than a document line needs a document opened above it.
        if (document == k_no_document) return fail(where + "no document yet");
        if (first == "select" || first == "select-text" || first == "pref") {
            if (first == "select") {
                std::vector<item_id> chosen;
                // select with no labels sets an empty item selection.
                for (std::string label; words >> label;) chosen.push_back(item_named(label));
                host.select({document, chosen, std::nullopt});
            } else if (first == "select-text") {
                std::string frame;
                std::size_t start = 0, end = 0;
                if (!(words >> frame >> start >> end)) return fail(where + "select-text FRAME START END");
                // When START equals END, the range is an insertion point in the frame's story.
                host.select({document, {}, text_range{host.story_of({document, item_named(frame)}), start, end}});
            } else {
                std::string name;
                int value = 0;
                if (!(words >> name >> value)) return fail(where + "pref NAME VALUE");
                // Maps NAME to one of the four bool preferences; any nonzero VALUE sets it to
                // true.
                bool* flag = name == "embed"           ? &context.prefs.embed
                             : name == "delete_unused" ? &context.prefs.delete_unused
                             : name == "folder"        ? &context.prefs.folder
                             : name == "time_names"    ? &context.prefs.time_names
                                                       : nullptr;
                if (flag == nullptr) return fail(where + "no preference " + name);
                *flag = value != 0;
            }
            continue;
        }
        std::string equals, kind;
        // Every remaining line must read "LABEL = KIND", with the label in first.
        if (!(words >> equals >> kind) || equals != "=") return fail(where + "LABEL = KIND ...");
        item_id made = k_no_item;
        if (kind == "text") {
            std::size_t page = 0;
            std::string text;
            words >> page;
            // TEXT is the rest of the line after PAGE, with its leading whitespace skipped, so it
            // may hold spaces.
            std::getline(words >> std::ws, text);
            made = host.add_text_frame(document, page, text_of(text));
        } else if (kind == "frame") {
            std::size_t page = 0;
            std::string file;
            if (!(words >> page >> file)) return fail(where + "frame PAGE EPS");
            made = host.add_graphic_frame(document, page, file);
        } else if (kind == "inline") {
            std::string frame, file;
            std::size_t index = 0;
            if (!(words >> frame >> index >> file)) return fail(where + "inline FRAME INDEX EPS");
            made = host.add_inline_graphic(document, item_named(frame), index, file);
        } else {
            return fail(where + "no item kind " + kind);
        }
        // A reused label makes later lines refer to the newest item, while print still shows the
        // old item under that label.
        items[first] = made;
        labels[made] = first;
    }
    if (document == k_no_document) return fail("the description holds no document");

    const std::string action = args[1];
    const std::string argument = args.size() > 2 ? args[2] : std::string();
    qv_suite suite(context, &sessions);
    // ok stays true for save, save-as, close, context-menu and states, which report nothing.
    bool ok = true;
    if (action == "new-equation") {
        ok = add_new_equation(context, sessions);
    } else if (action == "edit-equation") {
        ok = suite.edit_equation() == suite_result::done;
    } else if (action == "shift-baseline") {
        ok = suite.shift_baseline() == suite_result::done;
    } else if (action == "align-baseline") {
        ok = align_inline_equation(context);
    } else if (action == "convert-text") {
        ok = on_convert_menu(context, sessions, convert_command::text_to_equation);
    } else if (action == "convert-selection") {
        ok = on_convert_menu(context, sessions, convert_command::selection_to_equation);
    } else if (action == "equation-to-text") {
        ok = on_convert_menu(context, sessions, convert_command::equation_to_text);
    } else if (action == "export-all") {
        // The folder chooser ignores the name it is given and answers the ARGUMENT folder every
        // time it is asked.
        ok = export_all_equations(context, [&](std::string_view) {
                 return std::optional<std::filesystem::path>(argument);
             }).has_value();
    } else if (action == "replace") {
        const auto target = suite.selected_equation();
        // Without a selected equation, replace is reported as not done and replace_equation is
        // never called.
        ok = target && replace_equation(context, *target, argument).has_value();
    } else if (action == "save") {
        // save writes back to the file given on the document line and fails with status 2 when
        // there was none.
        if (!host.document_file(document)) return fail("the document has no file to save to");
        host.save_document(document, *host.document_file(document));
    } else if (action == "save-as") {
        // save-as passes document_signal::after_save_as with the new file.
        host.save_document(document, argument, document_signal::after_save_as);
    } else if (action == "close") {
        host.close_document(document);
    } else if (action == "context-menu") {
        // Each entry prints its action id in hex, then its menu and position.
        for (const context_entry& e : context_menu_entries(context))
            std::cout << "context " << std::hex << static_cast<unsigned>(e.action) << std::dec << " " << e.menu << " "
                      << e.position << "\n";
    } else if (action == "states") {
        std::vector<action_state> states;
        // Checks 24 ids, k_plugin_id + 0 through + 0x17, all starting disabled, and prints only
        // those that update_action_states enables.
        for (unsigned offset = 0; offset <= 0x17; ++offset) states.push_back({k_plugin_id + offset, false});
        update_action_states(context, states);
        for (const action_state& s : states)
            if (s.enabled) std::cout << "enabled " << std::hex << s.action << std::dec << "\n";
    } else {
        return fail("no action " + action);
    }
    // The output order is fixed: the verdict, the document, the alerts, then the session lines.
    std::cout << "action " << action << (ok ? " done" : " not done") << "\n";
    print(host, document, labels);
    for (const auto& alert : host.alerts()) std::cout << "alert \"" << alert.text << "\"\n";
    for (const std::string& session : sessions.lines) std::cout << session << "\n";
    // Exit status 0 when the action was done and 1 when it was not; description and usage errors
    // have already returned 2.
    return ok ? 0 : 1;
}
