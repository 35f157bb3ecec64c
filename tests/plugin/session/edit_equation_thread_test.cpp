/*
 * Tests the equation-editing session against an editor that the test plays itself on loopback.
 * Each test hands an EditEquationThread to a ThreadManager, keeps a raw pointer to it and runs
 * RunSession on the test thread. The fixture's run hooks the host's before_launch to open a
 * listener on the port the manager chose, and serves one connection on a second thread with a
 * scripted exchange. Afterwards it joins that thread and checks the result, the placed EPS, the
 * alerts routed from the manager to the host, and that the session unregistered itself.
 */
#include "plugin/session/edit_equation_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin/session/test_session_host.h"
#include "support/port_range_lock.h"

namespace qv::plugin {
namespace {

namespace net = qv::platform::net;
using net::channel_status;

// Turns a result into its alert key as a string, so a row's expected result can be compared with
// the strings in host_.Alerts().
std::string key_of(session_result r) { return std::string(alert_key(r)); }

// An editor played by the test: it listens on the session's port once the session has chosen it
// and runs the script on the connection.
class ScriptedEditor : public ::testing::Test {
protected:
    using script = std::function<void(net::message_channel&)>;

    // Registers a session of `mode` for page item 5 and runs it against `editor` (no editor at all
    // when it is empty).
    session_result run(int mode, script editor) {
        // The manager takes ownership when the thread is moved in, so the raw pointer is kept
        // first for calling RunSession and FailureDetail.
        auto owned = std::make_unique<EditEquationThread>(host_, manager_, options_);
        EditEquationThread* session = owned.get();
        EXPECT_GE(manager_.addThread(std::move(owned), mode, {1, 5}), 0);
        // A program that exists and exits at once, so the launch succeeds while the scripted
        // server stands in for the editor.
        host_.editor_path = "/bin/true";
        std::thread server;
        // Runs inside RunSession after the port is chosen and before the editor starts, so the
        // listener exists before the session connects. An empty script leaves nothing listening,
        // which is how the connect_editor row is made.
        host_.before_launch = [&] {
            if (!editor) return;
            net::net_result result;
            listener_ = net::listen_loopback(manager_.getPort(session), result);
            // This ASSERT returns only from the lambda, so the session still runs and fails to
            // connect.
            ASSERT_TRUE(listener_.valid()) << result.message;
            server = std::thread([this, editor] {
                // If no connection arrives within 5 seconds, the server thread ends without
                // accepting.
                if (net::wait_readable(listener_, 5000) != net::wait_result::readable) return;
                bool refused = false;
                net::message_channel channel(net::accept_loopback(listener_, refused));
                editor(channel);
                std::string last;
                // After the script, one more word is read: the session's final word, which the
                // success tests expect to be QV_R_DISCONNECT.
                if (channel.read_word(2000, last) == channel_status::ok) last_word_ = last;
            });
        };
        const session_result result = session->RunSession();
        // server is only started inside before_launch, so it is joinable only when a script was
        // given and the launch was reached.
        if (server.joinable()) server.join();
        detail_ = session->FailureDetail();
        // Checked on every path, so each fault row also proves the session removed itself from the
        // manager.
        EXPECT_EQ(manager_.activeCount(), 0) << "the session unregistered";
        return result;
    }

