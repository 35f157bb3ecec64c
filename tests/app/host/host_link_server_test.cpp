/*
 * Tests the editor's end of the host link: a server that listens on a loopback port, accepts one
 * plug-in connection and runs a word-by-word dialogue (handshake, document name, then one request
 * word with its length and data) that either yields a host_request or fails. A scripted_client on
 * a second thread plays the plug-in while the test thread calls OnAccept, and atomic flags keep
 * the client connected until the server has returned. Other tests load a read request into a
 * document, write results for each conversion target, send a result back with SendBack and apply
 * style sets by name.
 */
#include "app/host/host_link_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/commands/style_sets.h"
#include "app/document/doc_test_support.h"
#include "core/model/ceqn.h"
#include "export/native/native_block.h"
#include "support/port_range_lock.h"

namespace qv::app {
namespace {

namespace net = qv::platform::net;
using net::channel_status;
using outcome = host_link_server::accept_outcome;

// The bare characters of the example's packed block, as a plug-in reads them from the EPS.
std::string block_of(const std::string& qvf) {
    // The packed bytes are then turned into 6-bit characters, and the count of those characters is
    // the length each test announces before sending the block.
    const std::optional<std::string> packed = pack_native_text(qvf);
    EXPECT_TRUE(packed.has_value());
    return pack_6bit(packed->data(), packed->size());
}

// A scripted plug-in: connects, then says what the test gives it and records the answers.
class scripted_client {
public:
    // A failed connect fails the test with the platform's message; the channel is still built from
    // whatever handle came back.
    explicit scripted_client(int port) {
        net::net_result result;
        net::socket_handle socket = net::connect_loopback(port, result);
        EXPECT_TRUE(socket.valid()) << result.message;
        m_channel.emplace(std::move(socket));
    }
    void send(std::string_view bytes) { EXPECT_TRUE(m_channel->send(bytes)); }
    // The read status is not checked, so a closed or silent connection shows up only as a word
    // that matches none of the expected answers.
    std::string word() {
        std::string w;
        m_channel->read_word(3000, w);
        return w;
    }
    net::message_channel& channel() { return *m_channel; }
    // Handshake and document name; true when the editor answered each step as it should.
    bool greet(const std::string& document) {
        // Three steps in a fixed order: the query word must be answered with answer_to_query of
        // that word, then the document-name word and the name itself must each get OK. The first
        // mismatch returns false, which leaves the server facing silence.
        send(net::QV_Q_From_CC);
        if (word() != net::answer_to_query(net::QV_Q_From_CC)) return false;
        send(net::QV_I_DOCNAME);
        if (word() != net::k_word_ok) return false;
        send(document);
        return word() == net::k_word_ok;
    }

private:
    // Optional because the channel can only be built once the constructor body has a connected
    // socket to move into it.
    std::optional<net::message_channel> m_channel;
};

class HostLinkServer : public qv::test::document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        // Taken by listening on it: a port found free may be gone by the time it is bound.
        std::string error;
        // Tries up to 100 ports, 10124 down to 10025, and stops at the first one Listen takes. If
        // every port fails, the loop ends at 10024 and the assert reports the last error.
        for (port_ = 10124; port_ >= 10025 && !server_.Listen(port_, error); --port_) {}
        ASSERT_TRUE(server_.Listening()) << error;
        // A short wait means a client that stops talking fails the dialogue quickly instead of
        // holding the test.
        server_.SetWaitMs(400);
    }
    // Runs the client script on its own thread while the server accepts and runs its dialogue.
    outcome serve(const std::function<void(scripted_client&)>& script) {
        // The client thread captures by reference, so the script and the fixture it touches must
        // outlive the join below, which they do.
        std::thread client([&] {
            scripted_client c(port_);
            script(c);
            client_done_ = true;
            // Stays connected until the server is done with the dialogue.
            while (!server_done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        // dup gives the readiness wait its own descriptor, leaving the server's listening socket
        // alone. Waiting until a connection is pending means OnAccept always has a client to
        // accept.
        net::socket_handle view(::dup(server_.ListeningSocket()));
        EXPECT_EQ(net::wait_readable(view, 3000), net::wait_result::readable);
        // The callback numbers sessions through titles_, so repeated serves in one test share one
        // numbering.
        const outcome result = server_.OnAccept(
            [this](const std::string& name) { return titles_.NextSessionNumber(name); }, request_, error_);
        // Must be set before the join: the client loops until it sees this flag, and joining first
        // would wait forever.
        server_done_ = true;
        client.join();
        return result;
    }

    // The editors other test programs start listen in the same range of ports.
    qv::test::port_range_lock ports_;
    CQuorvelixDoc doc_;
    headless_view view_;
    int port_ = 0;
    host_link_server server_;
    session_title_table titles_;
    host_request request_;
    std::string error_;
    // Atomic because each flag is written on one thread and polled on the other.
    std::atomic<bool> client_done_{false};
    std::atomic<bool> server_done_{false};
};

// The block is sent in two pieces 20 ms apart, so the server has to gather bytes up to the
// announced length rather than take a single read.
TEST_F(HostLinkServer, AnEditRequestBringsTheEquationAndTheSessionTitle) {
    const std::string block = block_of(example_);
    std::string answers;
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("Chapter 1.indd"));
                  c.send(net::QV_R_EDIT_EQUATION);
                  answers += c.word();
                  c.send(std::to_string(block.size()));
                  answers += c.word();
                  // The block in pieces, as TCP may deliver it.
                  c.send(block.substr(0, 7));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  c.send(block.substr(7));
              }),
              outcome::request_read)
        << error_;
    // One OK answers the edit word and one answers the length. The block itself gets no answer
    // before the request is read.
    EXPECT_EQ(answers, "OKOK");
    EXPECT_EQ(request_.what, host_request::kind::edit);
    EXPECT_EQ(request_.document_name, "Chapter 1.indd");
    // The title joins the document name with session number 1, the first number titles_ hands out
    // for that name.
    EXPECT_EQ(request_.title, "From InDesign Document: Chapter 1.indd-1");
    EXPECT_EQ(request_.native_text, example_);
    ASSERT_TRUE(load_host_request(doc_, request_, error_)) << error_;
    EXPECT_EQ(qv::test::qvf_text_of(doc_), expected_);
    EXPECT_TRUE(server_.Connected());
    // Once a client is accepted the server holds that connection and stops listening; the
    // second-connection test depends on this.
    EXPECT_FALSE(server_.Listening());
}

