// The plug-in's sessions against the real editor: the session starts quorvelix-editor as the
// plug-in does (on Qt's offscreen platform), the editor's session window opens what was sent, the
// editor's test hook types into it and sends it back, and Ghostscript draws the EPS that arrives.
// Faults are made with real processes and raw connections on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export/native/native_block.h"
#include "plugin/session/edit_equation_thread.h"
#include "plugin/session/test_session_host.h"
#include "support/external_program.h"
#include "support/port_range_lock.h"

extern char** environ;

#if defined(QV_EDITOR_PATH) && defined(QV_TOOL_PATH)

namespace qv::plugin {
namespace {

namespace fs = std::filesystem;
namespace net = qv::platform::net;
using net::channel_status;

// What the editor's test hook types into every session's equation.
constexpr const char* k_typed = "zz";
constexpr const char* k_not_sent_start = "The changed equation could not be sent back";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The QVF text an EPS carries.
std::string native_text_of(const std::string& eps) {
    std::string block;
    if (!qv::test::native_block_of_eps(eps, block)) return {};
    return native_text_from_characters(block).value_or(std::string());
}

std::string section(const std::string& qvf, const std::string& name) {
    const std::size_t at = qvf.find("\\" + name);
    if (at == std::string::npos) return {};
    const std::size_t end = qvf.find("\r}", at);
    return qvf.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string title_of(const std::string& qvf) {
    const std::size_t at = qvf.find("\\TITLE(");
    if (at == std::string::npos) return {};
    const std::size_t end = qvf.find(")\r", at);
    return qvf.substr(at + 7, end - at - 7);
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

int unused_port() {
    static int next = 10124;
    for (; next >= 10025; --next) {
        if (net::loopback_port_free(next)) return next--;
    }
    return 0;
}

class HostLinkEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ports_ = std::make_unique<qv::test::port_range_lock>();
        dir_ = fs::temp_directory_path() / ("qv_host_link_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "data");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QV_TESTING", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("QV_TEST_HOST_EDIT", k_typed, 1);
        ::setenv("QV_TEST_MESSAGE_LOG", (dir_ / "messages.log").c_str(), 1);
        ::setenv("QV_HOST_HANDOVER_NAME", ("qv-host-link-test-" + std::to_string(::getpid())).c_str(), 1);
    }
    static void TearDownTestSuite() {
        // The host-mode editor stays open after its sessions; whichever start it was, none outlives
        // the tests.
        qv::test::stop_children(QV_EDITOR_PATH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ports_.reset();
    }

    static std::string messages() { return read_file(dir_ / "messages.log"); }
    static std::size_t count_of(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    // The EPS of an example, made by the command-line program (what a placed equation links to).
    static std::string example_eps(const std::string& name) {
        const fs::path eps = dir_ / (name + ".eps");
        if (!fs::exists(eps)) {
            const qv::test::program_result made = qv::test::run_program(
                {QV_TOOL_PATH, "export", std::string(QV_SOURCE_DIR) + "/examples/" + name, eps.string()});
            EXPECT_EQ(made.status, 0) << made.out;
        }
        return read_file(eps);
    }

    // Runs one session of `mode` for page item `uid` in document `document`; the EPS placed.
    session_result session(int mode, std::uint32_t uid, const std::string& document, std::string& placed,
                           std::string* detail = nullptr) {
        {
            std::lock_guard lock(host_.mutex);
            host_.document_name = document;
            host_.editor_path = QV_EDITOR_PATH;
        }
        auto owned = std::make_unique<EditEquationThread>(host_, manager_);
        EditEquationThread* thread = owned.get();
        EXPECT_GE(manager_.addThread(std::move(owned), mode, {1, uid}), 0);
        const session_result result = thread->RunSession();
        placed = host_.Placed(uid);
        if (detail != nullptr) *detail = thread->FailureDetail();
        EXPECT_TRUE(result == session_result::ok || !thread->FailureDetail().empty());
        return result;
    }

    // Ghostscript draws the EPS, and its bounding-box device finds ink of some size on the page.
    void expect_drawn(const std::string& eps, const std::string& name) {
        const fs::path path = dir_ / ("back-" + name + ".eps");
        std::ofstream(path, std::ios::binary) << eps;
        const qv::test::program_result drawn = qv::test::run_program(
            {gs_, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dNOPLATFONTS", "-sDEVICE=bbox", path.string()});
        ASSERT_TRUE(drawn.ran && drawn.status == 0) << name << ": " << drawn.out;
        const std::size_t at = drawn.out.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << name << ": " << drawn.out;
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(drawn.out.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury),
                  4)
            << drawn.out;
        EXPECT_GT(urx - llx, 1.0) << name;
        EXPECT_GT(ury - lly, 1.0) << name;
    }

    // A raw connection to a session port the editor was handed, once it listens there.
    static std::optional<net::message_channel> connect_session(int port) {
        spawn({QV_EDITOR_PATH, "-Indesign:" + std::to_string(port)});
        for (int i = 0; i < 100; ++i) {
            net::net_result result;
            net::socket_handle socket = net::connect_loopback(port, result);
            if (socket.valid()) return net::message_channel(std::move(socket));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    static bool greet(net::message_channel& c, const std::string& document) {
        std::string w;
        c.send(net::QV_Q_From_CC);
        if (c.read_word(10000, w) != channel_status::ok || w != net::answer_to_query(net::QV_Q_From_CC)) return false;
        c.send(net::QV_I_DOCNAME);
        if (c.read_word(10000, w) != channel_status::ok || w != "OK") return false;
        c.send(document);
        return c.read_word(10000, w) == channel_status::ok && w == "OK";
    }

    void SetUp() override {
        gs_ = qv::test::find_program("gs");
        if (gs_.empty()) GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
    }

    static inline fs::path dir_;
    static inline std::unique_ptr<qv::test::port_range_lock> ports_;
    std::string gs_;
    qv::test::test_session_host host_;
    ThreadManager manager_{[this](std::string_view key) { host_.ShowAlert(key); }};
};

std::vector<std::string> examples() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".qvf") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(HostLinkEndToEnd, EachExampleInEachModeComesBackEditedAndDrawn) {
    std::string placed;
    // A new equation: the typed text alone.
    ASSERT_EQ(session(1, 1, "Examples.indd", placed), session_result::ok) << host_.Alerts().size();
    expect_drawn(placed, "new");
    EXPECT_EQ(count_of(section(native_text_of(placed), "CONTENT"), "z"), 2u);

    std::uint32_t uid = 100;
    const std::size_t refusals_before = count_of(messages(), "can not understand the request");
    int conversions = 0;
    host_.style_set = "..sSet_Factory..";
    for (const std::string& name : examples()) {
        SCOPED_TRACE(name);
        const std::string eps = example_eps(name);
        const std::string original = native_text_of(eps);
        ASSERT_FALSE(original.empty());
        const std::string content = section(original, "CONTENT");
        const std::size_t typed_before = count_of(content, "z");
        const std::uint32_t edit = ++uid, style = ++uid, convert = ++uid;
        {
            std::lock_guard lock(host_.mutex);
            host_.links[edit] = host_.links[style] = host_.links[convert] = eps;
        }
        // The three requests of an example at once, each its own session with the one editor.
        std::string edited_eps, styled_eps, converted_eps;
        session_result edited = session_result::ok, styled = session_result::ok, converted = session_result::ok;
        std::thread edit_session([&] { edited = session(4, edit, "Examples.indd", edited_eps); });
        std::thread style_session([&] { styled = session(5, style, "Examples.indd", styled_eps); });
        std::thread convert_session([&] { converted = session(6, convert, "Examples.indd", converted_eps); });
        edit_session.join();
        style_session.join();
        convert_session.join();

        // Edit: the example with the typed text.
        ASSERT_EQ(edited, session_result::ok) << messages();
        expect_drawn(edited_eps, name + "-edit");
        const std::string edited_qvf = native_text_of(edited_eps);
        EXPECT_EQ(count_of(section(edited_qvf, "CONTENT"), "z"), typed_before + 2);
        EXPECT_NE(section(edited_qvf, "CONTENT"), content);
        EXPECT_EQ(title_of(edited_qvf).rfind("From InDesign Document: Examples.indd-", 0), 0u) << title_of(edited_qvf);

        // A style set: the built-in settings, applied and sent back without a question; the
        // equation itself stays as it was.
        ASSERT_EQ(styled, session_result::ok) << messages();
        expect_drawn(styled_eps, name + "-style");
        EXPECT_EQ(section(native_text_of(styled_eps), "CONTENT"), content);

        // A conversion to text (LaTeX, the host's target): the formula comes back at once, alone,
        // without the test hook's typing.
        ASSERT_EQ(converted, session_result::ok) << messages();
        EXPECT_FALSE(converted_eps.empty());
        EXPECT_EQ(converted_eps.rfind("%!PS", 0), std::string::npos) << converted_eps.substr(0, 64);
        EXPECT_EQ(converted_eps.find("Quorvelix"), std::string::npos) << converted_eps;
        EXPECT_EQ(converted_eps.find("zz"), std::string::npos) << converted_eps;
        ++conversions;
    }
    EXPECT_GT(conversions, 0);
    EXPECT_TRUE(host_.Alerts().empty()) << host_.Alerts().front();
    // Nothing was refused.
    EXPECT_EQ(count_of(messages(), "can not understand the request"), refusals_before);
}

TEST_F(HostLinkEndToEnd, TwoSessionsOfOneLayoutDocumentAreNumbered) {
    host_.links[7] = example_eps("quadratic.qvf");
    host_.links[8] = example_eps("quadratic.qvf");
    host_.links[9] = example_eps("quadratic.qvf");
    std::string first, second, other;
    ASSERT_EQ(session(4, 7, "Twice.indd", first), session_result::ok);
    ASSERT_EQ(session(4, 8, "Twice.indd", second), session_result::ok);
    ASSERT_EQ(session(4, 9, "Other.indd", other), session_result::ok);
    EXPECT_EQ(title_of(native_text_of(first)), "From InDesign Document: Twice.indd-1");
    EXPECT_EQ(title_of(native_text_of(second)), "From InDesign Document: Twice.indd-2");
    EXPECT_EQ(title_of(native_text_of(other)), "From InDesign Document: Other.indd-1");
}

TEST_F(HostLinkEndToEnd, BadPeersEndTheirOwnSessionAndTheOthersGoOn) {
    std::string placed;
    // The editor runs (started by this session if no test started it yet).
    host_.links[20] = example_eps("radicals.qvf");
    ASSERT_EQ(session(4, 20, "Faults.indd", placed), session_result::ok);

    struct row {
        const char* name;
        std::function<void(net::message_channel&)> script;
    };
    const auto length = [](const char* text) {
        return [text](net::message_channel& c) {
            ASSERT_TRUE(greet(c, "Faults.indd"));
            c.send(net::QV_R_EDIT_EQUATION);
            std::string w;
            ASSERT_EQ(c.read_word(10000, w), channel_status::ok);
            c.send(text);
        };
    };
    const row rows[] = {
        {"length 10", length("10")},
        {"length 131073", length("131073")},
        {"length 2^31", length("2147483648")},
        {"garbage bytes", [](net::message_channel& c) { c.send(std::string("\x00\x7f\xfegarbage\r\n", 12)); }},
        {"a peer that sends nothing", [](net::message_channel&) {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::size_t before = count_of(messages(), "can not understand the request");
        const int port = unused_port();
        std::optional<net::message_channel> c = connect_session(port);
        ASSERT_TRUE(c.has_value());
        r.script(*c);
        // The editor ends the session: it closes the connection (after its wait of 5 seconds at most).
        std::string w;
        EXPECT_EQ(c->read_word(9000, w), channel_status::closed);
        for (int i = 0; i < 50 && count_of(messages(), "can not understand the request") == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count_of(messages(), "can not understand the request"), before + 1);
    }

    // A second connection to a session's port, from another process: refused; the session goes on.
    {
        const int port = unused_port();
        std::optional<net::message_channel> c = connect_session(port);
        ASSERT_TRUE(c.has_value());
        ASSERT_TRUE(greet(*c, "Faults.indd"));
        net::net_result result;
        // The window serves the connection it has: no other is accepted on its port.
        EXPECT_FALSE(net::connect_loopback(port, result).valid());
        c->send(net::QV_R_NEW_EQUATION);
        std::string w;
        ASSERT_EQ(c->read_word(10000, w), channel_status::ok);
        EXPECT_EQ(w, net::QV_R_SAVE_AND_CLOSE);
        c->send("OK");
        ASSERT_EQ(c->read_word(10000, w), channel_status::ok);
        EXPECT_EQ(w, net::QV_R_EPS);
        c->send("OK");
        std::uint64_t n = 0;
        ASSERT_EQ(c->read_number(10000, net::k_result_max_bytes, n), channel_status::ok);
        c->send("OK");
        std::string eps;
        ASSERT_EQ(c->read_exact(n, 10000, eps), channel_status::ok);
        c->send(std::string("OK") + std::string(net::QV_R_DISCONNECT));
        EXPECT_EQ(count_of(section(native_text_of(eps), "CONTENT"), "z"), 2u);
    }

    // A plug-in killed while its equation is being edited: the edit cannot go back, the window keeps
    // it and the user is told.
    {
        const std::size_t before = count_of(messages(), k_not_sent_start);
        const int port = unused_port();
        spawn({QV_EDITOR_PATH, "-Indesign:" + std::to_string(port)});
        const pid_t client = ::fork();
        if (client == 0) {
            for (int i = 0; i < 100; ++i) {
                net::net_result result;
                net::socket_handle socket = net::connect_loopback(port, result);
                if (socket.valid()) {
                    net::message_channel c(std::move(socket));
                    if (greet(c, "Faults.indd")) c.send(net::QV_R_NEW_EQUATION);
                    ::kill(::getpid(), SIGKILL);
                }
                ::usleep(50000);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(client, &status, 0), client);
        EXPECT_TRUE(WIFSIGNALED(status));
        for (int i = 0; i < 100 && count_of(messages(), k_not_sent_start) == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count_of(messages(), k_not_sent_start), before + 1);
    }

    // The others go on.
    host_.links[21] = example_eps("matrix.qvf");
    ASSERT_EQ(session(4, 21, "Faults.indd", placed), session_result::ok);
    expect_drawn(placed, "after-faults");
}

TEST_F(HostLinkEndToEnd, AnEditorKilledWhileTheUserEditsEndsTheSessionWithAnAlert) {
    // An editor of its own, where the user edits (no test hook): the session waits for the result.
    const std::string handover = ("qv-host-link-killed-" + std::to_string(::getpid()));
    ::setenv("QV_HOST_HANDOVER_NAME", handover.c_str(), 1);
    ::unsetenv("QV_TEST_HOST_EDIT");
    host_.links[30] = example_eps("quadratic.qvf");
    host_.document_name = "Killed.indd";
    host_.editor_path = QV_EDITOR_PATH;
    auto owned = std::make_unique<EditEquationThread>(host_, manager_);
    EditEquationThread* thread = owned.get();
    ASSERT_GE(manager_.addThread(std::move(owned), 4, {1, 30}), 0);
    session_result result = session_result::ok;
    std::thread running([&] { result = thread->RunSession(); });
    // Once the request is out (the linked file is read just before it), the editor is killed.
    for (int i = 0; i < 400 && host_.link_reads.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(host_.link_reads.load(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const pid_t editor = thread->LaunchedEditor();
    EXPECT_GT(editor, 0);
    if (editor > 0) ::kill(editor, SIGKILL);
    running.join();
    ::waitpid(editor, nullptr, WNOHANG);
    ::setenv("QV_TEST_HOST_EDIT", k_typed, 1);
    ::setenv("QV_HOST_HANDOVER_NAME", ("qv-host-link-test-" + std::to_string(::getpid())).c_str(), 1);
    EXPECT_EQ(result, session_result::protocol) << thread->FailureDetail();
    EXPECT_EQ(host_.Alerts(), std::vector<std::string>{"0x7D200kStrKeyErrProtocol"});
    EXPECT_TRUE(host_.Placed(30).empty());
}

}  // namespace
}  // namespace qv::plugin

#endif
