/*
 * Checks a configured server for a newer release. update_url checks the server setting and builds
 * the request address. http_get_document makes one bounded libcurl GET on the calling thread.
 * read_reply turns the status and body into a fetch_result, with parse_version_xml filling
 * version_info from the matching product record. is_newer_version compares that record with the
 * program's own version and build, and update_message chooses the text to show.
 */
#include "app/shell/update_check.h"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "convert/xml/ml_xml.h"

namespace qv::app {

namespace {

// The application name, then " : Check for Update".
constexpr const char* k_update_caption = "Quorvelix Pro : Check for Update";

void init_curl_once() {
    static std::once_flag once;
    // curl_global_init must run before any other libcurl use and must not run on two threads at
    // once; call_once covers both.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct curl_url_deleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct curl_easy_deleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct curl_string_deleter {
    void operator()(char* text) const { curl_free(text); }
};

std::string url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // A part the address lacks makes curl_url_get fail, so an absent user name or query reads as
    // empty.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    const std::unique_ptr<char, curl_string_deleter> owned(text);
    return owned.get();
}

bool is_loopback_host(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

struct reply_sink {
    std::string* body;
    std::size_t cap;
    bool overflowed = false;
};

std::size_t collect_reply(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<reply_sink*>(user);
    const std::size_t bytes = size * count;
    // With a cap of 65536 bytes and 65000 already held, a 1000-byte chunk overflows and the whole
    // chunk is refused.
    if (sink->body->size() + bytes > sink->cap) {
        sink->overflowed = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

int transfer_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    // A nonzero return makes libcurl abort the transfer; without a cancel flag the transfer always
    // goes on.
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

// Leading decimal digits, as a C integer conversion reads them (0 when there are none).
int leading_int(std::string_view text) {
    // strtol needs a terminated string, which a string_view slice does not give; text after the
    // digits is ignored, so "12ab" reads as 12.
    const std::string copy(text);
    return static_cast<int>(std::strtol(copy.c_str(), nullptr, 10));
}

std::string first_text_of(const CMlXMLElement& element, std::string_view name) {
    const CMlXMLNodeList children = element.GetChildNodes();
    for (std::size_t i = 0; i < children.GetLength(); ++i) {
        const CMlXMLNode child = children.Item(i);
        // Only the first element of that name counts; if its first child is not text, the value is
        // empty even when a later sibling would have one.
        if (child.GetNodeType() != CMlXMLNode::kElement || child.GetNodeName() != name) continue;
        const CMlXMLNode text = child.GetFirstChild();
        if (text.IsNull() || text.GetNodeType() != CMlXMLNode::kText) return {};
        return text.GetNodeValue();
    }
    return {};
}

bool read_version_record(const CMlXMLElement& record, version_info& info) {
    const std::string version = first_text_of(record, "version");
    const std::string build = first_text_of(record, "build");
    const std::string date = first_text_of(record, "releasedate");
    // An empty text leaves the field as the caller had it; a text with no leading digits reads as
    // 0, which still counts as found.
    if (!version.empty()) info.version = leading_int(version);
    if (!build.empty()) info.build = leading_int(build);
    // mmddyyyy: a shorter text leaves the date unread.
    if (date.size() >= 8) {
        // For "12345678" this gives month 12, day 34 and year 5678; the values are not
        // range-checked.
        info.month = leading_int(date.substr(0, 2));
        info.day = leading_int(date.substr(2, 2));
        info.year = leading_int(date.substr(4, 4));
    }
    return info.complete();
}

}  // namespace

std::optional<std::string> update_url(std::string_view server, std::string_view path, std::string& error) {
    init_curl_once();
    if (server.empty()) {
        error = "no update server is set";
        return std::nullopt;
    }
    const std::unique_ptr<CURLU, curl_url_deleter> url(curl_url());
    if (url == nullptr) {
        error = "out of memory";
        return std::nullopt;
    }
    const std::string text(server);
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        error = "the update server \"" + text + "\" is not an address";
        return std::nullopt;
    }
    const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
    const std::string host = url_part(url.get(), CURLUPART_HOST);
    if (!url_part(url.get(), CURLUPART_USER).empty() || !url_part(url.get(), CURLUPART_QUERY).empty()) {
        error = "the update server's address may hold no user name and no query";
        return std::nullopt;
    }
    // Plain HTTP only reaches this machine's own test server; anything else must be authenticated.
    if (scheme != "https" && !(scheme == "http" && is_loopback_host(host))) {
        error = "the update server must be an https:// address";
        return std::nullopt;
    }
    const std::string full_path(path);
    // Setting the path replaces any path the server setting had, while the scheme, host and port
    // are kept.
    if (curl_url_set(url.get(), CURLUPART_PATH, full_path.c_str(), 0) != CURLUE_OK) {
        error = "the document's path is not valid";
        return std::nullopt;
    }
    return url_part(url.get(), CURLUPART_URL);
}

http_reply http_get_document(const update_request& request, std::string_view path) {
    http_reply reply;
    const std::optional<std::string> url = update_url(request.server, path, reply.error);
    if (!url) return reply;
    const std::unique_ptr<CURL, curl_easy_deleter> curl(curl_easy_init());
    if (curl == nullptr) {
        reply.error = "the transfer library cannot start";
        return reply;
    }
    reply_sink sink{&reply.body, request.max_reply_bytes};
    std::array<char, CURL_ERROR_SIZE> message{};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url->c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // With no redirects followed, a 3xx answer arrives as it is, and read_reply treats it as no
    // record.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // NOSIGNAL stops libcurl from using signals for its time-outs, as a thread other than the main
    // one needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    // This refuses a reply whose announced size exceeds the cap before reading it; collect_reply
    // enforces the cap on replies that announce no size.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_reply_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect_reply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message.data());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transfer_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quorvelix Pro update check");
    const CURLcode code = curl_easy_perform(c);
    // Overflow is checked first: a refused chunk also makes the transfer fail with a write error,
    // which would otherwise be reported as libcurl's own text.
    if (sink.overflowed || code == CURLE_FILESIZE_EXCEEDED) {
        reply.body.clear();
        reply.error = "the answer is longer than " + std::to_string(request.max_reply_bytes) + " bytes";
        return reply;
    }
    if (code != CURLE_OK) {
        reply.body.clear();
        // The error buffer holds libcurl's detailed text when it wrote one; otherwise the code's
        // general text is used.
        reply.error = message[0] != '\0' ? message.data() : curl_easy_strerror(code);
        return reply;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.answered = true;
    return reply;
}

bool parse_version_xml(std::string_view answer, std::string_view platform, std::string_view product,
                       version_info& info) {
    // Anything before the first "<?xml" is skipped; an answer without one gives no record.
    const std::size_t start = answer.find("<?xml");
    if (start == std::string_view::npos) return false;
    CMlXMLTree tree;
    if (!tree.CreateByXML(std::string(answer.substr(start)))) return false;
    const CMlXMLElement root = tree.GetRootElement();
    if (root.IsNull()) return false;
    const CMlXMLNodeList children = root.GetChildNodes();
    for (std::size_t i = 0; i < children.GetLength(); ++i) {
        const CMlXMLNode child = children.Item(i);
        if (child.GetNodeType() != CMlXMLNode::kElement || child.GetNodeName() != "product") continue;
        const CMlXMLElement record(child);
        if (record.GetAttribute("os") != platform || record.GetAttribute("name") != product) continue;
        // The first record that matches os and name decides: if it is incomplete the result is
        // false, and later matching records are not looked at.
        return read_version_record(record, info);
    }
    return false;
}

fetch_result read_reply(const http_reply& reply, version_info& info) {
    if (!reply.answered) return fetch_result::no_answer;
    if (reply.status != 200) return fetch_result::no_record;
    return parse_version_xml(reply.body, k_update_platform, k_update_product_name, info) ? fetch_result::record
                                                                                         : fetch_result::no_record;
}

fetch_result fetch_version_info(const update_request& request, version_info& info) {
    return read_reply(http_get_document(request, k_update_document_path), info);
}

bool is_newer_version(const version_info& info) {
    // The version is compared first and the build only on a tie: version 775 build 1 is newer than
    // 774 build 27, and so is 774 build 28, but 773 build 99 is not.
    return info.version > k_own_version || (info.version == k_own_version && info.build > k_own_build);
}

std::optional<std::string> update_message(fetch_result result, const version_info& info, bool silent) {
    if (result == fetch_result::no_answer) return std::string(k_update_no_connection_message);
    if (result == fetch_result::no_record) return std::string(k_update_no_record_message);
    char text[1024];
    if (is_newer_version(info)) {
        // The version is kept in hundredths, so 775 prints as v7.75; a longer text is cut at 1023
        // bytes.
        std::snprintf(text, sizeof text, "%sv%.2f%s%02d/%02d/%04d%s\n\n   (%s %s, %s %s)\n\n%s\n",
                      "The latest version ", info.version / 100.0, ", released on ", info.month, info.day, info.year,
                      " is available.", "You are currently using", k_own_version_text, "released on",
                      k_own_release_date,
                      "Free Update available.\nPlease visit Download page and get this Free update.");
        return std::string(text);
    }
    if (silent) return std::nullopt;
    std::snprintf(text, sizeof text, "%s\n\n   (%s %s, %s %s)\n", "You are up to date.", "You are currently using",
                  k_own_version_text, "released on", k_own_release_date);
    return std::string(text);
}

std::string update_caption() { return k_update_caption; }

std::string update_server_setting(qv::platform::profile_store& store) {
    return store.get_string(qv::platform::k_section_settings, k_update_server_key, "");
}

}  // namespace qv::app