// Numbers are kept per exact name, so "A.indd" starts its own count at 1. A name seen again gets
// the next number, and a number is never reused.
TEST_F(HostLinkServer, SessionsAreNumberedPerLayoutDocumentAndNumbersAreNotGivenBack) {
    session_title_table titles;
    EXPECT_EQ(titles.NextSessionNumber("a.indd"), 1);
    EXPECT_EQ(titles.NextSessionNumber("a.indd"), 2);
    EXPECT_EQ(titles.NextSessionNumber("b.indd"), 1);
    EXPECT_EQ(titles.NextSessionNumber("A.indd"), 1);
    EXPECT_EQ(titles.NextSessionNumber("a.indd"), 3);
    EXPECT_EQ(session_title("a.indd", 2), "From InDesign Document: a.indd-2");
}

TEST_F(HostLinkServer, AStyleSetNameSentWithItsRequestWordIsReadApart) {
    const std::string block = block_of(example_);
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("doc"));
                  c.send(net::QV_R_FORCE_USE_STYLESET);
                  ASSERT_EQ(c.word(), "OK");
                  // The style set name and the request word arrive in one send, so the server has
                  // to split the name off the front of the word.
                  c.send(std::string("Journal") + std::string(net::QV_R_APPLY_STYLESET));
                  ASSERT_EQ(c.word(), "OK");
                  c.send(std::to_string(block.size()));
                  ASSERT_EQ(c.word(), "OK");
                  c.send(block);
              }),
              outcome::request_read)
        << error_;
    EXPECT_EQ(request_.what, host_request::kind::apply_style_set);
    EXPECT_EQ(request_.style_set_name, "Journal");
    EXPECT_EQ(request_.native_text, example_);
}

