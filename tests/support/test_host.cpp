/*
 * Keeps documents in memory and answers the host interface the code under test calls, so tests can
 * build documents, script failures and inspect results. Documents sit in an ordered map by id;
 * each holds items and stories whose ids come from one counter, stories whose text, anchored and
 * shift vectors keep one entry per character, a place gun and a selection. Opening, saving and
 * closing notify subscribed listeners; begin_sequence and end_sequence snapshot a document for
 * rollback or one undo step. Idle tasks run only when a test calls run_idle_tasks or
 * run_idle_tasks_for.
 */
#include "support/test_host.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace qv::test {

namespace {

// The size a placed EPS gets: its "%%BoundingBox:" (a real host reads it from the file).
rect placed_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(1 << 20, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t at = head.find("%%BoundingBox:");
    // 14 is the length of "%%BoundingBox:", so scanning starts right after it. Fields sscanf
    // cannot read keep these defaults, so a file without the comment, or one that cannot be opened
    // (head left empty), is placed at 100 x 50. Example: "%%BoundingBox: 10 20 110 70" gives {0,
    // 0, 100, 50}, the box moved to the origin.
    double l = 0, b = 0, r = 100, t = 50;
    if (at != std::string::npos) std::sscanf(head.c_str() + at + 14, "%lf %lf %lf %lf", &l, &b, &r, &t);
    return {0, 0, r - l, t - b};
}

}  // namespace

// The item lookups below go through this one, so an unknown document and an unknown item in a
// known document both give null.
test_document* test_host::find(document_id document) {
    const auto it = documents_.find(document);
    return it == documents_.end() ? nullptr : &it->second;
}

const test_document* test_host::find(document_id document) const {
    const auto it = documents_.find(document);
    return it == documents_.end() ? nullptr : &it->second;
}

const test_item* test_host::find(item_ref item) const {
    const test_document* doc = find(item.document);
    if (doc == nullptr) return nullptr;
    const auto it = doc->items.find(item.item);
    return it == doc->items.end() ? nullptr : &it->second;
}

test_item* test_host::find(item_ref item) {
    test_document* doc = find(item.document);
    if (doc == nullptr) return nullptr;
    const auto it = doc->items.find(item.item);
    return it == doc->items.end() ? nullptr : &it->second;
}

// Each entry in failing_ makes exactly one call of that operation fail and is then removed;
// listing a name twice fails two calls. Callers test it inside a short-circuit condition, so an
// entry is spent only when the checks before it pass.
bool test_host::failing(std::string_view operation) {
    const auto it = std::find(failing_.begin(), failing_.end(), operation);
    if (it == failing_.end()) return false;
    failing_.erase(it);
    return true;
}

// Items and stories take their ids from the same next_id counter, so a story id never equals an
// item id of the same document.
item_id test_host::new_item(test_document& doc, test_item item) {
    const item_id id = doc.next_id++;
    doc.items.emplace(id, std::move(item));
    return id;
}

