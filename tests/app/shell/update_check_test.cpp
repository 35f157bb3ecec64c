// The update check: the record read from the server's answer, what each result says, and the
// transfer against a test server on the loopback interface (newer, same, malformed, oversized and
// never-answering replies), with the bounds that keep a bad server from holding or flooding it.
#include "app/shell/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/loopback_http_server.h"

namespace {

using namespace qv::app;
using qv::testing::loopback_http_server;

std::string version_document(const std::string& products) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>" + products + "</versions>\n";
}

std::string product(const char* os, const char* name, const char* version, const char* build, const char* date) {
    return std::string("<product os=\"") + os + "\" name=\"" + name + "\"><version>" + version + "</version><build>" +
           build + "</build><releasedate>" + date + "</releasedate></product>";
}

constexpr const char* k_name = "Quorvelix Pro for InDesign";

TEST(UpdateCheckRecord, TheFirstProductOfThisPlatformAndNameIsRead) {
    struct record_case {
        const char* name;
        std::string answer;
        bool usable;
        version_info expected;
    };
    const record_case cases[] = {
        {"plain", version_document(product("win", k_name, "780", "3", "07152016")), true, {780, 3, 2016, 7, 15}},
        {"other platform first",
         version_document(product("mac", k_name, "990", "1", "01012020") +
                          product("win", k_name, "775", "2", "12312015")),
         true,
         {775, 2, 2015, 12, 31}},
        {"other product skipped",
         version_document(product("win", "Other", "990", "1", "01012020") +
                          product("win", k_name, "774", "28", "03012015")),
         true,
         {774, 28, 2015, 3, 1}},
        {"status line and headers before the document",
         "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n" + version_document(product("win", k_name, "774", "27", "02162015")),
         true,
         {774, 27, 2015, 2, 16}},
        {"digits then text",
         version_document(product("win", k_name, "781beta", "4 ", "02162015xx")),
         true,
         {781, 4, 2015, 2, 16}},
        {"seven-character date", version_document(product("win", k_name, "780", "3", "0715201")), false, {}},
        {"no build",
         version_document("<product os=\"win\" name=\"Quorvelix Pro for InDesign\"><version>780</version>"
                          "<releasedate>07152016</releasedate></product>"),
         false,
         {}},
        {"no xml declaration",
         "<versions>" + product("win", k_name, "780", "3", "07152016") + "</versions>",
         false,
         {}},
        {"malformed",
         version_document("<product os=\"win\" name=\"Quorvelix Pro for InDesign\"><version>780"),
         false,
         {}},
        {"no product of this platform", version_document(product("mac", k_name, "780", "3", "07152016")), false, {}},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.name);
        version_info info;
        ASSERT_EQ(parse_version_xml(c.answer, "win", k_name, info), c.usable);
        if (!c.usable) continue;
        EXPECT_EQ(info.version, c.expected.version);
        EXPECT_EQ(info.build, c.expected.build);
        EXPECT_EQ(info.year, c.expected.year);
        EXPECT_EQ(info.month, c.expected.month);
        EXPECT_EQ(info.day, c.expected.day);
    }
}

TEST(UpdateCheckMessage, NewerSameAndFailuresAreToldAsTheyShould) {
    struct message_case {
        const char* name;
        fetch_result result;
        version_info info;
        bool silent;
        std::optional<std::string> expected;
    };
    const std::string up_to_date =
        "You are up to date.\n\n   (You are currently using v7.7.4.27, released on Feb. 16, 2015)\n";
    const std::string newer_780 =
        "The latest version v7.80, released on 07/05/2016 is available.\n\n   (You are currently using v7.7.4.27, "
        "released on Feb. 16, 2015)\n\nFree Update available.\nPlease visit Download page and get this Free update.\n";
    const message_case cases[] = {
        {"same version and build", fetch_result::record, {774, 27, 2015, 2, 16}, false, up_to_date},
        {"same, silent", fetch_result::record, {774, 27, 2015, 2, 16}, true, std::nullopt},
        {"older version, higher build", fetch_result::record, {773, 99, 2015, 2, 16}, true, std::nullopt},
        {"newer version, even silent", fetch_result::record, {780, 1, 2016, 7, 5}, true, newer_780},
        {"no answer, even silent", fetch_result::no_answer, {}, true, std::string(k_update_no_connection_message)},
        {"no record, even silent", fetch_result::no_record, {}, true, std::string(k_update_no_record_message)},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(update_message(c.result, c.info, c.silent), c.expected);
    }
    EXPECT_TRUE(is_newer_version({774, 28, 2015, 1, 1}));
    EXPECT_FALSE(is_newer_version({774, 27, 2015, 1, 1}));
    EXPECT_EQ(update_caption(), "Quorvelix Pro : Check for Update");
}