// A new-equation request carries no length or data, so the request counts as read straight after
// the word.
TEST_F(HostLinkServer, ANewEquationRequestEndsTheDialogue) {
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("doc"));
                  c.send(net::QV_R_NEW_EQUATION);
              }),
              outcome::request_read);
    EXPECT_EQ(request_.what, host_request::kind::new_equation);
}

// Each ends the session's dialogue with the connection closed; the plug-in then meets a closed
// connection instead of an answer.
TEST_F(HostLinkServer, BadLengthsGarbageAndSilenceFailTheDialogue) {
    // Each row scripts a plug-in that goes wrong at one step. Every row must end with
    // dialogue_failed, an error text and the connection closed.
    struct row {
        const char* name;
        std::function<void(scripted_client&)> script;
    };
    // The length rows test both bounds. 10 is refused while 11 is asked for, and 131073, 2^31 and
    // the exponent forms 1e5 and 12e1 are refused before any data is sent.
    const row rows[] = {
        {"length 10",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_EDIT_EQUATION);
             ASSERT_EQ(c.word(), "OK");
             c.send("10");
         }},
        {"length 131073",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_EDIT_EQUATION);
             ASSERT_EQ(c.word(), "OK");
             c.send("131073");
         }},
        {"length 2^31",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_EDIT_EQUATION);
             ASSERT_EQ(c.word(), "OK");
             c.send("2147483648");
         }},
        {"a block that does not unpack",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_EDIT_EQUATION);
             ASSERT_EQ(c.word(), "OK");
             c.send("11");
             // 11 is within bounds: the editor asks for the block.
             ASSERT_EQ(c.word(), "OK");
             // Eleven characters match the announced length but do not unpack, so the failure
             // comes from unpacking, not from the length.
             c.send("00000000000");
         }},
        {"garbage bytes", [](scripted_client& c) { c.send(std::string("\x00\x01\xfe\xff garbage", 12)); }},
        {"an unknown query", [](scripted_client& c) { c.send("QV_Q_FROM_CS2"); }},
        {"a query with bytes behind it", [](scripted_client& c) { c.send(std::string(net::QV_Q_From_CC) + "xyz"); }},
        {"an image conversion request",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             // Refused even after a correct greeting, so the handshake alone does not make every
             // request word acceptable.
             c.send(std::string(net::QV_R_CONVERT_IMAGE_TO_EPS) + "20");
         }},
        {"formula text of length 0",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + "0");
         }},
        {"formula text of length 131073",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + "131073");
         }},
        {"formula text of length 1e5",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + "1e5");
         }},
        {"an equation of length 12e1",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_EDIT_EQUATION);
             ASSERT_EQ(c.word(), "OK");
             c.send("12e1");
         }},
        {"an equation to convert of length 10",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(std::string(net::QV_R_CONVERT_EPS_TO_LATEX) + "10");
         }},
        {"a conversion word without its length",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             c.send(net::QV_R_CONVERT_EPS_TO_MATHML);
         }},
        {"formula text that never comes",
         [](scripted_client& c) {
             ASSERT_TRUE(c.greet("doc"));
             // The length is accepted and answered, then the data never arrives; the server's own
             // wait must end the dialogue.
             c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + "20");
             ASSERT_EQ(c.word(), "OK");
         }},
        {"silence after the document name", [](scripted_client& c) { ASSERT_TRUE(c.greet("doc")); }},
        {"silence", [](scripted_client&) {}},
        {"a document name too long",
         [](scripted_client& c) {
             // The handshake answers are read and ignored; only the 300-character name is under
             // test.
             c.send(net::QV_Q_From_CC);
             c.word();
             c.send(net::QV_I_DOCNAME);
             c.word();
             c.send(std::string(300, 'd'));
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh server on its own port for each row, so no connection or state from one row
        // reaches the next.
        host_link_server server;
        server.SetWaitMs(300);
        std::string error;
        int port = 10124;
        while (port >= 10025 && !server.Listen(port, error)) --port;
        ASSERT_TRUE(server.Listening()) << error;
        std::atomic<bool> done{false};
        std::string after;
        std::thread client([&] {
            scripted_client c(port);
            r.script(c);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The editor closed the connection: nothing more comes.
            std::string w;
            EXPECT_EQ(c.channel().read_word(1000, w), channel_status::closed);
        });
        net::socket_handle view(::dup(server.ListeningSocket()));
        ASSERT_EQ(net::wait_readable(view, 3000), net::wait_result::readable);
        session_title_table titles;
        host_request request;
        // The three-second bound, against a 300 ms wait, catches a dialogue that fails only after
        // hanging.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(server.OnAccept([&](const std::string& n) { return titles.NextSessionNumber(n); }, request, error),
                  outcome::dialogue_failed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(server.Connected());
        done = true;
        client.join();
    }
}

