// The update check: asks an update server which version of the product is current and says whether
// a newer version or build exists. The request goes out over HTTPS through libcurl with a time-out
// and a cap on the reply, and is meant to run off the GUI thread (http_get_document blocks); the
// answer is read on the caller's thread. The server's address is a setting with no default: until
// a user names one the check does nothing but say so.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

namespace qv::app {

// The program's own identity, compared with the server's record and shown beside it.
inline constexpr std::string_view k_update_product_name = "Quorvelix Pro for InDesign";
inline constexpr std::string_view k_update_platform = "win";
inline constexpr int k_own_version = 774;  // hundredths: 7.74
inline constexpr int k_own_build = 27;
inline constexpr const char* k_own_version_text = "v7.7.4.27";
inline constexpr const char* k_own_release_date = "Feb. 16, 2015";
inline constexpr std::string_view k_update_document_path = "/verschk/versionwin.xml";

// Section "QVSetting": the server's address, "https://host" or "https://host:port" (empty: no check).
inline constexpr std::string_view k_update_server_key = "UpdateServer";

inline constexpr const char* k_update_no_connection_message =
    "Please check your internet connection. Or the server is not responding.";
inline constexpr const char* k_update_no_record_message =
    "Failed to retrieve the latest version info. Please try again later.";
inline constexpr const char* k_update_no_server_message =
    "No update server is set, so the check for updates is off.\n\nTo turn it on, give the server's address "
    "(https://...) as \"UpdateServer\" in the section \"QVSetting\" of the settings.";

// The five values of the server's record, each -1 until found.
struct version_info {
    int version = -1;  // hundredths
    int build = -1;
    int year = -1;
    int month = -1;
    int day = -1;
    bool complete() const { return version != -1 && build != -1 && year != -1 && month != -1 && day != -1; }
};

enum class fetch_result {
    no_answer = 0,  // no connection, no answer in time, or a refused address
    no_record = 1,  // an answer without a usable record
    record = 2,
};

struct update_request {
    std::string server;  // as the setting holds it
    long connect_timeout_ms = 10'000;
    long timeout_ms = 20'000;  // the whole exchange
    std::size_t max_reply_bytes = 64 * 1024;
    // Set from another thread, ends the transfer at its next progress report (the program closing).
    const std::atomic<bool>* cancel = nullptr;
};

struct http_reply {
    bool answered = false;  // a complete HTTP answer arrived within the bounds
    long status = 0;
    std::string body;
    std::string error;  // why there is no answer, or why it was refused
};

// The server setting as a URL for `path`; nullopt (with the reason in `error`) unless it is an https
// address, or an http one on the loopback interface (a test server), without user name or query.
std::optional<std::string> update_url(std::string_view server, std::string_view path, std::string& error);

// One GET of `path` over HTTP/1.1 (Host header, no redirects, certificate checked): blocks until the
// answer, a failure or the time-out. A reply longer than the cap is cut off and not answered.
http_reply http_get_document(const update_request& request, std::string_view path);

// Finds the record: the first "product" child of the document element whose "os" is `platform` and
// whose "name" is `product`, read from the first "<?xml" of the answer on. True when all five values
// were found.
bool parse_version_xml(std::string_view answer, std::string_view platform, std::string_view product,
                       version_info& info);

// What a reply gives: no answer, an answer without a usable record, or the record in `info`.
fetch_result read_reply(const http_reply& reply, version_info& info);
fetch_result fetch_version_info(const update_request& request, version_info& info);

bool is_newer_version(const version_info& info);
// The text to show for a result; nullopt for a silent check that found nothing new.
std::optional<std::string> update_message(fetch_result result, const version_info& info, bool silent);
// The message box's caption.
std::string update_caption();
// The server setting (empty when none is set).
std::string update_server_setting(qv::platform::profile_store& store);

}  // namespace qv::app
