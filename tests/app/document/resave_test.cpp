// Opening a file and saving it without an edit changes nothing of the equation: every example and every QVF
// fixture is opened as the window opens it (the document with a view that lays the equation out and paints it),
// saved as the Save command saves it, and opened again. The equation opened again is the one first read, node
// for node and field for field, and paints alike; saving it again writes the very bytes of the first save. The
// first save may write an item in another form than the file had (a typed "=" as its symbol, an attribute list
// with all its places), but never another equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/doc_template.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn_color.h"
#include "core/services/ceq_walk.h"
#include "doc_test_support.h"
#include "export/options/impexp_options.h"
#include "platform/draw/bitmap.h"
#include "support/repaint.h"

namespace {

using namespace qv::app;
using namespace qv::test;
namespace fs = std::filesystem;

// The window's view: each repaint lays the whole equation out and paints it, as the screen does, so that what
// painting leaves in the tree (the measured cells) is there when the equation is saved.
class painting_view final : public document_view {
public:
    explicit painting_view(CQuorvelixDoc& doc) : doc_(doc) {}
    void set_scroll_sizes(int, int) override {}
    void set_scroll_position(int, int) override {}
    void repaint() override {
        // The window's client area, which the view gives the editor when it is shown.
        if (doc_.bounds.width() <= 0 || doc_.bounds.height() <= 0) doc_.bounds.set(0, 0, k_width, k_height);
        painted_ = full_repaint(doc_, picture_);
    }
    bool show_on_window() override { return true; }
    bool painted() const { return painted_; }
    const qv::platform::bitmap& picture() const { return picture_; }

private:
    static constexpr int k_width = 1200;
    static constexpr int k_height = 600;
    CQuorvelixDoc& doc_;
    qv::platform::bitmap picture_;
    bool painted_ = false;
};

// Flags that say where a node stands in its layout, not what the equation holds.
constexpr std::uint32_t k_state_flags = CEQ_FRESH | CEQ_LAID_OUT | CEQ_NEEDS_LAYOUT;

std::string text_of(const mystring& s) { return std::string(s.data() != nullptr ? s.data() : "", s.length()); }

void describe_record(std::string& out, const ceq_info* info) {
    if (info == nullptr) return;
    auto field = [&](const char* name, double value) { out += std::string(" ") + name + "=" + std::to_string(value); };
    if (const auto* r = dynamic_cast<const cinfo_box*>(info)) {
        field("before.unit", r->space_before.unit);
        field("before", r->space_before.value);
        field("after.unit", r->space_after.unit);
        field("after", r->space_after.value);
    } else if (const auto* r = dynamic_cast<const cinfo_multibox*>(info)) {
        field("alignment", r->alignment);
        field("value", r->value);
        for (int slot : r->slots) field("slot", slot);
    } else if (const auto* r = dynamic_cast<const cinfo_align*>(info)) {
        field("mode", r->mode);
        field("position", r->position);
        field("value", r->value);
    } else if (const auto* r = dynamic_cast<const cinfo_char*>(info)) {
        field("function", r->function);
    } else if (const auto* r = dynamic_cast<const cinfo_accent*>(info)) {
        field("accent", r->accent);
    } else if (const auto* r = dynamic_cast<const cinfo_stretch*>(info)) {
        field("variant_used", r->variant_used);
        field("variant", r->variant);
    } else if (const auto* r = dynamic_cast<const cinfo_boxstyle*>(info)) {
        field("frame", r->frame_type);
    } else if (const auto* r = dynamic_cast<const cinfo_largeop*>(info)) {
        field("symbol", r->symbol);
        field("value", r->value);
    } else if (const auto* r = dynamic_cast<const cinfo_matrix*>(info)) {
        field("rows", r->rows);
        field("columns", r->columns);
        field("row_align", r->row_align);
        field("column_align", r->column_align);
        field("same_width", r->same_width);
        field("second_flag", r->second_flag);
        for (const cinfo_matrix_rule* rules : {r->hlines, r->vlines}) {
            for (int i = 0; i < k_matrix_rule_count; ++i) {
                field("from", rules[i].from);
                field("to", rules[i].to);
                field("line", rules[i].node != nullptr);
            }
        }
    } else if (dynamic_cast<const cinfo_phantom*>(info) == nullptr) {
        out += " unknown record";
    }
}

// Every field of every node the equation holds, one node a line, its children (with the extra ones: accents,
// phantom contents, matrix rules) indented below it; positions are left out, what was measured is kept. The size
// is the size index every reader of a node's size goes through: an integral at the symbol levels 3 and 4 is
// written, copied and laid out at its own sizes 8 and 9, which the text then holds.
void describe(std::string& out, const ceq* n, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "kind=" + std::to_string(n->kind) + " subkind=" + std::to_string(n->subkind) +
           " code=" + std::to_string(n->code) + " size=" + std::to_string(n->size_index()) +
           " style=" + std::to_string(n->style) + " class=" + std::to_string(n->spacing_class) +
           " colour=" + std::to_string(n->color) + " back=" + std::to_string(n->back_color) +
           " nudge=" + std::to_string(n->nudge.x) + "," + std::to_string(n->nudge.y) +
           " param=" + std::to_string(n->param) + " flags=" + std::to_string(n->flags & ~k_state_flags) +
           " font=" + text_of(n->cell.name) + " face=" + std::to_string(n->cell.face) +
           " points=" + std::to_string(n->cell.size);
    describe_record(out, n->info);
    out += '\n';
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* child) { describe(out, child, depth + 1); });
}

