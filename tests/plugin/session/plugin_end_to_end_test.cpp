// The plug-in's commands with the real editor: each action of the in-memory layout host starts its
// session through the session registry, the host's idle loop runs it, the editor (quorvelix-editor
// on Qt's offscreen platform, its test hook typing into every session) sends the equation back, and
// the plug-in stores and places it in the document. Ghostscript draws what ends up in the document
// and what Export All writes; editors that die or refuse end their session with its alert.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "export/native/native_block.h"
#include "plugin/actions/action_component.h"
#include "plugin/actions/document_watch.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/plugin_test_support.h"
#include "plugin/session/editor_sessions.h"
#include "support/external_program.h"
#include "support/host_formulas.h"
#include "support/port_range_lock.h"

#if defined(QV_EDITOR_PATH)

namespace {

using namespace qv::plugin;
using namespace qv::test;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// What the editor's test hook types into every session's equation.
constexpr const char* k_typed = "zz";
constexpr const char* k_protocol_alert = "0x7D200kStrKeyErrProtocol";

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The equation content of an EPS's native block ("" when it has none).
std::string content_of(const std::string& eps) {
    std::string block;
    if (!extract_native_data(eps, block)) return {};
    const std::string qvf = native_text_from_characters(block).value_or(std::string());
    const std::size_t at = qvf.find("\\CONTENT");
    return at == std::string::npos ? std::string() : qvf.substr(at, qvf.find("\r}", at) - at);
}

struct ended_session {
    session_result result;
    std::string detail;
    pid_t editor;
};

class PluginEndToEnd : public plugin_test {
protected:
    static void SetUpTestSuite() {
        ports_ = std::make_unique<port_range_lock>();
        home_ = fs::temp_directory_path() / ("qv_plugin_e2e_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "config");
        fs::create_directories(home_ / "data");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QV_TESTING", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("QV_TEST_MESSAGE_LOG", (home_ / "messages.log").c_str(), 1);
        // The editor that lets the user edit: it starts under its own name and tells its process.
        const fs::path wrapper = home_ / "editor-telling-its-pid";
        std::ofstream(wrapper) << "#!/bin/sh\necho $$ >> \"" << (home_ / "pids").string() << "\"\nexec '"
                               << QV_EDITOR_PATH << "' \"$@\"\n";
        fs::permissions(wrapper, fs::perms::owner_all);
    }
    static void TearDownTestSuite() {
        // The host-mode editor stays open after its sessions, as it does for the user; whichever
        // start it was (sessions run side by side), no editor of this program outlives it.
        stop_children(QV_EDITOR_PATH);
        std::error_code ec;
        fs::remove_all(home_, ec);
        ports_.reset();
    }

    void SetUp() override {
        plugin_test::SetUp();
        gs_ = find_program("gs");
        if (gs_.empty()) GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
        ::setenv("QV_TEST_HOST_EDIT", k_typed, 1);
        ::setenv("QV_HOST_HANDOVER_NAME", ("qv-plugin-e2e-" + std::to_string(::getpid())).c_str(), 1);
        context_.start();
        context_.prefs.application_path = QV_EDITOR_PATH;
        context_.prefs.embed = false;
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd ef");
        story_ = host_.story_of({doc_, frame_});
    }

    // Starts the sessions an action asks for and runs the host's idle loop until they end.
    void act(plugin_action action, milliseconds limit = seconds(90)) {
        do_action(services_, static_cast<unsigned>(action));
        ASSERT_TRUE(host_.run_idle_tasks_for(limit)) << "the sessions did not end";
    }

    // The items anchored in the story, in text order, with their indexes.
    std::vector<std::pair<std::size_t, item_id>> anchored() const {
        std::vector<std::pair<std::size_t, item_id>> out;
        for (const item_id item : host_.inline_items(doc_, story_))
            out.emplace_back(host_.anchor({doc_, item})->index, item);
        return out;
    }

    std::string linked_eps(item_id item) const {
        const auto graphic = equation_graphic(host_, {doc_, item});
        std::string bytes;
        EXPECT_TRUE(graphic && host_.read_link(*graphic, bytes, k_equation_eps_max_bytes));
        return bytes;
    }

    // Ghostscript draws the file, and its bounding-box device finds ink of some size.
    void expect_drawn(const fs::path& eps) const {
        const program_result drawn =
            run_program({gs_, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dNOPLATFONTS", "-sDEVICE=bbox", eps.string()});
        ASSERT_TRUE(drawn.ran && drawn.status == 0) << eps << ": " << drawn.out;
        const std::size_t at = drawn.out.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << eps << ": " << drawn.out;
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(drawn.out.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury),
                  4);
        EXPECT_GT(urx - llx, 1.0) << eps;
        EXPECT_GT(ury - lly, 1.0) << eps;
    }

    std::vector<std::string> alert_texts() const {
        std::vector<std::string> out;
        for (const auto& a : host_.alerts()) out.push_back(a.text);
        return out;
    }

    // Runs the idle loop until an editor session has read its target for its request.
    void run_until_request_sent(int reads_before) {
        for (int i = 0; i < 300 && host_.read_link_count() == reads_before; ++i)
            host_.run_idle_tasks_for(milliseconds(100));
        ASSERT_GT(host_.read_link_count(), reads_before) << "the request was not sent";
        // The editor opens its window for the request meanwhile.
        host_.run_idle_tasks_for(milliseconds(1500));
    }

    // A fresh editor of its own where the user edits (no test hook): its process, once started.
    void use_editor_where_the_user_edits() {
        ::unsetenv("QV_TEST_HOST_EDIT");
        ::setenv("QV_HOST_HANDOVER_NAME", ("qv-plugin-e2e-user-" + std::to_string(::getpid())).c_str(), 1);
        context_.prefs.application_path = (home_ / "editor-telling-its-pid").string();
    }
    static pid_t editor_telling_its_pid() {
        std::ifstream in(home_ / "pids");
        pid_t pid = -1, last = -1;
        while (in >> pid) last = pid;
        return last;
    }

    plugin_context context_{host_};
    style_set_request style_sets_;
    std::vector<ended_session> ended_;
    const editor_sessions::ended_function record_ = [this](const EditEquationThread& session, session_result result) {
        ended_.push_back({result, session.FailureDetail(), session.LaunchedEditor()});
    };
    editor_sessions sessions_{context_, style_sets_, session_options{}, record_};
    std::optional<fs::path> chosen_folder_;
    // The name the host gives the convert action: which of its three commands it is.
    std::string convert_action_name_;
    plugin_services services_{context_,
                              sessions_,
                              style_sets_,
                              {},
                              [this](std::string_view) { return chosen_folder_; },
                              [this](unsigned) { return convert_action_name_; }};
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0;
    std::string gs_;
    static inline fs::path home_;
    static inline std::unique_ptr<port_range_lock> ports_;
};

TEST_F(PluginEndToEnd, ANewEquationIsPlacedInlineThenEditedAndReplacedInPlace) {
    // New Equation at the caret: the placeholder goes in, the editor's equation replaces it.
    host_.select({doc_, {}, text_range{story_, 3, 3}});
    act(plugin_action::new_equation);
    ASSERT_EQ(ended_.size(), 1u);
    ASSERT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
    EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
    auto placed = anchored();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, 3u);
    const item_id first = placed[0].second;
    const auto first_file = host_.linked_file(doc_, first);
    ASSERT_TRUE(first_file);
    EXPECT_EQ(first_file->parent_path(), dir_ / "Report.eqdb");
    EXPECT_EQ(count_of(content_of(linked_eps(first)), "z"), 2u);
    EXPECT_TRUE(is_aligned_on_baseline(host_, {doc_, first}));
    EXPECT_EQ(host_.document(doc_).undo_steps.back(), "Replace Equation");
    expect_drawn(*first_file);

    // Edit Equation on it: the edit comes back and takes its place at the same index.
    host_.select({doc_, {first}, std::nullopt});
    act(plugin_action::edit_equation);
    ASSERT_EQ(ended_.size(), 2u);
    ASSERT_EQ(ended_[1].result, session_result::ok) << ended_[1].detail;
    placed = anchored();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, 3u);
    const item_id second = placed[0].second;
    const auto second_file = host_.linked_file(doc_, second);
    ASSERT_TRUE(second_file);
    EXPECT_NE(*second_file, *first_file);
    EXPECT_EQ(count_of(content_of(linked_eps(second)), "z"), 4u);
    EXPECT_TRUE(is_aligned_on_baseline(host_, {doc_, second}));
    EXPECT_EQ(host_.story_text(doc_, story_), std::u32string(U"ab ") + k_inline_anchor + U"cd ef");
    EXPECT_EQ(host_.open_sequences(), 0);
    expect_drawn(*second_file);
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
}

TEST_F(PluginEndToEnd, AFreeNewEquationIsLoadedIntoThePlaceGun) {
    host_.select({doc_, {}, std::nullopt});
    act(plugin_action::new_equation);
    ASSERT_EQ(ended_.size(), 1u);
    ASSERT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
    const auto& gun = host_.document(doc_).place_gun;
    ASSERT_EQ(gun.size(), 1u);
    const auto file = host_.linked_file(doc_, gun[0]);
    ASSERT_TRUE(file);
    EXPECT_EQ(count_of(content_of(read_file_bytes(*file)), "z"), 2u);
    EXPECT_TRUE(anchored().empty());
    expect_drawn(*file);
}

TEST_F(PluginEndToEnd, ExportAllWritesEveryEquationOfTheDocument) {
    // Three equations by the editor: one first (which may start the editor), then two at once.
    host_.select({doc_, {}, text_range{story_, 0, 0}});
    act(plugin_action::new_equation);
    host_.select({doc_, {}, text_range{story_, 4, 4}});
    do_action(services_, static_cast<unsigned>(plugin_action::new_equation));
    host_.select({doc_, {}, text_range{story_, 8, 8}});
    act(plugin_action::new_equation);
    ASSERT_EQ(ended_.size(), 3u);
    for (const ended_session& e : ended_) ASSERT_EQ(e.result, session_result::ok) << e.detail;
    const auto placed = anchored();
    ASSERT_EQ(placed.size(), 3u);
    // One of them embedded: its data is written out from the document.
    const auto graphic = equation_graphic(host_, {doc_, placed[1].second});
    ASSERT_TRUE(graphic && host_.embed_link(*graphic));

    host_.clear_alerts();
    chosen_folder_ = dir_ / "exported";
    fs::create_directories(*chosen_folder_);
    act(plugin_action::export_all);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{"Equations exported: 3\nembedded: 1, linked: 2\n"});
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(*chosen_folder_)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 3u);
    std::set<std::string> contents;
    for (const fs::path& file : written) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.extension(), ".eps");
        const std::string content = content_of(read_file_bytes(file));
        EXPECT_EQ(count_of(content, "z"), 2u);
        expect_drawn(file);
        contents.insert(read_file_bytes(file));
    }
    for (const auto& [index, item] : placed) EXPECT_TRUE(contents.count(linked_eps(item))) << index;
}

