// Host-mode session windows: the dialogue with a plug-in played by the test on loopback, and what
// closing the window sends back.
#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/command_ids.h"
#include "app/host/host_link_server.h"
#include "platform/net/host_link.h"
#include "support/host_formulas.h"
#include "support/port_range_lock.h"
#include "ui/frame/child_frame_indesign.h"
#include "ui/frame/main_frame.h"
#include "ui_fixture.h"

namespace {

namespace net = qv::platform::net;
using net::channel_status;
using namespace qv::ui;

int free_port() {
    for (int port = 10124; port >= 10025; --port)
        if (net::loopback_port_free(port)) return port;
    return 0;
}

// As the plug-in: connects to the editor on port, greets it and names the document, each answer waited for up to
// wait_ms; no channel when the editor does not take the connection.
std::optional<net::message_channel> greet_as_plugin(int port, const std::string& document, int wait_ms) {
    net::net_result result;
    net::socket_handle socket = net::connect_loopback(port, result);
    if (!socket.valid()) {
        ADD_FAILURE() << result.message;
        return std::nullopt;
    }
    std::optional<net::message_channel> channel(std::in_place, std::move(socket));
    std::string w;
    channel->send(net::QV_Q_From_CC);
    channel->read_word(wait_ms, w);
    channel->send(net::QV_I_DOCNAME);
    channel->read_word(wait_ms, w);
    channel->send(document);
    channel->read_word(wait_ms, w);
    return channel;
}

// What a plug-in asks for once it has named its document: a new equation, or the conversion of a
// formula text (whose equation then goes back by itself).
struct plugin_request {
    std::string formula;  // empty: a new equation
};

// Connects a plug-in to the session window that listens on `port` and asks for `request`; the
// channel, once the window has run the dialogue and titled itself for `document`.
std::optional<net::message_channel> connect_session(CChildFrameInDesign* session, int port, const std::string& document,
                                                    const plugin_request& request) {
    std::optional<net::message_channel> channel;
    std::atomic<bool> greeted = false;
    std::thread plugin([&] {
        channel = greet_as_plugin(port, document, qv::test::k_wait_limit_ms);
        if (!channel) return;
        if (request.formula.empty()) {
            channel->send(net::QV_R_NEW_EQUATION);
        } else {
            std::string w;
            channel->send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + std::to_string(request.formula.size()));
            channel->read_word(qv::test::k_wait_limit_ms, w);
            channel->send(request.formula);
        }
        greeted = true;
    });
    // The window runs the dialogue when its port says a connection waits (the event loop).
    const QString title = QString::fromStdString(qv::app::session_title(document, 1));
    // Joined before the check: a thread left running ends the program.
    const bool done = qv::test::wait_until([&] { return greeted.load(); });
    plugin.join();
    if (!done) {
        ADD_FAILURE() << "the window ran no dialogue with the plug-in";
        return std::nullopt;
    }
    if (!qv::test::wait_until([&] { return session->windowTitle() == title + "[*]"; })) {
        ADD_FAILURE() << session->windowTitle().toStdString();
        return std::nullopt;
    }
    return channel;
}

class HostSession : public qv::test::ui_test {
protected:
    // Starts host mode on a free port and connects a plug-in that asks for `request` (a new
    // equation unless told); the session window once its dialogue ran.
    void open_session(const std::string& document, const plugin_request& request = {}) {
        const int port = free_port();
        EXPECT_NE(port, 0);
        CQuorvelixApp& app = start({"-Indesign:" + std::to_string(port)});
        app_ = &app;
        session_ = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
        ASSERT_NE(session_, nullptr);
        channel_ = connect_session(session_, port, document, request);
        ASSERT_TRUE(channel_.has_value());
        ASSERT_TRUE(session_->Connected());
    }
    bool open(CChildFrameInDesign* session) const {
        return app_->MainFrame()->MdiArea()->subWindowList().contains(session);
    }

    qv::test::port_range_lock ports_;
    CQuorvelixApp* app_ = nullptr;
    CChildFrameInDesign* session_ = nullptr;
    std::optional<net::message_channel> channel_;
};

// How the plug-in meets the session's end.
enum class peer_kind {
    prompt,           // answers each step at once
    slow,             // answers each step only once the window's event loop has turned meanwhile
    hangs_up_before,  // has gone before the end is sent
    hangs_up_during,  // goes after the first word of the result
};