std::string description(const ceq* root) {
    std::string out;
    if (root != nullptr) describe(out, root, 0);
    return out;
}

// Every setting of the equation: styles, sizes, spacings, gaps, font slots, arrowheads, colours and the choices.
std::string settings_description(const ceqn& e) {
    std::string out;
    for (const ceqn_style& style : e.styles)
        out += "style " + text_of(style.name) + " " + std::to_string(style.value) + "\n";
    for (const cunit& size : e.sizes)
        out += "size " + std::to_string(size.unit) + " " + std::to_string(size.value) + "\n";
    for (const cunit& spacing : e.spacings)
        out += "spacing " + std::to_string(spacing.unit) + " " + std::to_string(spacing.value) + "\n";
    for (const auto& row : e.gap) {
        out += "gap";
        for (int value : row) out += " " + std::to_string(value);
        out += "\n";
    }
    for (const mystring& name : e.font_names) out += "slot " + text_of(name) + "\n";
    for (const ceqn_glyph* head : {&e.arrow_left, &e.arrow_right}) {
        out += "arrowhead " + std::to_string(head->value) + " " + std::to_string(head->length) + " " +
               std::to_string(head->height);
        for (std::uint32_t i = 0; i < head->count; ++i) {
            const mypoint* p = head->point_at(i);
            out += " " + std::to_string(p->x) + "," + std::to_string(p->y);
        }
        out += "\n";
    }
    for (std::uint32_t i = 0; i < e.colors.count(); ++i) {
        color_unit_t c{};
        if (!e.colors.get(i, &c)) continue;
        out += "colour " + std::to_string(c.id) + " " + c.name + " " + std::to_string(c.rgb) + " " +
               std::to_string(c.space) + " " + std::to_string(c.flag) + " " + std::to_string(c.components[0]) + " " +
               std::to_string(c.components[1]) + " " + std::to_string(c.components[2]) + " " +
               std::to_string(c.components[3]) + " " + std::to_string(c.percent) + " " + std::to_string(c.option) +
               "\n";
    }
    out += "background " + std::to_string(e.background_color) + " sum " + std::to_string(e.sum_choice()) + " int " +
           std::to_string(e.int_choice()) + "\n";
    return out;
}

// The equation a document holds: its settings, then its tree.
std::string equation_description(const CQuorvelixDoc& doc) { return settings_description(doc) + description(doc.root); }