TEST_F(PluginEndToEnd, AStyleSetAppliedToThreeEquationsEndsWithOneSummary) {
    fs::create_directories(dir_ / "Report.eqdb");
    std::vector<item_id> equations;
    for (const char* name : {"quadratic", "radicals", "matrix"}) {
        const fs::path file = dir_ / "Report.eqdb" / (std::string(name) + ".eps");
        write_file_bytes(file, export_example(examples_folder() / (std::string(name) + ".qvf"), false).eps);
        equations.push_back(host_.add_graphic_frame(doc_, 0, file));
    }
    const auto apply = [&](style_set_scope scope) {
        apply_style_set_dialog dialog;
        dialog.initialize(context_);
        dialog.scope = scope;
        dialog.chosen = 1;  // the factory setting
        const std::size_t started = dialog.apply(context_, sessions_, style_sets_);
        EXPECT_TRUE(host_.run_idle_tasks_for(seconds(90))) << "the sessions did not end";
        return started;
    };
    host_.select({doc_, {}, std::nullopt});
    ASSERT_EQ(apply(style_set_scope::page), 3u);
    ASSERT_EQ(ended_.size(), 3u);
    for (const ended_session& e : ended_) EXPECT_EQ(e.result, session_result::ok) << e.detail;
    // The sessions run side by side: the last equation's request may go out before another's, and
    // the summary counts what was sent and closed by then.
    const std::vector<std::string> alerts = alert_texts();
    ASSERT_EQ(alerts.size(), 1u);
    const std::string head = "Equations to restyle: 3\nSessions started: 3\nRequests sent: ";
    ASSERT_EQ(alerts[0].substr(0, head.size()), head) << alerts[0];
    int sent = 0, closed = -1;
    ASSERT_EQ(std::sscanf(alerts[0].c_str() + head.size(), "%d\nClosed without a result: %d", &sent, &closed), 2)
        << alerts[0];
    EXPECT_GE(sent, 1);
    EXPECT_LE(sent, 3);
    EXPECT_EQ(closed, 0) << "every session came back with its equation";
    for (const item_id equation : equations) EXPECT_FALSE(content_of(linked_eps(equation)).empty());
    // Three starts at one moment, one editor serving them: the others handed their sessions over
    // and ended (a start that ends after its hand-over may take a moment to go).
    std::size_t editors = running_children(QV_EDITOR_PATH).size();
    for (int i = 0; i < 50 && editors > 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        editors = running_children(QV_EDITOR_PATH).size();
    }
    EXPECT_EQ(editors, 1u) << "host-mode editors serving the batch";

    // A batch of one restyles its equation without a summary.
    ended_.clear();
    host_.clear_alerts();
    host_.select({doc_, {equations[1]}, std::nullopt});
    ASSERT_EQ(apply(style_set_scope::selection), 1u);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
    EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
}