// What the plug-in got at the session's end.
struct peer_record {
    std::string words;   // the words of the end, in order
    std::string eps;     // the result's bytes
    bool quiet = false;  // after its last word the connection closed with nothing more on it
    int unanswered = 0;  // slow: steps at which the window's event loop did not turn meanwhile
};

// The plug-in's side of the session's end, on a thread of its own. A slow plug-in posts `poke` to
// the window's thread before each answer and gives the answer once that has run, or after
// k_slow_answer_limit_ms (within the window's own wait for it) as a step the window did not answer.
// Made and ended on the window's thread: a poke that has not run by then never runs.
class session_peer {
public:
    static constexpr int k_slow_answer_limit_ms = 4000;
    static_assert(k_slow_answer_limit_ms < net::k_editor_wait_ms);

    session_peer(net::message_channel& channel, peer_kind kind, std::function<void()> poke = {})
        : m_channel(channel), m_kind(kind), m_poke(std::move(poke)) {
        m_thread = std::thread([this] { Run(); });
    }
    ~session_peer() { Join(); }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool Done() const { return m_done.load(); }
    // Only once Done.
    const peer_record& Record() const { return m_record; }

private:
    void Answer(std::string_view bytes) {
        if (m_kind == peer_kind::slow) {
            auto ran = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(
                &m_window_side,
                [this, ran] {
                    if (m_poke) m_poke();
                    *ran = true;
                },
                Qt::QueuedConnection);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_slow_answer_limit_ms);
            while (!*ran && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!*ran) ++m_record.unanswered;
        }
        m_channel.send(bytes);
    }
    bool Read(std::string& word) { return m_channel.read_word(qv::test::k_wait_limit_ms, word) == channel_status::ok; }
    void Run() {
        std::string w;
        if (m_kind == peer_kind::hangs_up_before) {
            m_channel.close();
            m_done = true;
            return;
        }
        if (Read(w)) m_record.words += w;
        if (w == net::QV_R_SAVE_AND_CLOSE) {
            if (m_kind == peer_kind::hangs_up_during) {
                m_channel.close();
                m_done = true;
                return;
            }
            Answer(net::k_word_ok);
            if (Read(w)) m_record.words += w;
            Answer(net::k_word_ok);
            std::uint64_t n = 0;
            if (m_channel.read_number(qv::test::k_wait_limit_ms, net::k_result_max_bytes, n) == channel_status::ok) {
                Answer(net::k_word_ok);
                m_channel.read_exact(n, qv::test::k_wait_limit_ms, m_record.eps);
            }
            Answer(net::k_word_ok);
        }
        Answer(net::QV_R_DISCONNECT);
        // Nothing follows the end: no second result, no second close.
        m_record.quiet = m_channel.read_word(qv::test::k_wait_limit_ms, w) == channel_status::closed;
        m_done = true;
    }

    net::message_channel& m_channel;
    peer_kind m_kind;
    std::function<void()> m_poke;
    // Where the pokes run: the window's thread, which made it.
    QObject m_window_side;
    peer_record m_record;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// How a session comes to its end.
enum class session_end {
    update,     // Update: the changed equation goes without a question
    close_yes,  // the window closes and the user answers Yes to the question
    close_no,   // ... and No
    close,      // the window of an unchanged equation closes: no question
    by_itself,  // a formula text's equation goes back as soon as it is made
};

// What the plug-in received at the end (its words, and whether an EPS came with them), and what
// the window did: closed, or stayed with its changes, and the boxes it showed (a part of each text,
// in order).
struct session_outcome {
    std::string words;
    bool eps;
    bool closes;
    std::vector<std::string> boxes;
};

const std::string k_result_words = std::string(net::QV_R_SAVE_AND_CLOSE) + std::string(net::QV_R_EPS);
const std::string k_question = qv::app::k_host_save_question;
const std::string k_not_sent = "could not be sent back";

const session_outcome k_sent{k_result_words, true, true, {}};
const session_outcome k_sent_when_asked{k_result_words, true, true, {k_question}};
const session_outcome k_declined_when_asked{std::string(net::QV_R_CLOSE), false, true, {k_question}};
const session_outcome k_declined{std::string(net::QV_R_CLOSE), false, true, {}};
const session_outcome k_kept{"", false, false, {k_not_sent}};
const session_outcome k_kept_when_asked{std::string(net::QV_R_SAVE_AND_CLOSE), false, false, {k_question, k_not_sent}};
const session_outcome k_sent_and_kept{k_result_words, true, false, {}};

// While the result goes to a slow plug-in, the user asks again to close and to update, or types.
enum class meanwhile { asks_again, types };

