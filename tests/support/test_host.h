// The page-layout host the plug-in's tests run against: layout documents held in memory (pages,
// frames, groups, placed graphics with links to files, stories whose text anchors inline items),
// the place gun, the selection, command sequences that take their changes back when not committed,
// document signals, idle tasks and the alerts shown. Besides the host interface it has what a test
// needs to build a document and to look at it afterwards.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/host/layout_host.h"

namespace qv::test {

using namespace qv::plugin::host;

struct test_item {
    item_kind kind = item_kind::graphic_frame;
    item_id parent = k_no_item;
    std::vector<item_id> children;
    std::optional<std::size_t> page;  // for an item standing on a page
    rect bounds;
    std::optional<link_info> link;  // a graphic's
    std::string embedded_data;      // an embedded link's data
    item_id story = k_no_item;      // a text frame's
    bool locked = false;
};

struct test_story {
    std::u32string text;
    std::vector<item_id> anchored;  // per character: the item anchored on it (anchor characters)
    std::vector<double> shift;      // per character: the baseline shift
};

struct test_document {
    std::string name;
    std::optional<std::filesystem::path> file;
    bool spreads = true;
    std::size_t pages = 1, current_page = 0;
    std::map<item_id, test_item> items;
    std::map<item_id, test_story> stories;
    std::vector<item_id> place_gun;
    item_id next_id = 1;
    selection chosen;
    std::vector<std::string> undo_steps;  // the names of the committed outermost sequences
};

class test_host : public layout_host {
public:
    struct shown_alert {
        alert_kind kind;
        std::string text;
    };

    // Building and driving.
    document_id open_document(std::string name, std::optional<std::filesystem::path> file = std::nullopt);
    // Saving signals after_save (or after_save_as) with the document's new file. Save a Copy opens
    // the copy as the last document of the list (no window, no open signal), signals
    // after_save_a_copy for the document, then writes the copy (see saved_copy) and closes it.
    void save_document(document_id document, const std::filesystem::path& file,
                       document_signal signal = document_signal::after_save);
    // The document a Save a Copy wrote to `file`, as it was written; nullptr when none.
    const test_document* saved_copy(const std::filesystem::path& file) const;
    void close_document(document_id document);
    void set_front(document_id document) { front_ = document; }
    // A text frame on a page with its story's text.
    item_id add_text_frame(document_id document, std::size_t page, std::u32string text);
    // A frame on a page holding a graphic linked to `file`; answers the frame.
    item_id add_graphic_frame(document_id document, std::size_t page, const std::filesystem::path& file,
                              rect bounds = {0, 0, 100, 50});
    // The graphic frame anchored inline in the text frame's story at `index` (an anchor character is
    // inserted there).
    item_id add_inline_graphic(document_id document, item_id text_frame, std::size_t index,
                               const std::filesystem::path& file);
    item_id add_group(document_id document, std::size_t page, const std::vector<item_id>& members);
    void set_documents_folder(std::filesystem::path folder) { documents_folder_ = std::move(folder); }
    void set_application_folder(std::filesystem::path folder) { application_folder_ = std::move(folder); }
    void set_time(local_time time) { time_ = time; }
    void tick(int seconds);  // moves the clock on
    // Runs the installed idle tasks (without waiting out their delays) until all are finished or
    // `max_rounds` rounds have run; answers the rounds run.
    int run_idle_tasks(int max_rounds = 10000);
    // Runs the installed idle tasks as the host's event loop does, each when its delay has passed,
    // until all are finished or `limit` has passed; true when all finished.
    bool run_idle_tasks_for(std::chrono::milliseconds limit);
    std::size_t idle_task_count() const { return tasks_.size(); }

    // Looking at it.
    test_document& document(document_id document) { return documents_.at(document); }
    const test_document& document(document_id document) const { return documents_.at(document); }
    const std::vector<shown_alert>& alerts() const { return alerts_; }
    void clear_alerts() { alerts_.clear(); }
    int open_sequences() const;
    // Link streams read so far (an editor session reads its target's just before its request).
    int read_link_count() const { return link_reads_; }
    // The file of a frame's graphic (or of the graphic itself).
    std::optional<std::filesystem::path> linked_file(document_id document, item_id item) const;