TEST_F(PluginEndToEnd, AnEditorThatRefusesOrCannotStartEndsTheSessionWithItsAlert) {
    const fs::path original = dir_ / "Report.eqdb" / "quadratic.eps";
    fs::create_directories(original.parent_path());
    write_file_bytes(original, export_example(examples_folder() / "quadratic.qvf", false).eps);
    const item_id equation = host_.add_graphic_frame(doc_, 0, original);
    // The picture an image conversion asks the editor for.
    const fs::path picture = dir_ / "picture.eps";
    write_file_bytes(picture, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 5 5\r");
    const item_id image = host_.add_graphic_frame(doc_, 0, picture);
    const test_document before = host_.document(doc_);
    const auto unchanged = [&] {
        EXPECT_EQ(host_.linked_file(doc_, equation), original);
        EXPECT_EQ(host_.document(doc_).items.size(), before.items.size());
        EXPECT_EQ(host_.document(doc_).undo_steps, before.undo_steps);
        EXPECT_EQ(host_.open_sequences(), 0);
        EXPECT_EQ(sessions_.manager().activeCount(), 0);
    };
    editor_sessions quick{context_, style_sets_, session_options{.connect_retry_ms = 100}, record_};
    plugin_services quick_services{context_, quick, style_sets_, {}, {}, {}};
    struct row {
        const char* name;
        std::function<void()> start;
        session_result result;
        const char* alert;
    };
    const row rows[] = {
        // The editor answers an image conversion with its refusal; both sides report it.
        {"a conversion the editor refuses",
         [&] {
             ASSERT_TRUE(start_image_to_eps_session(host_, sessions_, {doc_, image}));
         },
         session_result::protocol, k_protocol_alert},
        // A program that ends at once: nobody ever listens on the session's port.
        {"an editor that ends at once",
         [&] {
             context_.prefs.application_path = find_program("false");
             host_.select({doc_, {equation}, std::nullopt});
             do_action(quick_services, static_cast<unsigned>(plugin_action::edit_equation));
         },
         session_result::connect_editor, "0x7D200kStrKeyErrConnectQuorvelix"},
        {"no editor program",
         [&] {
             context_.prefs.application_path.clear();
             host_.select({doc_, {equation}, std::nullopt});
             do_action(services_, static_cast<unsigned>(plugin_action::edit_equation));
         },
         session_result::run_editor, "0x7D200kStrKeyErrRunQuorvelix"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ended_.clear();
        host_.clear_alerts();
        r.start();
        ASSERT_TRUE(host_.run_idle_tasks_for(seconds(90)));
        ASSERT_EQ(ended_.size(), 1u);
        EXPECT_EQ(ended_[0].result, r.result) << ended_[0].detail;
        EXPECT_EQ(alert_texts(), std::vector<std::string>{r.alert});
        unchanged();
    }
}

// A socket bound to 127.0.0.1 at `port` and not listening, as another program's look at whether the
// port is free holds it for a moment: connections there are refused. -1 when it cannot be bound.
int hold_port(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

TEST_F(PluginEndToEnd, AnEditorStartedLateOrOnAPortTakenMeanwhileStillServesTheSession) {
    // The editor program as a script that tells each start's port and, as a file asks, lets the test
    // take the port before the editor listens there, or starts late; a short retry, so that a wait
    // counted in attempts would give up long before.
    const fs::path starts = home_ / "starts", hold = home_ / "hold-next", asked = home_ / "port-to-hold",
                   held = home_ / "port-held", late = home_ / "start-late";
    const fs::path wrapper = home_ / "editor-as-asked";
    std::ofstream(wrapper) << "#!/bin/sh\nport=${1#-Indesign:}\necho \"$port\" >> '" << starts.string()
                           << "'\nif [ -e '" << hold.string() << "' ]; then\n  rm -f '" << hold.string()
                           << "'\n  echo \"$port\" > '" << asked.string() << "'\n  while [ ! -e '" << held.string()
                           << "' ]; do sleep 0.05; done\nfi\nif [ -e '" << late.string()
                           << "' ]; then sleep 3; fi\nexec '" << QV_EDITOR_PATH << "' \"$@\"\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    context_.prefs.application_path = wrapper.string();
    // An editor of this test's own: the first start is a fresh one, the later ones hand their ports over.
    ::setenv("QV_HOST_HANDOVER_NAME", ("qv-plugin-e2e-ports-" + std::to_string(::getpid())).c_str(), 1);
    editor_sessions quick{context_, style_sets_, session_options{.connect_retry_ms = 100}, record_};
    plugin_services quick_services{context_, quick, style_sets_, {}, {}, {}};
    const auto start_ports = [&] {
        std::ifstream in(starts);
        std::vector<int> ports;
        for (int port = 0; in >> port;) ports.push_back(port);
        return ports;
    };
    struct row {
        const char* name;
        const fs::path* ask;  // the file that asks the next start for it
        bool port_taken;
    };
    // In this order: the first row's start is the fresh one.
    const row rows[] = {
        {"a port taken before a fresh start listens", &hold, true},
        {"a port taken before the running editor is handed it", &hold, true},
        {"an editor slow to start", &late, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ended_.clear();
        host_.clear_alerts();
        const std::size_t starts_before = start_ports().size();
        std::ofstream(*r.ask) << "\n";
        int holding = -1;
        std::thread holder;
        if (r.port_taken) {
            holder = std::thread([&] {
                for (int i = 0; i < 1200 && !fs::exists(asked); ++i) std::this_thread::sleep_for(milliseconds(50));
                int port = 0;
                std::ifstream(asked) >> port;
                holding = hold_port(port);
                std::ofstream(held) << "\n";
            });
        }
        const std::size_t at = host_.story_text(doc_, story_).size();
        host_.select({doc_, {}, text_range{story_, at, at}});
        do_action(quick_services, static_cast<unsigned>(plugin_action::new_equation));
        const bool ended = host_.run_idle_tasks_for(seconds(90));
        if (holder.joinable()) holder.join();
        fs::remove(late);
        fs::remove(asked);
        fs::remove(held);
        ASSERT_TRUE(ended) << "the session did not end";
        ASSERT_EQ(ended_.size(), 1u);
        EXPECT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
        EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
        const std::vector<int> ports = start_ports();
        ASSERT_EQ(ports.size(), starts_before + (r.port_taken ? 2 : 1));
        if (r.port_taken) {
            const int taken = ports[starts_before];
            EXPECT_GE(holding, 0) << "port " << taken << " could not be held";
            // The editor was started again, on another port.
            EXPECT_NE(ports.back(), taken);
            std::ifstream log(home_ / "messages.log");
            const std::string messages((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            EXPECT_NE(messages.find("Error = cannot bind 127.0.0.1:" + std::to_string(taken)), std::string::npos)
                << messages;
        }
        if (holding >= 0) ::close(holding);
        const auto placed = host_.inline_items(doc_, story_);
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(count_of(content_of(linked_eps(placed.back())), "z"), 2u);
    }
    EXPECT_EQ(quick.manager().activeCount(), 0);
}

TEST_F(PluginEndToEnd, FormulaTextBecomesAnEquationAndAnEquationBecomesTextWithTheRealEditor) {
    // Per notation of the preferences: "so $$x^2$$" with the caret right after the finished formula
    // becomes an equation (the formula taken whole, with its delimiters), the equation becomes text
    // in that notation, and the notations meant to be read back become the same equation again.
    struct row {
        int target;
        std::vector<std::string> parts;  // what the text holds
        bool read_back;
    };
    const row rows[] = {
        {0, {"$$", "x", "2"}, true},  {1, {"x}^{2}"}, true},   {2, {"<math", "<msup>", "<mn>2</mn>", "</math>"}, true},
        {3, {"x", "squared"}, false}, {4, {"x", "^2"}, false}, {5, {"\\CONTENT"}, true},
    };
    // x with a superscript 2, and nothing the test hook types into editing sessions.
    const auto expect_x_squared = [&](item_id item) {
        const std::string content = content_of(linked_eps(item));
        EXPECT_NE(content.find("\\CONTENT"), std::string::npos);
        EXPECT_EQ(count_of(content, "\\C(x)"), 1u) << content;
        EXPECT_EQ(count_of(content, "\\C(2)"), 1u) << content;
        EXPECT_EQ(count_of(content, "z"), 0u) << content;
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        const item_id frame = host_.add_text_frame(doc_, 0, U"so $$x^2$$");
        const item_id story = host_.story_of({doc_, frame});
        const auto the_equation = [&] {
            const std::vector<item_id> items = host_.inline_items(doc_, story);
            EXPECT_EQ(items.size(), 1u);
            return items.empty() ? k_no_item : items.front();
        };
        const auto convert = [&](std::string_view action) {
            ended_.clear();
            convert_action_name_ = action;
            act(plugin_action::convert);
            ASSERT_EQ(ended_.size(), 1u);
            ASSERT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
            EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
        };
        host_.select({doc_, {}, text_range{story, 10, 10}});
        ASSERT_NO_FATAL_FAILURE(convert(k_convert_text_action_name));
        EXPECT_EQ(host_.story_text(doc_, story), std::u32string(U"so ") + k_inline_anchor);
        const item_id equation = the_equation();
        ASSERT_NE(equation, k_no_item);
        expect_x_squared(equation);
        EXPECT_TRUE(is_aligned_on_baseline(host_, {doc_, equation}));
        expect_drawn(*host_.linked_file(doc_, equation));

        context_.conversion.target = r.target;
        host_.select({doc_, {equation}, std::nullopt});
        ASSERT_NO_FATAL_FAILURE(convert(k_convert_equation_action_name));
        EXPECT_TRUE(host_.inline_items(doc_, story).empty());
        const std::u32string text = host_.story_text(doc_, story);
        ASSERT_EQ(text.substr(0, 3), U"so ");
        std::string written;
        for (const char32_t c : text.substr(3)) written.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        for (const std::string& part : r.parts) EXPECT_NE(written.find(part), std::string::npos) << written;
        EXPECT_EQ(host_.document(doc_).undo_steps.back(), "Convert Equation To Text");
        if (!r.read_back) continue;

        // The text, selected as it stands, converts back to the same equation.
        host_.select({doc_, {}, text_range{story, 3, text.size()}});
        ASSERT_NO_FATAL_FAILURE(convert(k_convert_selection_action_name));
        EXPECT_EQ(host_.story_text(doc_, story), std::u32string(U"so ") + k_inline_anchor);
        const item_id again = the_equation();
        ASSERT_NE(again, k_no_item);
        expect_x_squared(again);
    }
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
}

TEST_F(PluginEndToEnd, AFormulaTheEditorCannotReadLeavesTheStoryAsItWas) {
    // Text no reader takes, and a formula whose end delimiter the search adds: whatever the
    // editor refuses, the story ends as it began (the end delimiter added goes again).
    const std::u32string texts[] = {U"see http://example.org", U"so $$\\frac{"};
    for (const std::u32string& original : texts) {
        SCOPED_TRACE(std::string(original.begin(), original.end()));
        ended_.clear();
        host_.clear_alerts();
        const item_id frame = host_.add_text_frame(doc_, 0, original);
        const item_id story = host_.story_of({doc_, frame});
        host_.select({doc_, {}, text_range{story, original.size(), original.size()}});
        convert_action_name_ = k_convert_text_action_name;
        act(plugin_action::convert);
        ASSERT_EQ(ended_.size(), 1u);
        EXPECT_EQ(ended_[0].result, session_result::ok) << ended_[0].detail;
        EXPECT_EQ(host_.story_text(doc_, story), original);
        EXPECT_TRUE(host_.inline_items(doc_, story).empty());
        EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
        EXPECT_EQ(host_.open_sequences(), 0);
    }
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
}

TEST_F(PluginEndToEnd, AFormulaWhoseEquationCannotGoBackEndsWithTheAlertAndTheStoryKeepsItsText) {
    // The editor reads it, but an EPS of its equation would carry the equation's data past what
    // the plug-in searches: the editor refuses, the plug-in says so, and the story keeps its text.
    const std::string formula = qv::test::unpackable_asciimath_formula();
    const std::u32string original = U"so " + std::u32string(formula.begin(), formula.end());
    const item_id frame = host_.add_text_frame(doc_, 0, original);
    const item_id story = host_.story_of({doc_, frame});
    host_.select({doc_, {}, text_range{story, 3, original.size()}});
    convert_action_name_ = k_convert_selection_action_name;
    act(plugin_action::convert);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].result, session_result::protocol) << ended_[0].detail;
    EXPECT_EQ(alert_texts(), std::vector<std::string>{k_protocol_alert});
    EXPECT_EQ(host_.story_text(doc_, story), original);
    EXPECT_TRUE(host_.inline_items(doc_, story).empty());
    EXPECT_EQ(host_.open_sequences(), 0);
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
    // The editor's window said why.
    std::ifstream log(home_ / "messages.log");
    const std::string messages((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(messages.find("The formula could not be converted into an equation"), std::string::npos) << messages;
    EXPECT_NE(messages.find("past the first 204800 bytes"), std::string::npos) << messages;
}

TEST_F(PluginEndToEnd, AnEditorKilledWhileTheUserEditsEndsTheSessionWithTheAlert) {
    const fs::path original = dir_ / "Report.eqdb" / "radicals.eps";
    fs::create_directories(original.parent_path());
    write_file_bytes(original, export_example(examples_folder() / "radicals.qvf", false).eps);
    const item_id equation = host_.add_graphic_frame(doc_, 0, original);
    const std::size_t items = host_.document(doc_).items.size();
    use_editor_where_the_user_edits();
    host_.select({doc_, {equation}, std::nullopt});
    do_action(services_, static_cast<unsigned>(plugin_action::edit_equation));
    run_until_request_sent(host_.read_link_count());
    const pid_t editor = editor_telling_its_pid();
    ASSERT_GT(editor, 0);
    ::kill(editor, SIGKILL);
    ASSERT_TRUE(host_.run_idle_tasks_for(seconds(30)));
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].result, session_result::protocol) << ended_[0].detail;
    EXPECT_EQ(alert_texts(), std::vector<std::string>{k_protocol_alert});
    EXPECT_EQ(host_.linked_file(doc_, equation), original);
    EXPECT_EQ(host_.document(doc_).items.size(), items);
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
}

TEST_F(PluginEndToEnd, ClosingTheLastDocumentStopsASessionTheUserIsStillEditing) {
    document_watch watch(context_, sessions_);
    const document_id other = host_.open_document("Other.indd", dir_ / "Other.indd");
    const fs::path original = dir_ / "Other.eqdb" / "matrix.eps";
    fs::create_directories(original.parent_path());
    write_file_bytes(original, export_example(examples_folder() / "matrix.qvf", false).eps);
    const item_id equation = host_.add_graphic_frame(other, 0, original);
    use_editor_where_the_user_edits();
    host_.set_front(other);
    host_.select({other, {equation}, std::nullopt});
    do_action(services_, static_cast<unsigned>(plugin_action::edit_equation));
    run_until_request_sent(host_.read_link_count());
    ASSERT_EQ(sessions_.manager().activeCount(), 1);
    ASSERT_TRUE(ended_.empty());

    // The watch counts the one document opened while it watches: closing it stops every session,
    // which ends at once, quietly, and places nothing.
    const auto started = std::chrono::steady_clock::now();
    host_.close_document(other);
    ASSERT_TRUE(host_.run_idle_tasks_for(seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(5));
    EXPECT_EQ(sessions_.manager().activeCount(), 0);
    EXPECT_TRUE(host_.alerts().empty()) << alert_texts().front();
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_NE(ended_[0].result, session_result::ok);

    const pid_t editor = editor_telling_its_pid();
    ASSERT_GT(editor, 0);
    ::kill(editor, SIGKILL);
    ::waitpid(editor, nullptr, 0);
}

// The program run on its three-session test as ctest runs each test: when the program ends, no
// editor it started runs on (one would hold the program's output open, and ctest would wait on it).
// Apart from the suite above: the program run holds the port range itself.
TEST(PluginEndToEndEditors, NoneOutlivesTheProgramThatStartedThem) {
    if (find_program("gs").empty()) GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // Editors orphaned when the program ends come to this process rather than to the system's
    // first one, so that any left running is seen (and ended) here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The program runs the one test whatever share of the tests this run was given.
    const char* shard_variables[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : shard_variables)
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    for (const char* name : shard_variables) ::unsetenv(name);
    const program_result run = run_program(
        {self.string(), "--gtest_filter=PluginEndToEnd.AStyleSetAppliedToThreeEquationsEndsWithOneSummary"});
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    const std::vector<int> left = running_children(QV_EDITOR_PATH);
    stop_children(QV_EDITOR_PATH);
    // Orphans that had ended already.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(run.ran && run.status == 0) << run.out;
    ASSERT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
    EXPECT_TRUE(left.empty()) << left.size() << " editor(s) left running";
}

}  // namespace

#endif
