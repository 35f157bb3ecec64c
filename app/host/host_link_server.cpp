#include "app/host/host_link_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "app/clipboard/clipboard.h"
#include "app/clipboard/paste_source.h"
#include "app/commands/command_map.h"
#include "app/commands/speech_commands.h"
#include "app/commands/style_sets.h"
#include "app/document/export_request.h"
#include "app/document/quorvelix_doc.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"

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
    m_port_taken = !m_listener.valid() && result.error == EADDRINUSE;
    if (!m_listener.valid()) {
        error = result.message;
        return false;
    }
    return true;
}

bool host_link_server::Connected() const {
    std::lock_guard lock(m_abort_mutex);
    return m_channel.has_value() && m_channel->connected();
}

void host_link_server::EndConnection() {
    std::lock_guard lock(m_abort_mutex);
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
    return DecodeBlock(block, native_text, error);
}

bool host_link_server::DecodeBlock(const std::string& block, std::string& native_text, std::string& error) {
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

bool host_link_server::ReadConversionData(std::uint64_t min, std::uint64_t max, std::string& data, std::string& error) {
    net::message_channel& channel = *m_channel;
    // The length stands right behind the word, in the same message.
    std::uint64_t length = 0;
    channel_status status = channel.read_number(m_wait_ms, max, length);
    if (status != channel_status::ok) return Fail(status, "reading the length of the conversion data", error);
    if (length < min) return Fail(channel_status::malformed, "reading the length of the conversion data", error);
    if (!channel.send(net::k_word_ok)) return Fail(channel_status::failed, "answering the request", error);
    status = channel.read_exact(static_cast<std::size_t>(length), m_wait_ms, data);
    if (status != channel_status::ok) return Fail(status, "reading the conversion data", error);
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
    {
        std::lock_guard lock(m_abort_mutex);
        m_channel.emplace(std::move(connection));
        if (m_aborted) m_channel->shutdown();
        m_in_use = true;
    }
    const accept_outcome outcome = RunDialogue(number_for, request, error);
    std::lock_guard lock(m_abort_mutex);
    m_in_use = false;
    return outcome;
}

void host_link_server::Abort() {
    std::lock_guard lock(m_abort_mutex);
    m_aborted = true;
    // The connection stays open until the dialogue or the send ends it: its wait ends and its
    // next read or send finds the connection closed.
    if (m_in_use && m_channel) m_channel->shutdown();
}

host_link_server::accept_outcome host_link_server::RunDialogue(const std::function<int(const std::string&)>& number_for,
                                                               host_request& request, std::string& error) {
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

    std::size_t swatches_read = 0;
    std::unordered_set<std::string> swatch_names;
    for (;;) {
        status = channel.read_word(m_wait_ms, word);
        if (status != channel_status::ok)
            return Fail(status, "reading the request", error), accept_outcome::dialogue_failed;
        if (word == net::QV_I_SWATCH) {
            if (swatches_read == net::k_swatch_max_count) {
                error = "more than " + std::to_string(net::k_swatch_max_count) + " swatches";
                EndConnection();
                return accept_outcome::dialogue_failed;
            }
            ++swatches_read;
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
            // The first swatch of a name is the one kept.
            if (swatch_names.insert(swatch.name).second) request.swatches.push_back(swatch);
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
    if (word == net::QV_R_CONVERT_TEXT_TO_EPS) {
        request.what = host_request::kind::text_to_equation;
        if (!ReadConversionData(1, net::k_formula_text_max_bytes, request.formula_text, error))
            return accept_outcome::dialogue_failed;
        return accept_outcome::request_read;
    }
    for (int target = 0; !net::ConvertWordForIndex(target).empty(); ++target) {
        if (word != net::ConvertWordForIndex(target)) continue;
        request.what = host_request::kind::equation_to_text;
        request.conversion_target = target;
        std::string block;
        if (!ReadConversionData(net::k_block_min_bytes, net::k_block_max_bytes, block, error) ||
            !DecodeBlock(block, request.native_text, error))
            return accept_outcome::dialogue_failed;
        return accept_outcome::request_read;
    }
    // An image to convert is not read here: the plug-in meets the refusal.
    return Fail(channel_status::malformed, "reading the request", error), accept_outcome::dialogue_failed;
}

host_link_server::send_outcome host_link_server::SendBack(const std::string* eps, std::string& error) {
    error.clear();
    {
        std::lock_guard lock(m_abort_mutex);
        if (!m_channel || !m_channel->connected()) return send_outcome::no_connection;
        if (m_aborted) m_channel->shutdown();
        m_in_use = true;
    }
    const send_outcome outcome = SendResult(eps, error);
    std::lock_guard lock(m_abort_mutex);
    m_in_use = false;
    return outcome;
}

host_link_server::send_outcome host_link_server::SendResult(const std::string* eps, std::string& error) {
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

namespace {

// Formula text as Paste reads dropped text. What Paste would type in as characters is no
// conversion, apart from a lone letter or digit, which is an equation of that character.
bool load_formula_text(CQuorvelixDoc& doc, const std::string& formula, std::string& error) {
    memory_clipboard nothing_on_it;
    ceqn_paste_inputs inputs;
    inputs.drop_text = &formula;
    const ceqn_paste_source source = find_paste_source(nothing_on_it, inputs, impexp_options().GetOptions());
    switch (source.what) {
        case ceqn_paste_source::kind::insert: {
            mybufferinputstream in(source.text.c_str(), static_cast<std::uint32_t>(source.text.size()));
            if (doc.LoadNativeStream(in) == 1) return true;
            error = "the equation read from the formula cannot be loaded";
            return false;
        }
        case ceqn_paste_source::kind::type:
            if (source.text.size() == 1 && std::isalnum(static_cast<unsigned char>(source.text[0])) != 0) {
                doc.cmd_char(static_cast<unsigned char>(source.text[0]));
                return true;
            }
            break;
        case ceqn_paste_source::kind::refuse:
            break;
    }
    error = "no reader of the program takes the formula \"" + formula.substr(0, 64) +
            (formula.size() > 64 ? "...\"" : "\"");
    return false;
}

}  // namespace

std::optional<text_notation> conversion_target_notation(int target) {
    // The LaTeX goes into running text: the formula alone, without the comment lines that carry
    // the program's name and the native data.
    constexpr text_notation k_notations[] = {text_notation::plain_tex,   text_notation::bare_latex,
                                             text_notation::mathml,      text_notation::speech,
                                             text_notation::mathematica, text_notation::qvf};
    if (target < 0 || target >= static_cast<int>(std::size(k_notations))) return std::nullopt;
    return k_notations[target];
}

bool host_result_text(CQuorvelixDoc& doc, int target, std::string& text, std::string& error) {
    const std::optional<text_notation> notation = conversion_target_notation(target);
    if (!notation) {
        error = "there is no conversion target " + std::to_string(target);
        return false;
    }
    std::string qvf;
    if (!document_qvf_text(doc, qvf)) {
        error = "the equation cannot be written as QVF text";
        return false;
    }
    if (!notation_text(qvf, *notation, impexp_options().GetOptions(), text_target::clipboard, text) || text.empty()) {
        error = "the equation cannot be written in the notation asked for";
        return false;
    }
    return true;
}

bool load_host_request(CQuorvelixDoc& doc, const host_request& request, std::string& error) {
    if (request.what == host_request::kind::new_equation) return true;
    if (request.what == host_request::kind::text_to_equation) {
        return load_formula_text(doc, request.formula_text, error);
    }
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