// Where two descriptions part: "" when they agree, else the first line that differs in each.
std::string first_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    std::size_t at = 0;
    int line = 1;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        if (expected[at] == '\n') ++line;
        ++at;
    }
    auto line_of = [&](const std::string& text) {
        const std::size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
        const std::size_t from = newline == std::string::npos ? 0 : newline + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + "\n  first read: " + line_of(expected) +
           "\n  read again: " + line_of(actual);
}

// The examples and the QVF fixtures, by name.
std::vector<fs::path> qvf_files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(example_path("")))
        if (e.path().extension() == ".qvf") files.push_back(e.path());
    for (const auto& e : fs::recursive_directory_iterator(QV_TEST_DATA_DIR))
        if (e.is_regular_file() && e.path().extension() == ".qvf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Resave : public document_test {
protected:
    // The options a user who changed none has (the compact settings form among them), and the save format
    // the saves leave for new documents put back afterwards.
    void SetUp() override {
        document_test::SetUp();
        saved_options_ = impexp_options().m_options;
        impexp_options().m_options = CImportExportOptions::GetFactoryValues();
        saved_last_format_ = g_nLastSaveFormat;
    }
    void TearDown() override {
        g_nLastSaveFormat = saved_last_format_;
        impexp_options().m_options = saved_options_;
        document_test::TearDown();
    }
    // Opens the file as the window does; null when it opens no equation.
    CQuorvelixDoc* open(CQuorvelixDocTemplate& documents, const std::string& path) {
        CQuorvelixDoc* doc = documents.OpenDocumentFile(&path);
        if (doc == nullptr || doc->LastOpenResult() != open_result::loaded) return nullptr;
        return doc;
    }
    static CQuorvelixDocTemplate::view_factory painting_views() {
        return [](CQuorvelixDoc& doc) { return std::make_unique<painting_view>(doc); };
    }
    static const painting_view& view_of(const CQuorvelixDoc& doc) {
        return *static_cast<const painting_view*>(doc.GetFirstView());
    }

private:
    impexp_options_t saved_options_;
    int saved_last_format_ = 0;
};

TEST_F(Resave, AnUneditedEquationSavedAndOpenedAgainIsTheEquationFirstRead) {
    int taken = 0;
    for (const fs::path& source : qvf_files()) {
        SCOPED_TRACE(source.string());
        const std::string original = read_bytes(source);
        // Only what the editor reads as an equation: a fixture of bytes that are no QVF text stays out.
        ceqn plain;
        std::uint32_t failure = 0;
        if (!read_equation_text(original.data(), original.size(), plain, failure)) continue;
        ++taken;
        const fs::path folder = dir_ / std::to_string(taken);
        fs::create_directories(folder);
        const std::string first_path = (folder / source.filename()).string();
        write_bytes(first_path, original);

        CQuorvelixDocTemplate documents(painting_views());
        CQuorvelixDoc* first = open(documents, first_path);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(view_of(*first).painted());
        const std::string first_read = equation_description(*first);
        // Save, as the command does: to the file's own name, in its own format.
        ASSERT_TRUE(first->DoSave(first->GetPathName(), true));
        const std::string first_saved = read_bytes(first_path);
        ASSERT_FALSE(first_saved.empty());

        // Opened again from the file saved, as a person does, and saved again unedited.
        CQuorvelixDocTemplate again(painting_views());
        CQuorvelixDoc* second = open(again, first_path);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(view_of(*second).painted());
        EXPECT_EQ(first_difference(first_read, equation_description(*second)), "");
        EXPECT_EQ(picture_difference(view_of(*second).picture(), view_of(*first).picture()), "");
        ASSERT_TRUE(second->DoSave(second->GetPathName(), true));
        EXPECT_EQ(read_bytes(first_path), first_saved);
    }
    // The thirteen examples and the fixtures: a folder lost would leave the test nothing to say.
    EXPECT_GE(taken, 20);
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front().request.text;
}

}  // namespace
