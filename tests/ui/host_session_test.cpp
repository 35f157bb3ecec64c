// Host-mode session windows: the dialogue with a plug-in played by the test on loopback, and what
// closing the window sends back.
#include <QMdiSubWindow>
#include <atomic>
#include <thread>

#include "app/commands/command_ids.h"
#include "app/host/host_link_server.h"
#include "platform/net/host_link.h"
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
            net::net_result result;
            net::socket_handle socket = net::connect_loopback(port, result);
            ASSERT_TRUE(socket.valid()) << result.message;
            channel_.emplace(std::move(socket));
            std::string w;
            channel_->send(net::QV_Q_From_CC);
            channel_->read_word(5000, w);
            channel_->send(net::QV_I_DOCNAME);
            channel_->read_word(5000, w);
            channel_->send(document);
            channel_->read_word(5000, w);
            channel_->send(net::QV_R_NEW_EQUATION);
            greeted = true;
        });
        // The window runs the dialogue when its port says a connection waits (the event loop).
        const QString title = QString::fromStdString(qv::app::session_title(document, 1));
        QTRY_VERIFY_WITH_TIMEOUT(greeted.load(), 10000);
        plugin.join();
        session_ = qobject_cast<CChildFrameInDesign*>(app.MainFrame()->MdiArea()->activeSubWindow());
        ASSERT_NE(session_, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(session_->windowTitle(), title + "[*]", 10000);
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
        channel_->read_word(5000, w);
        words += w;
        channel_->send("OK");
        channel_->read_word(5000, w);
        words += w;
        channel_->send("OK");
        std::uint64_t n = 0;
        ASSERT_EQ(channel_->read_number(5000, net::k_result_max_bytes, n), channel_status::ok);
        channel_->send("OK");
        ASSERT_EQ(channel_->read_exact(n, 5000, eps), channel_status::ok);
        channel_->send("OK");
        channel_->send(net::QV_R_DISCONNECT);
    });
    app_->MainFrame()->CommandAction(qv::app::cmd::save)->trigger();
    plugin.join();
    EXPECT_EQ(words, std::string(net::QV_R_SAVE_AND_CLOSE) + std::string(net::QV_R_EPS));
    EXPECT_NE(eps.find("%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
    EXPECT_TRUE(m_ui.messages().empty());
    QTRY_VERIFY_WITH_TIMEOUT(app_->MainFrame()->MdiArea()->subWindowList().isEmpty(), 5000);
}

TEST_F(HostSession, ClosingAChangedEquationAsksAndNoSendsAPlainClose) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    qv::app::type_at_end(*session->GetActiveDocument(), "y");
    m_ui.push_answer(qv::platform::message_answer::no);
    std::string word;
    std::thread plugin([&] {
        channel_->read_word(5000, word);
        channel_->send(net::QV_R_DISCONNECT);
    });
    session->close();
    plugin.join();
    EXPECT_EQ(word, net::QV_R_CLOSE);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].request.text, qv::app::k_host_save_question);
    QTRY_VERIFY_WITH_TIMEOUT(app_->MainFrame()->MdiArea()->subWindowList().isEmpty(), 5000);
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
    QTRY_VERIFY_WITH_TIMEOUT(!open(session), 5000);
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_NE(m_ui.messages()[1].request.text.find("Save changes"), std::string::npos);
}

TEST_F(HostSession, AnUnchangedEquationClosesWithAPlainCloseAndNoQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_session("Ui.indd"));
    CChildFrameInDesign* session = session_;
    std::string word;
    std::thread plugin([&] {
        channel_->read_word(5000, word);
        channel_->send(net::QV_R_DISCONNECT);
    });
    session->close();
    plugin.join();
    EXPECT_EQ(word, net::QV_R_CLOSE);
    EXPECT_TRUE(m_ui.messages().empty());
}

}  // namespace