struct session_end_case {
    const char* name;  // the test's
    plugin_request request;
    bool changed;  // the user typed into the equation
    session_end end;
    peer_kind peer;
    session_outcome outcome;
    meanwhile user = meanwhile::asks_again;
};

const session_end_case k_session_ends[] = {
    {"Update", {}, true, session_end::update, peer_kind::prompt, k_sent},
    {"UpdateToASlowPlugIn", {}, true, session_end::update, peer_kind::slow, k_sent},
    {"CloseWithYesToASlowPlugIn", {}, true, session_end::close_yes, peer_kind::slow, k_sent_when_asked},
    {"CloseWithNo", {}, true, session_end::close_no, peer_kind::prompt, k_declined_when_asked},
    {"CloseWithNoToASlowPlugIn", {}, true, session_end::close_no, peer_kind::slow, k_declined_when_asked},
    {"CloseUnchanged", {}, false, session_end::close, peer_kind::prompt, k_declined},
    {"CloseUnchangedToASlowPlugIn", {}, false, session_end::close, peer_kind::slow, k_declined},
    {"AFormulasEquationToASlowPlugIn", {"x+1"}, false, session_end::by_itself, peer_kind::slow, k_sent},
    {"UpdateToAPlugInThatHasGone", {}, true, session_end::update, peer_kind::hangs_up_before, k_kept},
    {"CloseWithYesToAPlugInThatGoes", {}, true, session_end::close_yes, peer_kind::hangs_up_during, k_kept_when_asked},
    // What was typed after the equation went is not in it: the window stays with it.
    {"TypedIntoWhileItGoesSlowly", {}, true, session_end::update, peer_kind::slow, k_sent_and_kept, meanwhile::types},
};

void PrintTo(const session_end_case& c, std::ostream* os) { *os << c.name; }

class HostSessionEnd : public HostSession, public ::testing::WithParamInterface<session_end_case> {};

// The plug-in gets the end it should, once; the window closes, or stays with its changes and says
// why; and while a slow plug-in answers, the window's event loop goes on turning (each answer
// waits for a call posted to it), where the user asks again to close and to update.
TEST_P(HostSessionEnd, GivesThePlugInItsEnd) {
    const session_end_case& c = GetParam();
    const session_outcome& expected = c.outcome;
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd", c.request));
    CChildFrameInDesign* session = session_;
    const QPointer<CChildFrameInDesign> alive(session);
    qv::app::CQuorvelixDoc* doc = session->GetActiveDocument();
    if (c.changed) qv::app::type_at_end(*doc, "y");
    session_peer peer(*channel_, c.peer, [&] {
        if (alive.isNull()) return;
        if (c.user == meanwhile::types) {
            qv::app::type_at_end(*alive->GetActiveDocument(), "w");
            return;
        }
        alive->close();
        alive->OnUpdate();
    });
    if (c.peer == peer_kind::hangs_up_before) {
        ASSERT_TRUE(qv::test::wait_until([&] { return peer.Done(); }));
    }
    if (c.end == session_end::close_yes) m_ui.push_answer(qv::platform::message_answer::yes);
    if (c.end == session_end::close_no) m_ui.push_answer(qv::platform::message_answer::no);
    if (c.end == session_end::update) {
        QAction* update = app_->MainFrame()->CommandAction(qv::app::cmd::save);
        EXPECT_EQ(update->text(), "&Update");
        update->trigger();
    } else if (c.end != session_end::by_itself) {
        session->close();
    }
    const bool ended = qv::test::wait_until([&] {
        if (!peer.Done()) return false;
        if (expected.closes) return alive.isNull();
        return !alive.isNull() && !alive->Sending() && m_ui.messages().size() == expected.boxes.size();
    });
    peer.Join();
    ASSERT_TRUE(ended);
    const peer_record& got = peer.Record();
    EXPECT_EQ(got.words, expected.words);
    EXPECT_EQ(got.eps.find("%!PS-Adobe-3.0 EPSF-3.0") != std::string::npos, expected.eps);
    if (expected.closes) {
        EXPECT_TRUE(got.quiet) << "something came after the session's end";
    }
    if (c.peer == peer_kind::slow) {
        EXPECT_EQ(got.unanswered, 0) << "the window's event loop stood still while the plug-in answered";
    }
    ASSERT_EQ(m_ui.messages().size(), expected.boxes.size());
    for (std::size_t i = 0; i < expected.boxes.size(); ++i)
        EXPECT_NE(m_ui.messages()[i].request.text.find(expected.boxes[i]), std::string::npos)
            << m_ui.messages()[i].request.text;
    if (!expected.closes) {
        // The window stays with the changes, the session over: closing it now is closing any
        // changed equation, with the save question, and No lets it go.
        QApplication::processEvents();
        ASSERT_TRUE(open(session));
        EXPECT_TRUE(doc->IsModified());
        EXPECT_FALSE(session->Connected());
        m_ui.push_answer(qv::platform::message_answer::no);
        session->close();
        ASSERT_TRUE(qv::test::wait_until([&] { return alive.isNull(); }));
        ASSERT_EQ(m_ui.messages().size(), expected.boxes.size() + 1);
        EXPECT_NE(m_ui.messages().back().request.text.find("Save changes"), std::string::npos);
    }
}
INSTANTIATE_TEST_SUITE_P(SessionEnds, HostSessionEnd, ::testing::ValuesIn(k_session_ends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostSession, AWindowThatGoesWhileItsEquationIsOnItsWayEndsTheSendAtOnce) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    qv::app::type_at_end(*session->GetActiveDocument(), "y");
    session->OnUpdate();
    // The plug-in has the result's first word and keeps its answer.
    std::string w;
    ASSERT_EQ(channel_->read_word(qv::test::k_wait_limit_ms, w), channel_status::ok);
    EXPECT_EQ(w, net::QV_R_SAVE_AND_CLOSE);
    ASSERT_TRUE(session->Sending());
    EXPECT_TRUE(open(session));
    delete session;
    // The connection is closed well before the send's own wait would have ended it.
    EXPECT_EQ(channel_->read_word(net::k_editor_wait_ms / 2, w), channel_status::closed);
}

