// What the plug-in asks of the page-layout host, as one small interface of our own.
//
// The plug-in never sees the host's own objects: it names documents and page items by number, asks
// for what it needs (the front document, an item's children and link, a story's text and inline
// items, the place gun, the selection) and changes the layout only through the operations below,
// inside a named command sequence that is one undo step. A sequence that ends without being
// committed takes back every change made inside it, so an action that fails half-way leaves the
// document as it was.
//
// There is no such host on Linux: the tests' in-memory layout document (tests/support/test_host)
// implements this interface, and the plug-in runs against it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::plugin::host {

// A layout document, and a page item (or story) inside one: 0 is none.
using document_id = std::uint32_t;
using item_id = std::uint32_t;
inline constexpr document_id k_no_document = 0;
inline constexpr item_id k_no_item = 0;

struct item_ref {
    document_id document = k_no_document;
    item_id item = k_no_item;
    explicit operator bool() const { return document != k_no_document && item != k_no_item; }
    friend bool operator==(const item_ref&, const item_ref&) = default;
};

enum class item_kind {
    group,          // items grouped together; its children are items
    graphic_frame,  // a frame that holds a placed graphic (its one child)
    text_frame,     // a frame that shows a story
    graphic,        // a placed file inside a frame; it has a link
};

// A placed file's link: the file it names, and whether its data is held in the document instead
// (embedded), in which case the file is not read.
struct link_info {
    std::filesystem::path file;
    bool embedded = false;
};

// A rectangle in points, top above bottom (top < bottom).
struct rect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A place in a story: the story and the index of a character.
struct text_position {
    item_id story = k_no_item;
    std::size_t index = 0;
};

// A range of a story's text, [start, end).
struct text_range {
    item_id story = k_no_item;
    std::size_t start = 0, end = 0;
};

// What the user has selected in one document: page items, or a text range (an insertion point
// when empty), never both.
struct selection {
    document_id document = k_no_document;
    std::vector<item_id> items;
    std::optional<text_range> text;
};

struct local_time {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

enum class alert_kind { information, warning, error };

// The character a placed inline item stands on in its story's text.
inline constexpr char32_t k_inline_anchor = 0xFFFC;

// What the host tells the plug-in about a document (after_open: a new or an opened one).
enum class document_signal { after_open, after_save, after_save_as, after_save_a_copy, before_close, after_close };

// A task the host runs on its main thread while it is idle: `run` does a little work and answers
// how long to wait before the next run, or nullopt when the task is finished.
class idle_task {
public:
    virtual ~idle_task() = default;
    virtual std::optional<std::chrono::milliseconds> run() = 0;
};

class layout_host {
public:
    virtual ~layout_host() = default;

    // The application.
    virtual std::filesystem::path documents_folder() const = 0;  // the user's; empty when unknown
    virtual std::filesystem::path application_folder() const = 0;
    virtual local_time now() const = 0;
    virtual void alert(alert_kind kind, std::string_view text) = 0;
    virtual void install_idle_task(std::shared_ptr<idle_task> task, std::chrono::milliseconds first_delay) = 0;
    // The returned number unsubscribes.
    virtual int subscribe(std::function<void(document_signal, document_id)> listener) = 0;
    virtual void unsubscribe(int subscription) = 0;

    // Documents.
    virtual document_id front_document() const = 0;
    // In the order they were opened; while Save a Copy writes, the copy is the last.
    virtual std::vector<document_id> documents() const = 0;
    virtual std::string document_name(document_id document) const = 0;
    // The file the document was saved to; nullopt for one never saved.
    virtual std::optional<std::filesystem::path> document_file(document_id document) const = 0;
    virtual bool has_spreads(document_id document) const = 0;
    virtual std::size_t page_count(document_id document) const = 0;
    virtual std::size_t current_page(document_id document) const = 0;
    // The items standing on a page (not those inline in text), in their stacking order.
    virtual std::vector<item_id> page_items(document_id document, std::size_t page) const = 0;