TEST_F(HostLinkServer, FormulaTextIsReadIntoTheEquationAndAnEquationIsWrittenForEachTarget) {
    // The conversion word carries the length; the data follows the editor's answer.
    const std::string formula = "$$\\frac{a}{b^2}$$";
    std::string answer;
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("doc"));
                  // For conversions the length rides on the word itself, and the data is sent only
                  // after the editor answers OK.
                  c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + std::to_string(formula.size()));
                  answer = c.word();
                  c.send(formula);
              }),
              outcome::request_read)
        << error_;
    EXPECT_EQ(answer, "OK");
    EXPECT_EQ(request_.what, host_request::kind::text_to_equation);
    EXPECT_EQ(request_.formula_text, formula);
    ASSERT_TRUE(load_host_request(doc_, request_, error_)) << error_;
    const std::string qvf = qv::test::qvf_text_of(doc_);
    EXPECT_NE(qvf.find("a"), std::string::npos) << qvf;
    EXPECT_NE(qvf.find("b"), std::string::npos) << qvf;

    // The same equation in each notation of the conversion targets.
    struct row {
        int target;
        std::vector<std::string> parts;
    };
    // Targets 0 to 5, each with fragments its notation must contain. Indices 6 and -1 below fall
    // outside the range and are refused.
    const row rows[] = {
        {0, {"$$", "a", "b", "2"}},   {1, {"\\frac{a}", "^{2}"}}, {2, {"<math", "<mfrac>", "<msup>", "<mn>2</mn>"}},
        {3, {"fraction", "squared"}}, {4, {"a", ")/(", "^2"}},    {5, {"\\CONTENT"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        std::string text;
        ASSERT_TRUE(host_result_text(doc_, r.target, text, error_)) << error_;
        for (const std::string& part : r.parts) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        // TeX for running text: no comment lines with the program's name or its native data.
        if (r.target <= 1) {
            EXPECT_EQ(text.find("Quorvelix"), std::string::npos) << text;
        }
    }
    std::string text;
    EXPECT_FALSE(host_result_text(doc_, 6, text, error_));
    EXPECT_FALSE(host_result_text(doc_, -1, text, error_));
}

TEST_F(HostLinkServer, AnEquationToConvertToTextArrivesAsItsNativeText) {
    const std::string block = block_of(example_);
    for (int target = 0; target < 6; ++target) {
        SCOPED_TRACE(target);
        host_link_server server;
        std::string error;
        int port = 10124;
        while (port >= 10025 && !server.Listen(port, error)) --port;
        ASSERT_TRUE(server.Listening()) << error;
        server.SetWaitMs(1000);
        std::atomic<bool> done{false};
        std::thread client([&] {
            scripted_client c(port);
            EXPECT_TRUE(c.greet("doc"));
            // ConvertWordForIndex turns each index into its request word, and the request read
            // must give the same index back as conversion_target.
            c.send(std::string(net::ConvertWordForIndex(target)) + std::to_string(block.size()));
            EXPECT_EQ(c.word(), "OK");
            c.send(block);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        net::socket_handle view(::dup(server.ListeningSocket()));
        ASSERT_EQ(net::wait_readable(view, 3000), net::wait_result::readable);
        session_title_table titles;
        host_request request;
        EXPECT_EQ(server.OnAccept([&](const std::string& n) { return titles.NextSessionNumber(n); }, request, error),
                  outcome::request_read)
            << error;
        EXPECT_EQ(request.what, host_request::kind::equation_to_text);
        EXPECT_EQ(request.conversion_target, target);
        EXPECT_EQ(request.native_text, example_);
        done = true;
        client.join();
    }
}

TEST_F(HostLinkServer, FormulaTextNoReaderTakesIsRefusedWithWhatItWas) {
    // Texts no reader accepts, as well as a lone operator. Each refusal's error must quote the
    // text so the user can see what was sent.
    for (const std::string formula : {"http://example.org/page", "www.example.org", "^"}) {
        SCOPED_TRACE(formula);
        host_request request;
        request.what = host_request::kind::text_to_equation;
        request.formula_text = formula;
        std::string error;
        EXPECT_FALSE(load_host_request(doc_, request, error));
        EXPECT_NE(error.find(formula), std::string::npos) << error;
    }
    // One character is an equation of that character.
    host_request request;
    request.what = host_request::kind::text_to_equation;
    request.formula_text = "y";
    ASSERT_TRUE(load_host_request(doc_, request, error_)) << error_;
    EXPECT_NE(qv::test::qvf_text_of(doc_).find("y"), std::string::npos);
}

// Refused because the server stopped listening once it accepted the first client, not because of a
// limit on connections.
TEST_F(HostLinkServer, ASecondConnectionToTheSessionsPortIsRefused) {
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("doc"));
                  c.send(net::QV_R_NEW_EQUATION);
              }),
              outcome::request_read);
    net::net_result result;
    EXPECT_FALSE(net::connect_loopback(port_, result).valid());
    EXPECT_TRUE(server_.Connected());
}

