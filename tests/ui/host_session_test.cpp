// Host-mode session windows: the dialogue with a plug-in played by the test on loopback, and what
// closing the window sends back.
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "app/commands/command_ids.h"
#include "app/host/host_link_server.h"
#include "platform/net/host_link.h"
#include "support/host_formulas.h"
#include "support/port_range_lock.h"
#include "ui/frame/child_frame_indesign.h"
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

class HostSession : public qv::test::ui_test {
protected:
    // Starts host mode on a free port and connects a plug-in that asks for a new equation; the
    // session window once its dialogue ran.
    void open_session(const std::string& document) {
        const int port = free_port();
        EXPECT_NE(port, 0);
        CQuorvelixApp& app = start({"-Indesign:" + std::to_string(port)});
        app_ = &app;
        std::atomic<bool> greeted = false;
        std::thread plugin([&] {
            channel_ = greet_as_plugin(port, document, qv::test::k_wait_limit_ms);
            ASSERT_TRUE(channel_.has_value());
            channel_->send(net::QV_R_NEW_EQUATION);
            greeted = true;
        });
        // The window runs the dialogue when its port says a connection waits (the event loop).
        const QString title = QString::fromStdString(qv::app::session_title(document, 1));
        // Joined before the check: a thread left running ends the program.
        const bool done = qv::test::wait_until([&] { return greeted.load(); });
        plugin.join();
        ASSERT_TRUE(done) << "the window ran no dialogue with the plug-in";
        session_ = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
        ASSERT_NE(session_, nullptr);
        ASSERT_TRUE(qv::test::wait_until([&] { return session_->windowTitle() == title + "[*]"; }))
            << session_->windowTitle().toStdString();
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

TEST_F(HostSession, UpdateSendsTheChangedEquationWithoutAskingAndCloses) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    EXPECT_EQ(app_->MainFrame()->CommandAction(qv::app::cmd::save)->text(), "&Update");
    qv::app::type_at_end(*session->GetActiveDocument(), "y");
    std::string eps, words;
    std::thread plugin([&] {
        std::string w;
        channel_->read_word(qv::test::k_wait_limit_ms, w);
        words += w;
        channel_->send("OK");
        channel_->read_word(qv::test::k_wait_limit_ms, w);
        words += w;
        channel_->send("OK");
        std::uint64_t n = 0;
        ASSERT_EQ(channel_->read_number(qv::test::k_wait_limit_ms, net::k_result_max_bytes, n), channel_status::ok);
        channel_->send("OK");
        ASSERT_EQ(channel_->read_exact(n, qv::test::k_wait_limit_ms, eps), channel_status::ok);
        channel_->send("OK");
        channel_->send(net::QV_R_DISCONNECT);
    });
    app_->MainFrame()->CommandAction(qv::app::cmd::save)->trigger();
    plugin.join();
    EXPECT_EQ(words, std::string(net::QV_R_SAVE_AND_CLOSE) + std::string(net::QV_R_EPS));
    EXPECT_NE(eps.find("%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
    EXPECT_TRUE(m_ui.messages().empty());
    ASSERT_TRUE(qv::test::wait_until([&] { return app_->MainFrame()->MdiArea()->subWindowList().isEmpty(); }));
}

TEST_F(HostSession, ClosingAChangedEquationAsksAndNoSendsAPlainClose) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    qv::app::type_at_end(*session->GetActiveDocument(), "y");
    m_ui.push_answer(qv::platform::message_answer::no);
    std::string word;
    std::thread plugin([&] {
        channel_->read_word(qv::test::k_wait_limit_ms, word);
        channel_->send(net::QV_R_DISCONNECT);
    });
    session->close();
    plugin.join();
    EXPECT_EQ(word, net::QV_R_CLOSE);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].request.text, qv::app::k_host_save_question);
    ASSERT_TRUE(qv::test::wait_until([&] { return app_->MainFrame()->MdiArea()->subWindowList().isEmpty(); }));
}

TEST_F(HostSession, AResultThatDoesNotArriveKeepsTheWindowAndItsChangesAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    qv::app::CQuorvelixDoc* doc = session->GetActiveDocument();
    qv::app::type_at_end(*doc, "y");
    // The plug-in is gone.
    channel_->close();
    session->OnUpdate();
    QApplication::processEvents();
    EXPECT_TRUE(open(session));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_NE(m_ui.messages()[0].request.text.find("could not be sent back"), std::string::npos);
    EXPECT_FALSE(session->Connected());
    // Closing it now is closing any changed equation: the save question, and No lets it go.
    m_ui.push_answer(qv::platform::message_answer::no);
    session->close();
    ASSERT_TRUE(qv::test::wait_until([&] { return !open(session); }));
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_NE(m_ui.messages()[1].request.text.find("Save changes"), std::string::npos);
}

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

TEST_F(HostSession, AnUnchangedEquationClosesWithAPlainCloseAndNoQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    std::string word;
    std::thread plugin([&] {
        channel_->read_word(qv::test::k_wait_limit_ms, word);
        channel_->send(net::QV_R_DISCONNECT);
    });
    session->close();
    plugin.join();
    EXPECT_EQ(word, net::QV_R_CLOSE);
    EXPECT_TRUE(m_ui.messages().empty());
}

}  // namespace