void test_host::remove_item(test_document& doc, item_id id) {
    const auto it = doc.items.find(id);
    if (it == doc.items.end()) return;
    // Copied because each child's removal erases that child from this children vector while the
    // loop runs; children go first, so a whole subtree disappears.
    const std::vector<item_id> children = it->second.children;
    for (const item_id child : children) remove_item(doc, child);
    // A text frame's story goes with it.
    if (it->second.story != k_no_item) doc.stories.erase(it->second.story);
    const item_id parent = it->second.parent;
    if (parent != k_no_item && doc.items.count(parent) != 0) std::erase(doc.items.at(parent).children, id);
    // An inline item also takes its anchor character with it, and the text, anchored and shift
    // vectors are shortened at the same index so they stay in step; the break relies on an item
    // being anchored at most once, which place_inline enforces.
    for (auto& [story_id, story] : doc.stories) {
        for (std::size_t i = 0; i < story.anchored.size(); ++i) {
            if (story.anchored[i] != id) continue;
            story.text.erase(i, 1);
            story.anchored.erase(story.anchored.begin() + static_cast<std::ptrdiff_t>(i));
            story.shift.erase(story.shift.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // Last, the id leaves the place gun and the selection, so neither refers to a missing item.
    std::erase(doc.place_gun, id);
    std::erase(doc.chosen.items, id);
    doc.items.erase(id);
}

// A linear scan of every story; the pair is the story id and the index of the character holding
// the item.
std::optional<std::pair<item_id, std::size_t>> test_host::anchor_of(const test_document& doc, item_id id) const {
    for (const auto& [story_id, story] : doc.stories)
        for (std::size_t i = 0; i < story.anchored.size(); ++i)
            if (story.anchored[i] == id) return std::pair{story_id, i};
    return std::nullopt;
}

void test_host::signal(document_signal what, document_id document) {
    const auto listeners = listeners_;  // a listener may unsubscribe
    // Because the copy is iterated, a listener removed during a signal still hears this one, and
    // one added during it does not.
    for (const auto& [id, listener] : listeners) listener(what, document);
}

document_id test_host::open_document(std::string name, std::optional<std::filesystem::path> file) {
    const document_id id = next_document_++;
    test_document& doc = documents_[id];
    doc.name = std::move(name);
    doc.file = std::move(file);
    doc.chosen.document = id;
    // The new document becomes the front one before after_open, so listeners see it as current.
    front_ = id;
    signal(document_signal::after_open, id);
    return id;
}

void test_host::save_document(document_id document, const std::filesystem::path& file, document_signal what) {
    test_document& doc = documents_.at(document);
    if (what == document_signal::after_save_a_copy) {
        // Ids grow, so the copy is the last document of the list while the signal is handled.
        const document_id copy = next_document_++;
        // The whole document, items and stories included, is copied under the new id, with the
        // copy's file, name and selection pointing at itself and no undo steps; listeners get the
        // original's id but can find the copy through documents().
        test_document& written = documents_[copy] = doc;
        written.file = file;
        written.name = file.filename().string();
        written.chosen.document = copy;
        written.undo_steps.clear();
        signal(what, document);
        // After the signal the copy leaves the live documents and is kept by file path for
        // saved_copy(); a later copy to the same path replaces it.
        saved_copies_[file] = std::move(documents_.at(copy));
        documents_.erase(copy);
        sequences_.erase(copy);
        return;
    }
    // Any other signal retargets the document itself: it takes the new file and its file name
    // before listeners hear of it.
    doc.file = file;
    doc.name = file.filename().string();
    signal(what, document);
}

const test_document* test_host::saved_copy(const std::filesystem::path& file) const {
    const auto it = saved_copies_.find(file);
    return it == saved_copies_.end() ? nullptr : &it->second;
}

void test_host::close_document(document_id document) {
    // before_close is sent while the document still exists, after_close once it and its open
    // sequences are gone.
    signal(document_signal::before_close, document);
    documents_.erase(document);
    sequences_.erase(document);
    // The front document falls to the highest remaining id, the latest opened of those left, or to
    // k_no_document when none remain.
    if (front_ == document) front_ = documents_.empty() ? k_no_document : documents_.rbegin()->first;
    signal(document_signal::after_close, document);
}

item_id test_host::add_text_frame(document_id document, std::size_t page, std::u32string text) {
    test_document& doc = documents_.at(document);
    test_item frame;
    frame.kind = item_kind::text_frame;
    frame.page = page;
    // Every text frame gets the same 400 x 300 bounds; its story id is drawn after the frame's
    // from the shared counter, and the story's anchored and shift vectors get one empty slot per
    // character.
    frame.bounds = {0, 0, 400, 300};
    const item_id id = new_item(doc, frame);
    const item_id story = doc.next_id++;
    test_story& s = doc.stories[story];
    s.anchored.assign(text.size(), k_no_item);
    s.shift.assign(text.size(), 0.0);
    s.text = std::move(text);
    doc.items.at(id).story = story;
    return id;
}

item_id test_host::add_graphic_frame(document_id document, std::size_t page, const std::filesystem::path& file,
                                     rect bounds) {
    test_document& doc = documents_.at(document);
    test_item frame;
    frame.kind = item_kind::graphic_frame;
    frame.page = page;
    frame.bounds = bounds;
    // A graphic frame is two items: the frame on the page and a child graphic with the same bounds
    // that holds the unembedded link.
    const item_id id = new_item(doc, frame);
    test_item graphic;
    graphic.kind = item_kind::graphic;
    graphic.parent = id;
    graphic.bounds = bounds;
    graphic.link = link_info{file, false};
    const item_id child = new_item(doc, graphic);
    doc.items.at(id).children.push_back(child);
    return id;
}

item_id test_host::add_inline_graphic(document_id document, item_id text_frame, std::size_t index,
                                      const std::filesystem::path& file) {
    // The frame is made on page 0 and its page then cleared, so it is not a page item; it belongs
    // to the anchor character inserted below. index may be at most the story's length, as
    // std::u32string::insert throws std::out_of_range beyond it.
    const item_id frame = add_graphic_frame(document, 0, file, placed_size(file));
    test_document& doc = documents_.at(document);
    doc.items.at(frame).page.reset();
    test_story& story = doc.stories.at(doc.items.at(text_frame).story);
    story.text.insert(index, 1, k_inline_anchor);
    story.anchored.insert(story.anchored.begin() + static_cast<std::ptrdiff_t>(index), frame);
    story.shift.insert(story.shift.begin() + static_cast<std::ptrdiff_t>(index), 0.0);
    return frame;
}

item_id test_host::add_group(document_id document, std::size_t page, const std::vector<item_id>& members) {
    test_document& doc = documents_.at(document);
    test_item group;
    group.kind = item_kind::group;
    group.page = page;
    group.children = members;
    const item_id id = new_item(doc, group);
    // Members leave their page and point at the group, so page_items lists only the group; their
    // own bounds stay as they were.
    for (const item_id member : members) {
        doc.items.at(member).parent = id;
        doc.items.at(member).page.reset();
    }
    return id;
}

void test_host::tick(int seconds) {
    // Seconds carry into minutes and minutes into hours, which wrap at 24; the loop handles
    // several minutes at once. Example: 23:59:30 plus 90 seconds gives 00:01:00.
    time_.second += seconds;
    while (time_.second >= 60) {
        time_.second -= 60;
        if (++time_.minute == 60) {
            time_.minute = 0;
            if (++time_.hour == 24) time_.hour = 0;
        }
    }
}

int test_host::run_idle_tasks(int max_rounds) {
    // Ignores due times: each round runs every task once, in install order, and a task whose run
    // returns no wait is removed with its due entry. The copy keeps the round stable when tasks
    // are removed; a task installed during a round first runs in the next. The count returned is
    // below max_rounds only when no task is left.
    int rounds = 0;
    while (!tasks_.empty() && rounds < max_rounds) {
        ++rounds;
        const auto running = tasks_;
        for (const auto& task : running)
            if (!task->run()) {
                std::erase(tasks_, task);
                due_.erase(task.get());
            }
    }
    return rounds;
}

bool test_host::run_idle_tasks_for(std::chrono::milliseconds limit) {
    using clock = std::chrono::steady_clock;
    // Unlike run_idle_tasks, runs a task only once its due time has passed, reschedules it by the
    // wait it returns and sleeps until the soonest due time, never past end. True when no task is
    // left.
    const clock::time_point end = clock::now() + limit;
    while (!tasks_.empty() && clock::now() < end) {
        const auto running = tasks_;
        clock::time_point next = end;
        for (const auto& task : running) {
            // operator[] gives a task without an entry the clock's epoch, which counts as due at
            // once.
            clock::time_point& due = due_[task.get()];
            if (clock::now() >= due) {
                const auto wait = task->run();
                if (!wait) {
                    std::erase(tasks_, task);
                    due_.erase(task.get());
                    continue;
                }
                // Example: a wait of 50 ms makes the task due again 50 ms after its run returned.
                due = clock::now() + *wait;
            }
            next = std::min(next, due);
        }
        // The sleep is skipped when the soonest task is already due, so a zero wait loops again
        // without pausing.
        if (!tasks_.empty() && next > clock::now()) std::this_thread::sleep_until(next);
    }
    return tasks_.empty();
}

int test_host::open_sequences() const {
    // Counts snapshots still open, nested ones included, over all documents.
    int open = 0;
    for (const auto& [document, stack] : sequences_) open += static_cast<int>(stack.size());
    return open;
}

std::optional<std::filesystem::path> test_host::linked_file(document_id document, item_id item) const {
    const test_item* found = find(item_ref{document, item});
    if (found == nullptr) return std::nullopt;
    // A graphic frame holding exactly one item answers with that item's link, so callers may pass
    // either the frame or its graphic.
    if (found->kind == item_kind::graphic_frame && found->children.size() == 1)
        found = find(item_ref{document, found->children.front()});
    if (found == nullptr || !found->link) return std::nullopt;
    return found->link->file;
}

void test_host::install_idle_task(std::shared_ptr<idle_task> task, std::chrono::milliseconds first_delay) {
    // Only run_idle_tasks_for waits for first_delay; run_idle_tasks runs the task in its first
    // round regardless.
    due_[task.get()] = std::chrono::steady_clock::now() + first_delay;
    tasks_.push_back(std::move(task));
}

int test_host::subscribe(std::function<void(document_signal, document_id)> listener) {
    // The returned number keys the listener in listeners_ and is not handed out again by this
    // host.
    listeners_[next_listener_] = std::move(listener);
    return next_listener_++;
}

std::vector<document_id> test_host::documents() const {
    std::vector<document_id> out;
    // Ascending id order, which is the order the documents were opened.
    for (const auto& [id, doc] : documents_) out.push_back(id);
    return out;
}

std::string test_host::document_name(document_id document) const {
    const test_document* doc = find(document);
    return doc == nullptr ? std::string() : doc->name;
}

std::optional<std::filesystem::path> test_host::document_file(document_id document) const {
    const test_document* doc = find(document);
    return doc == nullptr ? std::nullopt : doc->file;
}

bool test_host::has_spreads(document_id document) const {
    const test_document* doc = find(document);
    return doc != nullptr && doc->spreads;
}

std::size_t test_host::page_count(document_id document) const {
    const test_document* doc = find(document);
    // A document without spreads reports no pages, whatever pages holds.
    return doc == nullptr || !doc->spreads ? 0 : doc->pages;
}

std::size_t test_host::current_page(document_id document) const {
    const test_document* doc = find(document);
    return doc == nullptr ? 0 : doc->current_page;
}

std::vector<item_id> test_host::page_items(document_id document, std::size_t page) const {
    std::vector<item_id> out;
    const test_document* doc = find(document);
    if (doc == nullptr) return out;
    // Only top-level items on this page: an empty page (inline, grouped or loaded items) compares
    // unequal to any number, and children are reached through children().
    for (const auto& [id, item] : doc->items)
        if (item.page == page && item.parent == k_no_item) out.push_back(id);
    return out;
}

std::optional<item_kind> test_host::kind(item_ref item) const {
    const test_item* found = find(item);
    return found == nullptr ? std::nullopt : std::optional(found->kind);
}

std::vector<item_id> test_host::children(item_ref item) const {
    const test_item* found = find(item);
    return found == nullptr ? std::vector<item_id>{} : found->children;
}

item_id test_host::parent(item_ref item) const {
    const test_item* found = find(item);
    return found == nullptr ? k_no_item : found->parent;
}

bool test_host::locked(item_ref item) const {
    const test_item* found = find(item);
    return found != nullptr && found->locked;
}

std::optional<rect> test_host::bounds(item_ref item) const {
    const test_item* found = find(item);
    if (found == nullptr) return std::nullopt;
    // Cannot be null here, since find(item) already found the document.
    const test_document& doc = *find(item.document);
    if (anchor_of(doc, item.item)) {
        // An inline item stands on the line's baseline: its bottom is at 0 in the line's coordinates.
        const double width = found->bounds.right - found->bounds.left;
        const double height = found->bounds.bottom - found->bounds.top;
        // Example: an inline item with stored bounds {10, 20, 110, 70} is reported as {0, -50,
        // 100, 0}.
        return rect{0, -height, width, 0};
    }
    return found->bounds;
}

item_id test_host::story_of(item_ref text_frame) const {
    const test_item* found = find(text_frame);
    return found == nullptr ? k_no_item : found->story;
}

std::optional<text_position> test_host::anchor(item_ref item) const {
    const test_document* doc = find(item.document);
    if (doc == nullptr) return std::nullopt;
    const auto at = anchor_of(*doc, item.item);
    if (!at) return std::nullopt;
    return text_position{at->first, at->second};
}

std::optional<link_info> test_host::link(item_ref graphic) const {
    const test_item* found = find(graphic);
    return found == nullptr ? std::nullopt : found->link;
}

bool test_host::read_link(item_ref graphic, std::string& bytes, std::size_t max_bytes) const {
    // Every call is counted, failing ones too, so tests can see how often link data was read.
    ++link_reads_;
    const test_item* found = find(graphic);
    bytes.clear();
    if (found == nullptr || !found->link) return false;
    // Embedded data comes from the item itself and the file is not touched.
    if (found->link->embedded) {
        if (found->embedded_data.size() > max_bytes) return false;
        bytes = found->embedded_data;
        return true;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(found->link->file, ec);
    // A file larger than max_bytes is refused before it is opened; a read that returns fewer bytes
    // than the size taken first reports false with those bytes left in place.
    if (ec || size > max_bytes) return false;
    std::ifstream in(found->link->file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.size() == size;
}

bool test_host::embed_link(item_ref graphic) {
    test_item* found = find(graphic);
    // A scripted failure is spent only on a graphic that has a link.
    if (found == nullptr || !found->link || failing("embed_link")) return false;
    // Embedding twice succeeds without reading the file again.
    if (found->link->embedded) return true;
    std::string data;
    // Files over 64 MiB cannot be embedded; on a failed read the item is left unchanged.
    if (!read_link(graphic, data, std::size_t(64) << 20)) return false;
    found->embedded_data = std::move(data);
    found->link->embedded = true;
    return true;
}

bool test_host::unembed_link(item_ref graphic) {
    test_item* found = find(graphic);
    if (found == nullptr || !found->link || failing("unembed_link")) return false;
    // The link goes back to the file it names, whose existence is not checked.
    found->link->embedded = false;
    found->embedded_data.clear();
    return true;
}

bool test_host::relink(item_ref graphic, const std::filesystem::path& file) {
    test_item* found = find(graphic);
    if (found == nullptr || !found->link || failing("relink")) return false;
    // A path that does not exist leaves the old link in place.
    if (!std::filesystem::exists(file)) return false;
    found->link->file = file;
    return true;
}

bool test_host::update_link(item_ref graphic) {
    test_item* found = find(graphic);
    // Changes nothing: it only reports whether the linked file exists, and takes no scripted
    // failure.
    return found != nullptr && found->link && std::filesystem::exists(found->link->file);
}

std::u32string test_host::story_text(document_id document, item_id story) const {
    const test_document* doc = find(document);
    if (doc == nullptr || doc->stories.count(story) == 0) return {};
    return doc->stories.at(story).text;
}

std::vector<item_id> test_host::inline_items(document_id document, item_id story) const {
    std::vector<item_id> out;
    const test_document* doc = find(document);
    if (doc == nullptr || doc->stories.count(story) == 0) return out;
    // In text order, skipping characters with no anchored item.
    for (const item_id id : doc->stories.at(story).anchored)
        if (id != k_no_item) out.push_back(id);
    return out;
}

bool test_host::insert_text(document_id document, text_position at, std::u32string_view text) {
    test_document* doc = find(document);
    if (doc == nullptr || doc->stories.count(at.story) == 0 || failing("insert_text")) return false;
    test_story& story = doc->stories.at(at.story);
    // index may equal the length, which appends; the new characters carry no item and no baseline
    // shift.
    if (at.index > story.text.size()) return false;
    story.text.insert(at.index, text);
    const auto where = static_cast<std::ptrdiff_t>(at.index);
    story.anchored.insert(story.anchored.begin() + where, text.size(), k_no_item);
    story.shift.insert(story.shift.begin() + where, text.size(), 0.0);
    return true;
}

bool test_host::delete_text(document_id document, text_range range) {
    test_document* doc = find(document);
    if (doc == nullptr || doc->stories.count(range.story) == 0 || failing("delete_text")) return false;
    test_story& story = doc->stories.at(range.story);
    if (range.start > range.end || range.end > story.text.size()) return false;
    // The range is half-open. Anchored ids are gathered before the erase and removed after it, so
    // remove_item finds no anchor left to erase and cannot shift the story while the range is cut;
    // the items, their children and their place gun and selection entries still go.
    std::vector<item_id> gone;
    for (std::size_t i = range.start; i < range.end; ++i)
        if (story.anchored[i] != k_no_item) gone.push_back(story.anchored[i]);
    story.text.erase(range.start, range.end - range.start);
    const auto first = static_cast<std::ptrdiff_t>(range.start), last = static_cast<std::ptrdiff_t>(range.end);
    story.anchored.erase(story.anchored.begin() + first, story.anchored.begin() + last);
    story.shift.erase(story.shift.begin() + first, story.shift.begin() + last);
    for (const item_id id : gone) remove_item(*doc, id);
    return true;
}

std::optional<double> test_host::baseline_shift(item_ref item) const {
    const test_document* doc = find(item.document);
    if (doc == nullptr) return std::nullopt;
    const auto at = anchor_of(*doc, item.item);
    if (!at) return std::nullopt;
    // The shift belongs to the anchor character, so it is read at the anchor's index in that
    // story.
    return doc->stories.at(at->first).shift[at->second];
}

bool test_host::set_baseline_shift(item_ref item, double points) {
    test_document* doc = find(item.document);
    if (doc == nullptr || failing("set_baseline_shift")) return false;
    const auto at = anchor_of(*doc, item.item);
    if (!at) return false;
    doc->stories.at(at->first).shift[at->second] = points;
    return true;
}

std::vector<double> test_host::text_baseline_shifts(document_id document, text_range range) const {
    const test_document* doc = find(document);
    if (doc == nullptr || doc->stories.count(range.story) == 0) return {};
    const test_story& story = doc->stories.at(range.story);
    if (range.start > range.end || range.end > story.shift.size()) return {};
    return std::vector<double>(story.shift.begin() + static_cast<std::ptrdiff_t>(range.start),
                               story.shift.begin() + static_cast<std::ptrdiff_t>(range.end));
}

bool test_host::set_text_baseline_shift(document_id document, text_range range, double points) {
    test_document* doc = find(document);
    // Uses the scripted failure name of set_baseline_shift, so one entry fails whichever of the
    // two runs first.
    if (doc == nullptr || doc->stories.count(range.story) == 0 || failing("set_baseline_shift")) return false;
    test_story& story = doc->stories.at(range.story);
    // The range is checked against shift, which is as long as the text; an empty range succeeds
    // and changes nothing.
    if (range.start > range.end || range.end > story.shift.size()) return false;
    for (std::size_t i = range.start; i < range.end; ++i) story.shift[i] = points;
    return true;
}

item_id test_host::load_place_gun(document_id document, const std::filesystem::path& file) {
    test_document* doc = find(document);
    // On any failure no item is made and k_no_item comes back; a scripted failure is spent before
    // the file is checked.
    if (doc == nullptr || failing("load_place_gun") || !std::filesystem::is_regular_file(file)) return k_no_item;
    const rect size = placed_size(file);
    test_item frame;
    frame.kind = item_kind::graphic_frame;
    frame.bounds = size;
    // Built like add_graphic_frame but with no page and sized from the file's bounding box, so the
    // loaded frame is neither on a page nor inline until a place call puts it somewhere.
    const item_id id = new_item(*doc, frame);
    test_item graphic;
    graphic.kind = item_kind::graphic;
    graphic.parent = id;
    graphic.bounds = size;
    graphic.link = link_info{file, false};
    doc->items.at(id).children.push_back(new_item(*doc, graphic));
    // The gun lists loaded frames in load order; each place call removes its entry.
    doc->place_gun.push_back(id);
    return id;
}

bool test_host::clear_place_gun(document_id document) {
    test_document* doc = find(document);
    if (doc == nullptr || failing("clear_place_gun")) return false;
    // Items still loaded (never placed) go with the gun.
    const std::vector<item_id> loaded = doc->place_gun;
    for (const item_id id : loaded) {
        const test_item& item = doc->items.at(id);
        // Unplaced means no page, no anchor and no parent; any other frame listed keeps its item.
        if (!item.page && !anchor_of(*doc, id) && item.parent == k_no_item) remove_item(*doc, id);
    }
    doc->place_gun.clear();
    return true;
}

bool test_host::place_inline(document_id document, item_id item, text_position at) {
    test_document* doc = find(document);
    if (doc == nullptr || failing("place_inline") || doc->items.count(item) == 0) return false;
    if (doc->stories.count(at.story) == 0) return false;
    test_story& story = doc->stories.at(at.story);
    // The target must be an anchor character with no item yet and must lie inside the text, so the
    // end position is refused.
    if (at.index >= story.text.size() || story.text[at.index] != k_inline_anchor ||
        story.anchored[at.index] != k_no_item)
        return false;
    test_item& placed = doc->items.at(item);
    // Only a free item can be anchored: one on a page, inside a group or frame, or already inline
    // is refused.
    if (placed.page || placed.parent != k_no_item || anchor_of(*doc, item)) return false;
    story.anchored[at.index] = item;
    std::erase(doc->place_gun, item);
    return true;
}

bool test_host::place_into_frame(document_id document, item_id item, item_id frame) {
    test_document* doc = find(document);
    if (doc == nullptr || failing("place_into_frame") || doc->items.count(item) == 0 || doc->items.count(frame) == 0)
        return false;
    test_item& target = doc->items.at(frame);
    if (target.kind != item_kind::graphic_frame) return false;
    const std::vector<item_id> old = target.children;
    // The target's old contents go first, so the frame ends with only the moved graphic.
    for (const item_id child : old) remove_item(*doc, child);
    // The loaded frame's graphic moves into the target; the loaded frame itself goes.
    test_item& loaded = doc->items.at(item);
    const std::vector<item_id> moving = loaded.children;
    // Cleared before remove_item below, which would otherwise delete the moved children along with
    // the loaded frame.
    loaded.children.clear();
    for (const item_id child : moving) {
        doc->items.at(child).parent = frame;
        doc->items.at(frame).children.push_back(child);
    }
    remove_item(*doc, item);
    return true;
}

bool test_host::place_on_page(document_id document, item_id item, rect where) {
    test_document* doc = find(document);
    if (doc == nullptr || failing("place_on_page") || doc->items.count(item) == 0) return false;
    test_item& placed = doc->items.at(item);
    placed.page = doc->current_page;
    // The item keeps its size and is moved so its top-left is where's; where's right and bottom
    // are ignored. Example: bounds {0, 0, 100, 50} and where at (30, 40) give {30, 40, 130, 90}.
    const double width = placed.bounds.right - placed.bounds.left, height = placed.bounds.bottom - placed.bounds.top;
    placed.bounds = {where.left, where.top, where.left + width, where.top + height};
    std::erase(doc->place_gun, item);
    return true;
}

bool test_host::delete_item(item_ref item) {
    test_document* doc = find(item.document);
    if (doc == nullptr || failing("delete_item") || doc->items.count(item.item) == 0) return false;
    remove_item(*doc, item.item);
    return true;
}

bool test_host::fit_frame(item_ref frame) {
    test_item* found = find(frame);
    if (found == nullptr || failing("fit_frame")) return false;
    // The frame takes its single child's width and height and keeps its top-left; with no child or
    // several, nothing changes and the call still succeeds.
    if (found->children.size() == 1) {
        const test_item* graphic = find(item_ref{frame.document, found->children.front()});
        if (graphic != nullptr) {
            const double width = graphic->bounds.right - graphic->bounds.left;
            const double height = graphic->bounds.bottom - graphic->bounds.top;
            found->bounds.right = found->bounds.left + width;
            found->bounds.bottom = found->bounds.top + height;
        }
    }
    return true;
}

selection test_host::current_selection() const {
    const test_document* doc = find(front_);
    // The front document's selection, or an empty one when no document is open.
    return doc == nullptr ? selection{} : doc->chosen;
}

void test_host::select(const selection& chosen) {
    test_document* doc = find(chosen.document);
    // The selection names its own document; one for an unknown document is dropped.
    if (doc != nullptr) doc->chosen = chosen;
}

void test_host::begin_sequence(document_id document, std::string_view name) {
    const test_document* doc = find(document);
    if (doc == nullptr) return;
    // Each call pushes a full copy of the document onto that document's stack, so sequences nest.
    sequences_[document].emplace_back(std::string(name), *doc);
}

void test_host::end_sequence(document_id document, bool commit) {
    auto it = sequences_.find(document);
    if (it == sequences_.end() || it->second.empty()) return;
    auto [name, before] = std::move(it->second.back());
    it->second.pop_back();
    test_document* doc = find(document);
    if (doc == nullptr) return;
    // Rolling back restores the document as it was when this sequence began, undoing changes that
    // inner sequences committed and any undo steps since. A commit records an undo step only when
    // the outermost sequence ends, so nested commits fold into it: begin A, begin B, end B, end A
    // adds just "A".
    if (!commit) {
        *doc = std::move(before);
    } else if (it->second.empty()) {
        doc->undo_steps.push_back(name);
    }
}

}  // namespace qv::test