// Quitting with two changed session windows: each asks, each equation goes (the first to a plug-in
// that answers only once the window's event loop has turned, and checks meanwhile that the program
// is still there), and the program quits only once both have arrived; a window whose equation did
// not arrive stays with it, and the program with it.
struct quit_case {
    const char* name;
    peer_kind first;
    bool quits;
};
const quit_case k_quits[] = {
    {"BothArrive", peer_kind::slow, true},
    {"TheFirstDoesNotArrive", peer_kind::hangs_up_during, false},
};

void PrintTo(const quit_case& c, std::ostream* os) { *os << c.name; }

class HostSessionQuit : public HostSession, public ::testing::WithParamInterface<quit_case> {};

TEST_P(HostSessionQuit, QuitsOnceEachEquationArrived) {
    const quit_case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_session("First.indd"));
    CChildFrameInDesign* first = session_;
    std::optional<net::message_channel> first_channel = std::move(channel_);
    const int second_port = free_port();
    ASSERT_NE(second_port, 0);
    app_->OnHostNewSession(second_port, {});
    auto* second = qobject_cast<CChildFrameInDesign*>(app_->MainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    std::optional<net::message_channel> second_channel = connect_session(second, second_port, "Second.indd", {});
    ASSERT_TRUE(second_channel.has_value());
    const QPointer<CChildFrameInDesign> first_alive(first), second_alive(second);
    const QPointer<CMainFrame> frame(app_->MainFrame());
    qv::app::type_at_end(*first->GetActiveDocument(), "y");
    qv::app::type_at_end(*second->GetActiveDocument(), "z");
    // Whether the program was still there each time the first plug-in was about to answer.
    int answers = 0, frame_there = 0;
    session_peer first_peer(*first_channel, c.first, [&] {
        ++answers;
        if (!frame.isNull() && frame->isVisible()) ++frame_there;
    });
    session_peer second_peer(*second_channel, peer_kind::prompt);
    m_ui.push_answer(qv::platform::message_answer::yes);
    m_ui.push_answer(qv::platform::message_answer::yes);
    // The frame stays while the equations are on their way.
    EXPECT_FALSE(close_frame(*app_));
    const bool ended = qv::test::wait_until([&] {
        return first_peer.Done() && second_peer.Done() && second_alive.isNull() &&
               (c.quits ? frame.isNull() || !frame->isVisible() : m_ui.messages().size() == 3);
    });
    first_peer.Join();
    second_peer.Join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second_peer.Record().words, k_result_words);
    EXPECT_TRUE(second_peer.Record().eps.find("%!PS-Adobe-3.0 EPSF-3.0") != std::string::npos);
    ASSERT_GE(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0].request.text, qv::app::k_host_save_question);
    EXPECT_EQ(m_ui.messages()[1].request.text, qv::app::k_host_save_question);
    if (c.quits) {
        EXPECT_EQ(first_peer.Record().words, k_result_words);
        EXPECT_EQ(first_peer.Record().unanswered, 0);
        EXPECT_GT(answers, 0);
        EXPECT_EQ(frame_there, answers) << "the program quit while an equation was on its way";
        EXPECT_TRUE(first_alive.isNull());
        EXPECT_EQ(m_ui.messages().size(), 2u);
        return;
    }
    // The first window stays with its equation, and says why; the program stays with it.
    QApplication::processEvents();
    ASSERT_FALSE(first_alive.isNull());
    EXPECT_TRUE(open(first));
    EXPECT_TRUE(first->GetActiveDocument()->IsModified());
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(m_ui.messages().size(), 3u);
    EXPECT_NE(m_ui.messages()[2].request.text.find(k_not_sent), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Quits, HostSessionQuit, ::testing::ValuesIn(k_quits),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the paints of a widget made while a flag is up.
class paint_watch final : public QObject {
public:
    explicit paint_watch(const std::atomic<bool>& flag) : m_flag(flag) {}
    int paints_while_up = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_flag.load()) ++paints_while_up;
        return QObject::eventFilter(watched, event);
    }