    // layout_host
    std::filesystem::path documents_folder() const override { return documents_folder_; }
    std::filesystem::path application_folder() const override { return application_folder_; }
    local_time now() const override { return time_; }
    void alert(alert_kind kind, std::string_view text) override { alerts_.push_back({kind, std::string(text)}); }
    void install_idle_task(std::shared_ptr<idle_task> task, std::chrono::milliseconds first_delay) override;
    int subscribe(std::function<void(document_signal, document_id)> listener) override;
    void unsubscribe(int subscription) override { listeners_.erase(subscription); }

    document_id front_document() const override { return front_; }
    std::vector<document_id> documents() const override;
    std::string document_name(document_id document) const override;
    std::optional<std::filesystem::path> document_file(document_id document) const override;
    bool has_spreads(document_id document) const override;
    std::size_t page_count(document_id document) const override;
    std::size_t current_page(document_id document) const override;
    std::vector<item_id> page_items(document_id document, std::size_t page) const override;

    std::optional<item_kind> kind(item_ref item) const override;
    std::vector<item_id> children(item_ref item) const override;
    item_id parent(item_ref item) const override;
    bool locked(item_ref item) const override;
    std::optional<rect> bounds(item_ref item) const override;
    item_id story_of(item_ref text_frame) const override;
    std::optional<text_position> anchor(item_ref item) const override;

    std::optional<link_info> link(item_ref graphic) const override;
    bool read_link(item_ref graphic, std::string& bytes, std::size_t max_bytes) const override;
    bool embed_link(item_ref graphic) override;
    bool unembed_link(item_ref graphic) override;
    bool relink(item_ref graphic, const std::filesystem::path& file) override;
    bool update_link(item_ref graphic) override;

    std::u32string story_text(document_id document, item_id story) const override;
    std::vector<item_id> inline_items(document_id document, item_id story) const override;
    bool insert_text(document_id document, text_position at, std::u32string_view text) override;
    bool delete_text(document_id document, text_range range) override;
    std::optional<double> baseline_shift(item_ref item) const override;
    bool set_baseline_shift(item_ref item, double points) override;
    std::vector<double> text_baseline_shifts(document_id document, text_range range) const override;
    bool set_text_baseline_shift(document_id document, text_range range, double points) override;

    item_id load_place_gun(document_id document, const std::filesystem::path& file) override;
    bool clear_place_gun(document_id document) override;
    bool place_inline(document_id document, item_id item, text_position at) override;
    bool place_into_frame(document_id document, item_id item, item_id frame) override;
    bool place_on_page(document_id document, item_id item, rect where) override;
    bool delete_item(item_ref item) override;
    bool fit_frame(item_ref frame) override;

    selection current_selection() const override;
    void select(const selection& chosen) override;

    void begin_sequence(document_id document, std::string_view name) override;
    void end_sequence(document_id document, bool commit) override;

    // Makes the next call of the named host operation fail ("load_place_gun", "place_inline",
    // "place_into_frame", "fit_frame", "embed_link", "delete_item", "insert_text",
    // "set_baseline_shift", "relink"), to show what the plug-in does when the host refuses.
    void fail_next(std::string operation) { failing_.push_back(std::move(operation)); }

private:
    test_document* find(document_id document);
    const test_document* find(document_id document) const;
    const test_item* find(item_ref item) const;
    test_item* find(item_ref item);
    bool failing(std::string_view operation);
    item_id new_item(test_document& doc, test_item item);
    void remove_item(test_document& doc, item_id id);
    std::optional<std::pair<item_id, std::size_t>> anchor_of(const test_document& doc, item_id id) const;
    void signal(document_signal what, document_id document);

    std::map<document_id, test_document> documents_;
    document_id next_document_ = 1, front_ = k_no_document;
    std::filesystem::path documents_folder_, application_folder_;
    local_time time_{2026, 3, 5, 9, 30, 0};
    std::vector<shown_alert> alerts_;
    std::map<int, std::function<void(document_signal, document_id)>> listeners_;
    int next_listener_ = 1;
    std::vector<std::shared_ptr<idle_task>> tasks_;
    std::map<const idle_task*, std::chrono::steady_clock::time_point> due_;
    std::map<std::filesystem::path, test_document> saved_copies_;
    // Per document, the copies taken when each open sequence began, the outermost first.
    std::map<document_id, std::vector<std::pair<std::string, test_document>>> sequences_;
    std::vector<std::string> failing_;
    mutable int link_reads_ = 0;
};

}  // namespace qv::test