TEST(UpdateCheckAddress, OnlyHttpsOrALoopbackTestServerIsAsked) {
    struct address_case {
        const char* server;
        const char* url;  // null: refused
    };
    const address_case cases[] = {
        {"https://updates.example.org", "https://updates.example.org/verschk/versionwin.xml"},
        {"https://updates.example.org:8443/ignored", "https://updates.example.org:8443/verschk/versionwin.xml"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/verschk/versionwin.xml"},
        {"http://updates.example.org", nullptr},
        {"ftp://updates.example.org", nullptr},
        {"https://user:secret@updates.example.org", nullptr},
        {"https://updates.example.org/?x=1", nullptr},
        {"", nullptr},
        {"not an address at all", nullptr},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.server);
        std::string error;
        const std::optional<std::string> url = update_url(c.server, k_update_document_path, error);
        if (c.url == nullptr) {
            EXPECT_FALSE(url.has_value());
            EXPECT_FALSE(error.empty());
        } else {
            EXPECT_EQ(url, std::optional<std::string>(c.url));
        }
    }
}

class UpdateCheckTransfer : public ::testing::Test {
protected:
    update_request request_for(const loopback_http_server& server) {
        update_request request;
        request.server = server.address();
        request.connect_timeout_ms = 2000;
        request.timeout_ms = 1500;
        request.max_reply_bytes = 4096;
        return request;
    }
};

TEST_F(UpdateCheckTransfer, RepliesOfEveryKindGiveTheirResult) {
    struct transfer_case {
        const char* name;
        std::string reply;
        fetch_result expected;
        int version;
    };
    const transfer_case cases[] = {
        {"newer", loopback_http_server::ok_reply(version_document(product("win", k_name, "780", "1", "07052016"))),
         fetch_result::record, 780},
        {"same", loopback_http_server::ok_reply(version_document(product("win", k_name, "774", "27", "02162015"))),
         fetch_result::record, 774},
        {"malformed", loopback_http_server::ok_reply("<?xml version=\"1.0\"?><versions><product"),
         fetch_result::no_record, -1},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         fetch_result::no_record, -1},
        {"no HTTP at all", "<?xml version=\"1.0\"?><versions/>", fetch_result::no_answer, -1},
    };
    for (const transfer_case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback_http_server server(loopback_http_server::mode::reply, c.reply);
        ASSERT_TRUE(server.ok());
        version_info info;
        EXPECT_EQ(fetch_version_info(request_for(server), info), c.expected);
        EXPECT_EQ(info.version, c.version);
        // One HTTP/1.1 request for the document, naming its host.
        const std::string request = server.last_request();
        EXPECT_EQ(request.rfind("GET /verschk/versionwin.xml HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos)
            << request;
    }
}

TEST_F(UpdateCheckTransfer, AnOversizedReplyIsCutOffAtTheCap) {
    // A declared length past the cap, and an endless body that declares none.
    loopback_http_server declared(loopback_http_server::mode::reply,
                                  loopback_http_server::ok_reply(std::string(10000, 'x')));
    version_info info;
    const http_reply reply = http_get_document(request_for(declared), k_update_document_path);
    EXPECT_FALSE(reply.answered);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_NE(reply.error.find("4096"), std::string::npos) << reply.error;

    loopback_http_server endless(loopback_http_server::mode::endless,
                                 "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n\r\n<?xml version=\"1.0\"?>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch_version_info(request_for(endless), info), fetch_result::no_answer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(info.version, -1);
}

TEST_F(UpdateCheckTransfer, AServerThatNeverAnswersIsLeftAfterTheTimeOut) {
    loopback_http_server server(loopback_http_server::mode::never_answer);
    version_info info;
    const auto start = std::chrono::steady_clock::now();
    const http_reply reply = http_get_document(request_for(server), k_update_document_path);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(reply.answered);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(read_reply(reply, info), fetch_result::no_answer);
}

TEST_F(UpdateCheckTransfer, AnHttpsAddressReallySpeaksTls) {
    // The test server speaks plain HTTP: an https address to it must fail in the handshake, not
    // fall back to plain text.
    loopback_http_server server(
        loopback_http_server::mode::reply,
        loopback_http_server::ok_reply(version_document(product("win", k_name, "780", "1", "07052016"))));
    update_request request = request_for(server);
    request.server = "https://127.0.0.1:" + std::to_string(server.port());
    version_info info;
    EXPECT_EQ(fetch_version_info(request, info), fetch_result::no_answer);
    EXPECT_EQ(info.version, -1);
}

TEST_F(UpdateCheckTransfer, NoServerSetMeansNoConnection) {
    update_request request;
    const http_reply reply = http_get_document(request, k_update_document_path);
    EXPECT_FALSE(reply.answered);
    EXPECT_EQ(reply.error, "no update server is set");
}

}  // namespace