private:
    const std::atomic<bool>& m_flag;
};

TEST_F(HostSession, ASwatchFloodIsRefusedWhileTheWindowGoesOnPainting) {
    // A local peer sends swatch after swatch, each answered in turn, far past any colour list.
    const int port = free_port();
    ASSERT_NE(port, 0);
    CQuorvelixApp& app = start({"-Indesign:" + std::to_string(port)});
    app_ = &app;
    auto* session = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(session, nullptr);
    std::atomic<bool> flooding{false}, finished{false};
    std::atomic<int> answered{0};
    channel_status ended = channel_status::ok;
    std::thread plugin([&] {
        std::optional<net::message_channel> greeted = greet_as_plugin(port, "Flood.indd", net::k_editor_wait_ms);
        ASSERT_TRUE(greeted.has_value());
        net::message_channel& channel = *greeted;
        std::string w;
        flooding = true;
        const std::string colour(net::k_swatch_bytes, '\0');
        // Every answer within the link's own wait, or the flood is over.
        const auto answer = [&] {
            ended = channel.read_word(net::k_editor_wait_ms, w);
            return ended == channel_status::ok && w == net::k_word_ok;
        };
        for (int i = 0; i < 30000; ++i) {
            channel.send(net::QV_I_SWATCH);
            if (!answer()) break;
            channel.send("Swatch " + std::to_string(i));
            if (!answer()) break;
            channel.send(colour);
            if (!answer()) break;
            ++answered;
        }
        flooding = false;
        finished = true;
    });
    paint_watch watch(flooding);
    session->installEventFilter(&watch);
    const QPointer<CChildFrameInDesign> alive(session);
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, session, [session] { session->repaint(); });
    painter.start(10);
    // The event loop turns all along: the flood ends with the connection closed on it.
    const bool done = qv::test::wait_until([&] { return finished.load(); }, 120000);
    plugin.join();
    ASSERT_TRUE(done);
    painter.stop();
    // The window may be gone already (its dialogue failed).
    if (alive) alive->removeEventFilter(&watch);
    EXPECT_EQ(answered.load(), static_cast<int>(net::k_swatch_max_count));
    EXPECT_EQ(ended, channel_status::closed);
    EXPECT_GT(watch.paints_while_up, 1) << "the window did not paint while the swatches came";
    // The refusal is the dialogue's: the box, and the window closes.
    ASSERT_TRUE(qv::test::wait_until([&] { return !open(session); }));
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].request.text, qv::app::k_host_request_not_understood);
}