    // Page items.
    virtual std::optional<item_kind> kind(item_ref item) const = 0;
    virtual std::vector<item_id> children(item_ref item) const = 0;
    virtual item_id parent(item_ref item) const = 0;  // k_no_item on a page or inline
    virtual bool locked(item_ref item) const = 0;
    // The item's bounds in its parent's coordinates (the page's, or the text line's for an inline item).
    virtual std::optional<rect> bounds(item_ref item) const = 0;
    virtual item_id story_of(item_ref text_frame) const = 0;
    // Where an inline item is anchored; nullopt for an item that stands on a page or in a frame.
    virtual std::optional<text_position> anchor(item_ref item) const = 0;

    // Links and their streams.
    virtual std::optional<link_info> link(item_ref graphic) const = 0;
    // The bytes of the linked data (the document's copy when embedded, else the file), at most
    // `max_bytes`: false when they cannot be read or there are more.
    virtual bool read_link(item_ref graphic, std::string& bytes, std::size_t max_bytes) const = 0;
    virtual bool embed_link(item_ref graphic) = 0;
    virtual bool unembed_link(item_ref graphic) = 0;
    virtual bool relink(item_ref graphic, const std::filesystem::path& file) = 0;
    // Reads the linked file again after it changed on disk.
    virtual bool update_link(item_ref graphic) = 0;

    // Stories.
    virtual std::u32string story_text(document_id document, item_id story) const = 0;
    // The items anchored in the story, in text order.
    virtual std::vector<item_id> inline_items(document_id document, item_id story) const = 0;
    virtual bool insert_text(document_id document, text_position at, std::u32string_view text) = 0;
    // Deleting an anchor character deletes its inline item.
    virtual bool delete_text(document_id document, text_range range) = 0;
    // The baseline shift of an inline item's anchor character, in points.
    virtual std::optional<double> baseline_shift(item_ref item) const = 0;
    virtual bool set_baseline_shift(item_ref item, double points) = 0;
    // The baseline shift of each character of a range, and setting it on all of them.
    virtual std::vector<double> text_baseline_shifts(document_id document, text_range range) const = 0;
    virtual bool set_text_baseline_shift(document_id document, text_range range, double points) = 0;

    // Placing. The place gun holds the items a file was imported as until they are placed.
    virtual item_id load_place_gun(document_id document, const std::filesystem::path& file) = 0;
    virtual bool clear_place_gun(document_id document) = 0;
    // Anchors the item on the anchor character at `at` (inserted before).
    virtual bool place_inline(document_id document, item_id item, text_position at) = 0;
    // Puts the item into the frame in place of the frame's content.
    virtual bool place_into_frame(document_id document, item_id item, item_id frame) = 0;
    // Places the item on the current page as a frame of its own.
    virtual bool place_on_page(document_id document, item_id item, rect where) = 0;
    virtual bool delete_item(item_ref item) = 0;
    virtual bool fit_frame(item_ref frame) = 0;

    // Selection.
    virtual host::selection current_selection() const = 0;
    virtual void select(const host::selection& chosen) = 0;

    // Command sequences: one undo step; a sequence ended without commit takes its changes back.
    virtual void begin_sequence(document_id document, std::string_view name) = 0;
    virtual void end_sequence(document_id document, bool commit) = 0;
};

// A command sequence that is taken back unless committed.
class command_sequence {
public:
    command_sequence(layout_host& host, document_id document, std::string_view name)
        : host_(host), document_(document) {
        host_.begin_sequence(document_, name);
    }
    ~command_sequence() {
        if (!ended_) host_.end_sequence(document_, false);
    }
    command_sequence(const command_sequence&) = delete;
    command_sequence& operator=(const command_sequence&) = delete;
    // Ends the sequence, keeping its changes when `ok`; answers `ok`.
    bool end(bool ok) {
        if (!ended_) host_.end_sequence(document_, ok);
        ended_ = true;
        return ok;
    }

private:
    layout_host& host_;
    document_id document_;
    bool ended_ = false;
};

}  // namespace qv::plugin::host