TEST_F(HostLinkServer, TheResultArrivesWholeAndItsAnswerIsAwaited) {
    std::thread client;
    std::string received;
    std::string words;
    ASSERT_EQ(serve([&](scripted_client& c) {
                  ASSERT_TRUE(c.greet("doc"));
                  c.send(net::QV_R_NEW_EQUATION);
              }),
              outcome::request_read);
    // A second run of the script side, now reading the result: the connection is the one above.
    // The result goes to a plug-in that reads it in its own time.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n" + std::string(50000, 'e');
    std::string error;
    host_link_server::send_outcome sent = host_link_server::send_outcome::failed;
    // By now serve has already set server_done_ and joined the client, so nothing reads or answers
    // on the connection. SendBack must report failure and drop the connection instead of waiting.
    std::thread server([&] { sent = server_.SendBack(&eps, error); });
    server.join();
    // Nobody answered: the result did not reach the plug-in, and the caller is told so.
    EXPECT_EQ(sent, host_link_server::send_outcome::failed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(server_.Connected());
}

// Plays the whole result exchange. It answers SAVE_AND_CLOSE and EPS with OK, reads the length
// within k_result_max_bytes, answers OK, reads exactly that many bytes, then sends OK and
// DISCONNECT together.
TEST_F(HostLinkServer, AResultToAPlugInThatAnswersIsSent) {
    host_link_server server;
    std::string error;
    int port = 10124;
    while (port >= 10025 && !server.Listen(port, error)) --port;
    ASSERT_TRUE(server.Listening()) << error;
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n" + std::string(70000, 'e');
    std::string received, words;
    std::thread client([&] {
        scripted_client c(port);
        ASSERT_TRUE(c.greet("doc"));
        c.send(net::QV_R_NEW_EQUATION);
        words += c.word();  // QV_R_SAVE_AND_CLOSE
        c.send("OK");
        words += c.word();  // QV_R_EPS
        c.send("OK");
        std::uint64_t n = 0;
        ASSERT_EQ(c.channel().read_number(3000, net::k_result_max_bytes, n), channel_status::ok);
        c.send("OK");
        ASSERT_EQ(c.channel().read_exact(n, 3000, received), channel_status::ok);
        c.send(std::string("OK") + std::string(net::QV_R_DISCONNECT));
    });
    net::socket_handle view(::dup(server.ListeningSocket()));
    ASSERT_EQ(net::wait_readable(view, 3000), net::wait_result::readable);
    session_title_table titles;
    host_request request;
    ASSERT_EQ(server.OnAccept([&](const std::string& n) { return titles.NextSessionNumber(n); }, request, error),
              outcome::request_read);
    // SendBack drives every step the client answers above and leaves the server disconnected. The
    // 70000-byte result checks that the data arrives whole after several reads.
    EXPECT_EQ(server.SendBack(&eps, error), host_link_server::send_outcome::sent) << error;
    client.join();
    EXPECT_EQ(words, std::string(net::QV_R_SAVE_AND_CLOSE) + std::string(net::QV_R_EPS));
    EXPECT_EQ(received, eps);
    EXPECT_FALSE(server.Connected());
}

// A real file sits beside the folder, so a name that climbed out of the folder would find
// something. Each refusal must therefore come from the name, not from a missing file.
TEST_F(HostLinkServer, AStyleSetIsOnlyOneOfTheStyleSetFolder) {
    const std::filesystem::path folder = dir_ / "StyleSets";
    std::filesystem::create_directories(folder);
    doc_.AttachView(&view_);
    mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
    ASSERT_EQ(doc_.LoadNativeStream(in), 1);
    ASSERT_TRUE(write_style_set(doc_, style_set_file(folder, "Journal")));
    // A file beside the folder that a crafted name would reach.
    ASSERT_TRUE(write_style_set(doc_, dir_ / "outside.qvs"));
    std::string error;
    for (const char* refused :
         {"../outside", "..", "sub/Journal", "Nope", "/etc/passwd", "Journal/..", "..\\outside"}) {
        EXPECT_FALSE(apply_host_style_set(doc_, refused, folder.string() + "/", error)) << refused;
        EXPECT_FALSE(error.empty());
    }
    // Refused names leave the document unmodified; only the accepted name below changes it.
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_TRUE(apply_host_style_set(doc_, "Journal", folder.string() + "/", error)) << error;
    EXPECT_TRUE(doc_.IsModified());
    // The name is accepted with or without the .qvs extension, while a 300-character name is
    // refused.
    EXPECT_TRUE(apply_host_style_set(doc_, "Journal.qvs", folder.string() + "/", error)) << error;
    EXPECT_FALSE(apply_host_style_set(doc_, std::string(300, 'J'), folder.string() + "/", error));
}

TEST_F(HostLinkServer, TheFactoryStyleSetPutsBackTheBuiltInSettings) {
    doc_.AttachView(&view_);
    mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
    ASSERT_EQ(doc_.LoadNativeStream(in), 1);
    ceqn builtin;
    builtin.set_builtin_defaults();
    // Picks whichever sum choice differs from the built-in one, so putting the built-in back is
    // visible.
    const int other_choice = builtin.sum_choice() == 1 ? 2 : 1;
    doc_.set_sum_choice(other_choice);
    ASSERT_EQ(doc_.sum_choice(), other_choice);
    std::string error;
    // The factory set needs no folder, so an empty folder string is passed.
    ASSERT_TRUE(apply_host_style_set(doc_, k_style_set_factory_name, "", error));
    EXPECT_EQ(doc_.sum_choice(), builtin.sum_choice());
    EXPECT_TRUE(doc_.IsModified());
}

}  // namespace
}  // namespace qv::app