    // The editor's side up to the request, as the real one answers.
    static bool greet(net::message_channel& c, std::string* request = nullptr) {
        // Answers as the editor up to the request: it expects the query and answers it, expects
        // QV_I_DOCNAME, reads the document name of at most 255 bytes, and acknowledges each step.
        // It returns false at the first wrong or missing word.
        std::string w;
        if (c.read_word(3000, w) != channel_status::ok || w != net::QV_Q_From_CC) return false;
        c.send(net::answer_to_query(w));
        if (c.read_word(3000, w) != channel_status::ok || w != net::QV_I_DOCNAME) return false;
        c.send("OK");
        std::string name;
        if (c.read_text(3000, 255, name) != channel_status::ok) return false;
        c.send("OK");
        if (c.read_word(3000, w) != channel_status::ok) return false;
        if (request != nullptr) *request = w;
        return true;
    }
    // Sends save-and-close, the EPS marker and the byte count, reading and ignoring the session's
    // reply after each, then the payload. A 150024-byte result goes as 15 pieces of 10000 bytes
    // and one of 24.
    static void send_result(net::message_channel& c, const std::string& eps) {
        std::string w;
        c.send(net::QV_R_SAVE_AND_CLOSE);
        c.read_word(3000, w);
        c.send(net::QV_R_EPS);
        c.read_word(3000, w);
        c.send(std::to_string(eps.size()));
        c.read_word(3000, w);
        // In pieces, as TCP may deliver a large result.
        for (std::size_t at = 0; at < eps.size(); at += 10000) {
            c.send(eps.substr(at, 10000));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        c.read_word(3000, w);
    }

    // Its editors listen in the range other test programs start editors in.
    qv::test::port_range_lock ports_;
    test::test_session_host host_;
    // Alerts raised by the manager reach host_, which is declared earlier and so already exists
    // when the callback runs.
    ThreadManager manager_{[this](std::string_view key) { host_.ShowAlert(key); }};
    // The answer wait of 400 ms is shorter than the 700 ms the silent-editor row sleeps, so that
    // row fails on the answer rather than later.
    session_options options_{
        .connect_retry_ms = 10, .answer_wait_ms = 400, .result_wait_ms = 3000, .yield_slice_ms = 20};
    net::socket_handle listener_;
    std::string last_word_;
    std::string detail_;
};

TEST_F(ScriptedEditor, ANewEquationComesBackWholeAndIsPlaced) {
    // A 24-byte header plus 150000 bytes, so the result arrives in several pieces and must be
    // reassembled whole.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n" + std::string(150000, 'e');
    std::string request;
    EXPECT_EQ(run(1,
                  [&](net::message_channel& c) {
                      ASSERT_TRUE(greet(c, &request));
                      send_result(c, eps);
                  }),
              session_result::ok)
        << detail_;
    // Mode 1 makes the session ask for a new equation.
    EXPECT_EQ(request, net::QV_R_NEW_EQUATION);
    EXPECT_EQ(host_.Placed(5), eps);
    EXPECT_TRUE(host_.Alerts().empty());
    EXPECT_EQ(last_word_, net::QV_R_DISCONNECT);
}

TEST_F(ScriptedEditor, APlainCloseChangesNothingAndShowsNoAlert) {
    EXPECT_EQ(run(2,
                  [&](net::message_channel& c) {
                      ASSERT_TRUE(greet(c));
                      c.send(net::QV_R_CLOSE);
                  }),
              session_result::ok);
    // A close without a result places nothing.
    EXPECT_TRUE(host_.placed.empty());
    EXPECT_TRUE(host_.Alerts().empty());
    EXPECT_EQ(last_word_, net::QV_R_DISCONNECT);
}

TEST_F(ScriptedEditor, EveryFaultEndsTheSessionWithItsAlert) {
    struct row {
        const char* name;
        int mode;
        script editor;
        session_result expected;
    };
    // Each row gives a mode, the editor's script and the result whose alert must be the only one
    // shown.
    const row rows[] = {
        {"an editor that says nothing", 1,
         [](net::message_channel&) { std::this_thread::sleep_for(std::chrono::milliseconds(700)); },
         session_result::version},
        {"the wrong edition", 1,
         [](net::message_channel& c) {
             std::string w;
             c.read_word(3000, w);
             // An answer other than the one the query expects counts as the wrong version.
             c.send("QVCS6EDT");
         },
         session_result::version},
        {"garbage for an answer", 1,
         [](net::message_channel& c) {
             std::string w;
             c.read_word(3000, w);
             c.send(std::string("\x00\xff\x10junk", 7));
         },
         session_result::version},
        {"a connection closed after the handshake", 1,
         [](net::message_channel& c) {
             std::string w;
             c.read_word(3000, w);
             c.send(net::answer_to_query(w));
             c.close();
         },
         session_result::protocol},
        {"a result of 2^31 bytes", 1,
         [](net::message_channel& c) {
             std::string w;
             ASSERT_TRUE(greet(c));
             c.send(net::QV_R_SAVE_AND_CLOSE);
             c.read_word(3000, w);
             c.send(net::QV_R_EPS);
             c.read_word(3000, w);
             // A byte count of 2^31 is above what the session accepts, so it stops before reading
             // any payload.
             c.send("2147483648");
         },
         session_result::protocol},
        {"a result cut short", 1,
         [](net::message_channel& c) {
             std::string w;
             ASSERT_TRUE(greet(c));
             c.send(net::QV_R_SAVE_AND_CLOSE);
             c.read_word(3000, w);
             c.send(net::QV_R_EPS);
             c.read_word(3000, w);
             // Promises 5000 bytes, sends 100, then closes, so the exact read ends early.
             c.send("5000");
             c.read_word(3000, w);
             c.send(std::string(100, 'e'));
             c.close();
         },
         session_result::protocol},
        {"the reserved word", 1,
         [](net::message_channel& c) {
             ASSERT_TRUE(greet(c));
             // QV_R_SAVE after the request is answered with unexpected_word, not protocol.
             c.send(net::QV_R_SAVE);
         },
         session_result::unexpected_word},
        {"an editor that goes away while the user edits", 1,
         [](net::message_channel& c) {
             ASSERT_TRUE(greet(c));
             c.close();
         },
         session_result::protocol},
        {"a conversion this editor refuses", 6,
         [](net::message_channel& c) {
             ASSERT_TRUE(greet(c));
             c.close();
         },
         session_result::protocol},
        {"nobody listening", 1, {}, session_result::connect_editor},
    };
    // Gives page item 5 a linked file with a data block, for rows whose mode reads the link.
    host_.links[5] = "%%QVFDataBegin\n%% 0123456789ab\n%%QVFDataEnd\n";
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_.alerts.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(r.mode, r.editor), r.expected) << detail_;
        // Every fault must end the session well within the 3-second result wait plus margin, and
        // must not hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(host_.Alerts(), std::vector<std::string>{key_of(r.expected)});
        EXPECT_FALSE(detail_.empty());
        EXPECT_TRUE(host_.placed.empty());
        // Closing the listener frees the port before the next row listens again.
        listener_.close();
    }
}

TEST_F(ScriptedEditor, AnEquationThatCannotBePlacedIsReported) {
    // The host fails to place the EPS, so a well-formed result still ends in import_eps.
    host_.refuse_placing = true;
    EXPECT_EQ(run(1,
                  [&](net::message_channel& c) {
                      ASSERT_TRUE(greet(c));
                      send_result(c, "%!PS-Adobe-3.0 EPSF-3.0\n");
                  }),
              session_result::import_eps);
    EXPECT_EQ(host_.Alerts(), std::vector<std::string>{"0x7D200kStrKeyErrImportEps"});
}

TEST_F(ScriptedEditor, WithoutAnEditorProgramTheSessionEndsAtOnce) {
    auto owned = std::make_unique<EditEquationThread>(host_, manager_, options_);
    EditEquationThread* session = owned.get();
    ASSERT_EQ(manager_.addThread(std::move(owned), 1), 0);
    // With no editor program the session fails at launch, releases its port (getPort gives 0) and
    // unregisters.
    host_.editor_path.clear();
    EXPECT_EQ(session->RunSession(), session_result::run_editor);
    EXPECT_EQ(host_.Alerts(), std::vector<std::string>{"0x7D200kStrKeyErrRunQuorvelix"});
    EXPECT_EQ(manager_.activeCount(), 0);
    EXPECT_EQ(manager_.getPort(session), 0);
}

TEST_F(ScriptedEditor, AnEditSendsTheBlockOfTheLinkedEpsAndAStyleSetItsName) {
    // The 80 bytes are stored in the link as two "%% " comment lines of 40; the editor must
    // receive them rejoined without the prefixes.
    const std::string block = std::string(40, 'A') + std::string(40, 'b');
    host_.links[5] = "%!PS-Adobe-3.0 EPSF-3.0\n%%QVFDataBegin\n%% " + block.substr(0, 40) + "\n%% " + block.substr(40) +
                     "\n%%QVFDataEnd\n";
    std::string received;
    EXPECT_EQ(run(4,
                  [&](net::message_channel& c) {
                      std::string request;
                      ASSERT_TRUE(greet(c, &request));
                      ASSERT_EQ(request, net::QV_R_EDIT_EQUATION);
                      c.send("OK");
                      std::uint64_t n = 0;
                      ASSERT_EQ(c.read_number(3000, net::k_block_max_bytes, n), channel_status::ok);
                      c.send("OK");
                      ASSERT_EQ(c.read_exact(n, 3000, received), channel_status::ok);
                      c.send(net::QV_R_CLOSE);
                  }),
              session_result::ok)
        << detail_;
    EXPECT_EQ(received, block);
    // An edit is no request of a batch; its close is counted.
    EXPECT_TRUE(host_.requests_sent.empty());
    EXPECT_EQ(host_.closed_without_result, 1);

    host_.style_set = "Journal";
    std::string name;
    received.clear();
    EXPECT_EQ(run(5,
                  [&](net::message_channel& c) {
                      std::string request, w;
                      ASSERT_TRUE(greet(c, &request));
                      ASSERT_EQ(request, net::QV_R_USE_STYLESET);
                      c.send("OK");
                      // Reads the style-set name as text up to the apply word, then reads that
                      // word itself.
                      ASSERT_EQ(c.read_until(net::QV_R_APPLY_STYLESET, 3000, 255, name), channel_status::ok);
                      ASSERT_EQ(c.read_word(3000, w), channel_status::ok);
                      ASSERT_EQ(w, net::QV_R_APPLY_STYLESET);
                      c.send("OK");
                      std::uint64_t n = 0;
                      ASSERT_EQ(c.read_number(3000, net::k_block_max_bytes, n), channel_status::ok);
                      c.send("OK");
                      ASSERT_EQ(c.read_exact(n, 3000, received), channel_status::ok);
                      c.send(net::QV_R_CLOSE);
                  }),
              session_result::ok)
        << detail_;
    EXPECT_EQ(name, "Journal");
    EXPECT_EQ(received, block);
    EXPECT_EQ(host_.requests_sent, std::vector<std::uint32_t>{5});
    EXPECT_EQ(host_.closed_without_result, 2);
}

TEST_F(ScriptedEditor, ALinkedFileWithoutEquationDataIsNotSent) {
    // The data block has no end marker, so the session sends nothing and ends with the memory
    // alert.
    host_.links[5] = "%!PS-Adobe-3.0 EPSF-3.0\n%%QVFDataBegin\n%% 0123\n";
    EXPECT_EQ(run(4,
                  [&](net::message_channel& c) {
                      std::string request;
                      greet(c, &request);
                  }),
              session_result::memory);
    EXPECT_EQ(host_.Alerts(), std::vector<std::string>{"0x7D200kStrKeyErrMemory"});
}

TEST_F(ScriptedEditor, TwoSessionsAtOnceGetDifferentPorts) {
    auto a = std::make_unique<EditEquationThread>(host_, manager_, options_);
    auto b = std::make_unique<EditEquationThread>(host_, manager_, options_);
    EditEquationThread* pa = a.get();
    EditEquationThread* pb = b.get();
    manager_.addThread(std::move(a), 1);
    manager_.addThread(std::move(b), 1);
    host_.editor_path = "/bin/true";
    options_.connect_retry_ms = 1;
    // The second session runs while the first holds its port and starts its editor.
    int port_a = 0, port_b = 0;
    bool nested = false;
    // The first call records a's port and runs b inside it while a still holds its port. The
    // nested call only records b's port, so the two ports must differ.
    host_.before_launch = [&] {
        if (nested) {
            port_b = manager_.getPort(pb);
            return;
        }
        nested = true;
        port_a = manager_.getPort(pa);
        pb->RunSession();
    };
    pa->RunSession();
    // Both ports come from the range starting at k_first_port.
    EXPECT_GE(port_a, k_first_port);
    EXPECT_GE(port_b, k_first_port);
    EXPECT_NE(port_a, port_b);
    EXPECT_EQ(manager_.activeCount(), 0);
}

}  // namespace
}  // namespace qv::plugin
