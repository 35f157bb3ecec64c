#include "app/host/host_link_server.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/commands/command_map.h"
#include "app/commands/style_sets.h"
#include "app/document/export_request.h"
#include "app/document/quorvelix_doc.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "export/native/native_block.h"

namespace qv::app {

namespace net = qv::platform::net;
using net::channel_status;

namespace {

// The seven doubles of a swatch are little-endian, as the host writes them.
double little_endian_double(const std::string& bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int colour_part(double value) {
    // Truncated toward zero; a value outside a colour's range (or not a number) is clamped.
    if (!(value > 0)) return 0;
    return value >= 255 ? 255 : static_cast<int>(value);
}

}  // namespace

int session_title_table::NextSessionNumber(const std::string& document_name) {
    for (entry& e : m_entries) {
        if (e.name == document_name) return ++e.counter;
    }
    m_entries.push_back({document_name, 1});
    return 1;
}

std::string session_title(const std::string& document_name, int number) {
    return k_session_title_prefix + document_name + "-" + std::to_string(number);
}

bool host_link_server::Listen(int port, std::string& error) {
    net::net_result result;
    m_listener = net::listen_loopback(port, result);
    if (!m_listener.valid()) {
        error = result.message;
        return false;
    }
    return true;
}

void host_link_server::EndConnection() {
    if (m_channel) m_channel->close();
    m_channel.reset();
}

bool host_link_server::Fail(channel_status status, const char* step, std::string& error) {
    error = std::string(step) + ": " + net::describe(status);
    EndConnection();
    return false;
}

bool host_link_server::ReadBlock(std::string& native_text, std::string& error) {
    net::message_channel& channel = *m_channel;
    if (!channel.send(net::k_word_ok)) return Fail(channel_status::failed, "answering the request", error);
    std::uint64_t length = 0;
    channel_status status = channel.read_number(m_wait_ms, net::k_block_max_bytes, length);
    if (status != channel_status::ok) return Fail(status, "reading the length of the equation", error);
    if (length < net::k_block_min_bytes)
        return Fail(channel_status::malformed, "reading the length of the equation", error);
    if (!channel.send(net::k_word_ok)) return Fail(channel_status::failed, "answering the length", error);
    std::string block;
    status = channel.read_exact(static_cast<std::size_t>(length), m_wait_ms, block);
    if (status != channel_status::ok) return Fail(status, "reading the equation", error);
    // The block text holds no NUL: what stands behind one is not part of it.
    const std::optional<std::string> text = native_text_from_characters(block);
    if (!text) {
        error = "the equation data does not unpack";
        EndConnection();
        return false;
    }
    native_text = *text;
    return true;
}

host_link_server::accept_outcome host_link_server::OnAccept(const std::function<int(const std::string&)>& number_for,
                                                            host_request& request, std::string& error) {
    error.clear();
    bool refused = false;
    net::socket_handle connection = net::accept_loopback(m_listener, refused);
    if (refused) return accept_outcome::peer_refused;
    if (!connection.valid()) return accept_outcome::nothing;
    if (m_served) return accept_outcome::nothing;
    m_served = true;
    // One connection per window: nobody else gets to talk to this session.
    m_listener.close();
    m_channel.emplace(std::move(connection));
    net::message_channel& channel = *m_channel;
    request = {};

    std::string word;
    channel_status status = channel.read_word(m_wait_ms, word);
    if (status != channel_status::ok) return Fail(status, "reading the query", error), accept_outcome::dialogue_failed;
    const std::string_view answer = net::answer_to_query(word);
    // The plug-in waits for the answer before it sends anything else: bytes behind the query are no
    // query of ours.
    if (answer.empty() || channel.pending() > 0)
        return Fail(channel_status::malformed, "reading the query", error), accept_outcome::dialogue_failed;
    if (!channel.send(answer))
        return Fail(channel_status::failed, "answering the query", error), accept_outcome::dialogue_failed;

    status = channel.read_word(m_wait_ms, word);
    if (status == channel_status::ok && word == net::QV_Q_SUPPORT_EQUATION_EDIT) {
        if (!channel.send(net::k_word_yes))
            return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
        status = channel.read_word(m_wait_ms, word);
    }
    if (status != channel_status::ok || word != net::QV_I_DOCNAME)
        return Fail(status == channel_status::ok ? channel_status::malformed : status, "reading the document name",
                    error),
               accept_outcome::dialogue_failed;
    if (!channel.send(net::k_word_ok))
        return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
    status = channel.read_text(m_wait_ms, net::k_document_name_max_bytes, request.document_name);
    if (status != channel_status::ok)
        return Fail(status, "reading the document name", error), accept_outcome::dialogue_failed;
    request.title = session_title(request.document_name, number_for(request.document_name));
    if (!channel.send(net::k_word_ok))
        return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;

    for (;;) {
        status = channel.read_word(m_wait_ms, word);
        if (status != channel_status::ok)
            return Fail(status, "reading the request", error), accept_outcome::dialogue_failed;
        if (word == net::QV_I_SWATCH) {
            host_swatch swatch;
            std::string bytes;
            if (!channel.send(net::k_word_ok))
                return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
            status = channel.read_text(m_wait_ms, net::k_document_name_max_bytes, swatch.name);
            if (status != channel_status::ok)
                return Fail(status, "reading a swatch", error), accept_outcome::dialogue_failed;
            if (!channel.send(net::k_word_ok))
                return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
            status = channel.read_exact(net::k_swatch_bytes, m_wait_ms, bytes);
            if (status != channel_status::ok)
                return Fail(status, "reading a swatch", error), accept_outcome::dialogue_failed;
            if (!channel.send(net::k_word_ok))
                return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
            swatch.red = colour_part(little_endian_double(bytes, 0));
            swatch.green = colour_part(little_endian_double(bytes, 8));
            swatch.blue = colour_part(little_endian_double(bytes, 16));
            const bool known = std::any_of(request.swatches.begin(), request.swatches.end(),
                                           [&](const host_swatch& s) { return s.name == swatch.name; });
            if (!known) request.swatches.push_back(swatch);
            continue;
        }
        break;
    }
    if (word == net::QV_R_USE_STYLESET || word == net::QV_R_FORCE_USE_STYLESET) {
        if (!channel.send(net::k_word_ok))
            return Fail(channel_status::failed, "answering", error), accept_outcome::dialogue_failed;
        // The name comes with the request word right behind it, without a wait between them.
        status = channel.read_until(net::QV_R_APPLY_STYLESET, m_wait_ms, net::k_style_set_name_max_bytes,
                                    request.style_set_name);
        if (status != channel_status::ok)
            return Fail(status, "reading the style-set name", error), accept_outcome::dialogue_failed;
        status = channel.read_word(m_wait_ms, word);
        if (status != channel_status::ok)
            return Fail(status, "reading the request", error), accept_outcome::dialogue_failed;
        if (word != net::QV_R_APPLY_STYLESET)
            return Fail(channel_status::malformed, "reading the request", error), accept_outcome::dialogue_failed;
    }
    if (word == net::QV_R_NEW_EQUATION) {
        request.what = host_request::kind::new_equation;
        return accept_outcome::request_read;
    }
    if (word == net::QV_R_EDIT_EQUATION || word == net::QV_R_APPLY_STYLESET) {
        request.what = word == net::QV_R_EDIT_EQUATION ? host_request::kind::edit : host_request::kind::apply_style_set;
        if (!ReadBlock(request.native_text, error)) return accept_outcome::dialogue_failed;
        return accept_outcome::request_read;
    }
    return Fail(channel_status::malformed, "reading the request", error), accept_outcome::dialogue_failed;
}

host_link_server::send_outcome host_link_server::SendBack(const std::string* eps, std::string& error) {
    error.clear();
    if (!Connected()) return send_outcome::no_connection;
    net::message_channel& channel = *m_channel;
    std::string word;
    auto failed = [&](channel_status status, const char* step) {
        error = std::string(step) + ": " + net::describe(status);
        EndConnection();
        return send_outcome::failed;
    };
    auto expect_ok = [&](const char* step) {
        const channel_status status = channel.read_word(m_wait_ms, word);
        if (status != channel_status::ok) return failed(status, step), false;
        if (word != net::k_word_ok) return failed(channel_status::malformed, step), false;
        return true;
    };
    if (eps == nullptr) {
        if (!channel.send(net::QV_R_CLOSE)) return failed(channel_status::failed, "closing the session");
    } else {
        if (!channel.send(net::QV_R_SAVE_AND_CLOSE)) return failed(channel_status::failed, "sending the equation");
        if (!expect_ok("sending the equation")) return send_outcome::failed;
        if (!channel.send(net::QV_R_EPS)) return failed(channel_status::failed, "sending the equation");
        if (!expect_ok("sending the equation")) return send_outcome::failed;
        if (!channel.send_number(eps->size())) return failed(channel_status::failed, "sending the equation");
        if (!expect_ok("sending the equation")) return send_outcome::failed;
        if (!channel.send(*eps)) return failed(channel_status::failed, "sending the equation");
        // Only the plug-in's answer says that all of it arrived.
        if (!expect_ok("sending the equation")) return send_outcome::failed;
    }
    // The plug-in's last word; a plug-in that does not say it has still got the result.
    channel.read_word(m_wait_ms, word);
    EndConnection();
    return send_outcome::sent;
}

bool host_result_eps(CQuorvelixDoc& doc, qv::platform::profile_store& settings, std::string& eps, std::string& error) {
    const export_request request = export_request_for(export_format::eps, settings);
    const export_result result = export_equation(doc, request, eps);
    if (!result.ok()) {
        error = "the equation could not be written as EPS" + (result.detail.empty() ? "" : ": " + result.detail);
        return false;
    }
    return true;
}

bool apply_host_style_set(CQuorvelixDoc& doc, const std::string& name, const std::string& style_set_folder,
                          std::string& error) {
    if (name.empty()) return true;
    if (name == k_style_set_factory_name) {
        doc.set_builtin_defaults();
        doc.modified = 1;
        doc.SetModifiedFlag(true);
        view_refresh(doc);
        return true;
    }
    const std::filesystem::path folder(style_set_folder);
    if (name == k_style_set_default_name) {
        if (!apply_style_set_file(doc, folder / ceqn_default_settings_file)) {
            error = "the default style set cannot be read from " + (folder / ceqn_default_settings_file).string();
            return false;
        }
        return true;
    }
    // Only a style set of the folder: a name never reaches another file.
    std::string stem = name;
    if (stem.size() > std::strlen(k_style_set_extension) && stem.ends_with(k_style_set_extension))
        stem.resize(stem.size() - std::strlen(k_style_set_extension));
    const std::vector<std::string> names = list_style_sets(folder);
    const bool listed = std::find(names.begin(), names.end(), stem) != names.end();
    if (name.size() > qv::platform::net::k_style_set_name_max_bytes || stem.find('/') != std::string::npos ||
        stem.find('\\') != std::string::npos || stem.find("..") != std::string::npos || !listed) {
        error = "there is no style set \"" + name.substr(0, 64) + "\" in " + folder.string();
        return false;
    }
    if (!apply_style_set_file(doc, style_set_file(folder, stem))) {
        error = "the style set \"" + stem + "\" cannot be read";
        return false;
    }
    return true;
}

bool load_host_request(CQuorvelixDoc& doc, const host_request& request, std::string& error) {
    if (request.what == host_request::kind::new_equation) return true;
    const std::string& text = request.native_text;
    mybufferinputstream in(text.data() != nullptr ? text.data() : "", static_cast<std::uint32_t>(text.size()));
    if (doc.LoadNativeStream(in) != 1) {
        error = "the equation the plug-in sent cannot be read";
        return false;
    }
    return true;
}

void type_at_end(CQuorvelixDoc& doc, const std::string& text) {
    if (text.empty()) return;
    doc.cmd_end();
    for (unsigned char c : text) doc.cmd_char(c);
    doc.modified = 1;
    doc.SetModifiedFlag(true);
    view_refresh(doc);
}

}  // namespace qv::app