TEST_F(HostSession, AFormulaIsConvertedWhileTheWindowGoesOnPainting) {
    // 128 KB of formula text to convert: reading it, laying its equation out and writing its EPS
    // take a while, and the window keeps painting meanwhile.
    const int port = free_port();
    ASSERT_NE(port, 0);
    CQuorvelixApp& app = start({"-Indesign:" + std::to_string(port)});
    app_ = &app;
    auto* session = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(session, nullptr);
    const std::string formula = qv::test::long_asciimath_formula();
    std::atomic<bool> converting{false}, finished{false};
    std::string words, eps;
    std::thread plugin([&] {
        std::optional<net::message_channel> greeted = greet_as_plugin(port, "Convert.indd", net::k_editor_wait_ms);
        ASSERT_TRUE(greeted.has_value());
        net::message_channel& channel = *greeted;
        std::string w;
        channel.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + std::to_string(formula.size()));
        channel.read_word(net::k_editor_wait_ms, w);
        converting = true;
        channel.send(formula);
        // The equation comes back as any result does.
        if (channel.read_word(qv::test::k_wait_limit_ms * 2, w) == channel_status::ok) words += w;
        channel.send("OK");
        if (channel.read_word(qv::test::k_wait_limit_ms, w) == channel_status::ok) words += w;
        channel.send("OK");
        std::uint64_t n = 0;
        if (channel.read_number(qv::test::k_wait_limit_ms, net::k_result_max_bytes, n) == channel_status::ok) {
            channel.send("OK");
            channel.read_exact(n, qv::test::k_wait_limit_ms, eps);
        }
        converting = false;
        channel.send(std::string("OK") + std::string(net::QV_R_DISCONNECT));
        finished = true;
    });
    paint_watch watch(converting);
    session->installEventFilter(&watch);
    const QPointer<CChildFrameInDesign> alive(session);
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, session, [session] { session->repaint(); });
    painter.start(10);
    const bool done = qv::test::wait_until([&] { return finished.load(); }, 4 * qv::test::k_wait_limit_ms);
    plugin.join();
    painter.stop();
    if (alive) alive->removeEventFilter(&watch);
    ASSERT_TRUE(done);
    EXPECT_EQ(words, std::string(net::QV_R_SAVE_AND_CLOSE) + std::string(net::QV_R_EPS));
    EXPECT_NE(eps.find("%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
    EXPECT_TRUE(m_ui.messages().empty());
    // Painting all along, not once or twice between stretches of work that held the window.
    EXPECT_GE(watch.paints_while_up, 25) << "the window did not paint while the formula was converted";
}

TEST_F(HostSession, AnEquationTooLargeToGoBackIsRefusedAndTheWindowKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    qv::app::CQuorvelixDoc* doc = session->GetActiveDocument();
    // An equation whose EPS would carry its data past what a reader of the picture searches.
    qv::app::host_request request;
    request.what = qv::app::host_request::kind::text_to_equation;
    request.formula_text = qv::test::unpackable_asciimath_formula();
    std::string error;
    ASSERT_TRUE(qv::app::load_host_request(*doc, request, error)) << error;
    doc->modified = 1;
    doc->SetModifiedFlag(true);
    channel_status heard = channel_status::ok;
    std::string word;
    std::thread plugin([&] { heard = channel_->read_word(qv::test::k_wait_limit_ms, word); });
    session->OnUpdate();
    plugin.join();
    // The plug-in is told at once that nothing comes: the connection ends, and it shows its alert.
    EXPECT_EQ(heard, channel_status::closed) << word;
    EXPECT_FALSE(session->Connected());
    // The window stays with the equation, and says why it did not go back.
    QApplication::processEvents();
    EXPECT_TRUE(open(session));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_NE(m_ui.messages()[0].request.text.find("could not be sent back"), std::string::npos);
    EXPECT_NE(m_ui.messages()[0].request.text.find("204800"), std::string::npos) << m_ui.messages()[0].request.text;
}

TEST_F(HostSession, ClosingTheWindowDuringTheDialogueEndsItAtOnce) {
    const int port = free_port();
    ASSERT_NE(port, 0);
    CQuorvelixApp& app = start({"-Indesign:" + std::to_string(port)});
    app_ = &app;
    auto* session = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(session, nullptr);
    // A peer that greets and then says nothing: the dialogue waits for it.
    net::net_result result;
    net::socket_handle socket = net::connect_loopback(port, result);
    ASSERT_TRUE(socket.valid()) << result.message;
    net::message_channel channel(std::move(socket));
    channel.send(net::QV_Q_From_CC);
    std::string w;
    while (channel.read_word(50, w) == channel_status::timed_out) QApplication::processEvents();
    EXPECT_EQ(w, net::answer_to_query(net::QV_Q_From_CC));
    EXPECT_TRUE(session->InDialogue());
    const QPointer<CChildFrameInDesign> alive(session);
    session->close();
    ASSERT_TRUE(qv::test::wait_until([&] { return alive.isNull(); }));
    // The connection is closed well before the dialogue's own wait would have ended it.
    EXPECT_EQ(channel.read_word(net::k_editor_wait_ms / 2, w), channel_status::closed);
}

}  // namespace
