// The host link: the dialogue between the page-layout plug-in (the client) and the editor in host
// mode (the server) over one loopback TCP connection per session. Both sides use this unit: the
// words, the edition answers, the bounds on every length, the waits, the session modes, and the
// channel that reads one message whole.
//
// On the wire a message is the bytes of one send: ASCII without a terminator, a length prefix or a
// delimiter. TCP may split one send or join two, so the channel reads a message by what the dialogue
// expects at that point: a word until it is a whole word of the vocabulary, a number as its decimal
// digits, a payload by its announced length, the style-set name up to the word sent right after it,
// and the document name as what arrives before the sender stops to wait for the answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/net.h"

namespace qv::platform::net {

// --- Words (C: plug-in to editor, S: editor to plug-in) ---
inline constexpr std::string_view k_word_ok = "OK";
inline constexpr std::string_view k_word_yes = "YES";
inline constexpr std::string_view QV_Q_Fr_CC14 = "QV_Q_Fr_CC14";
inline constexpr std::string_view QV_Q_From_CC = "QV_Q_From_CC";
inline constexpr std::string_view QV_Q_From_CS6 = "QV_Q_From_CS6";
inline constexpr std::string_view QV_Q_FROM_CS5 = "QV_Q_FROM_CS5";
inline constexpr std::string_view QV_Q_FROM_CS55 = "QV_Q_FROM_CS55";
inline constexpr std::string_view QV_Q_APPVERSION = "QV_Q_APPVERSION";
inline constexpr std::string_view QV_Q_SUPPORT_EQUATION_EDIT = "QV_Q_SUPPORT_EQUATION_EDIT";
inline constexpr std::string_view QV_I_DOCNAME = "QV_I_DOCNAME";
inline constexpr std::string_view QV_I_SWATCH = "QV_I_SWATCH";
inline constexpr std::string_view QV_R_NEW_EQUATION = "QV_R_NEW_EQUATION";
inline constexpr std::string_view QV_R_EDIT_EQUATION = "QV_R_EDIT_EQUATION";
inline constexpr std::string_view QV_R_USE_STYLESET = "QV_R_USE_STYLESET";
inline constexpr std::string_view QV_R_FORCE_USE_STYLESET = "QV_R_FORCE_USE_STYLESET";
inline constexpr std::string_view QV_R_APPLY_STYLESET = "QV_R_APPLY_STYLESET";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_TEX = "QV_R_CONVERT_EPS_TO_TEX";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_LATEX = "QV_R_CONVERT_EPS_TO_LATEX";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_MATHML = "QV_R_CONVERT_EPS_TO_MATHML";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_SPEECH = "QV_R_CONVERT_EPS_TO_SPEECH";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_WALPHA = "QV_R_CONVERT_EPS_TO_WALPHA";
inline constexpr std::string_view QV_R_CONVERT_EPS_TO_QVfWEB = "QV_R_CONVERT_EPS_TO_QVfWEB";
// A conversion word carries the data's length behind it in the same message; the editor answers
// "OK", reads the data and returns the result at once in a result's words (QV_R_SAVE_AND_CLOSE,
// QV_R_EPS, the length, the bytes): EPS for an equation, the text itself for a conversion to text.
// What it cannot convert it closes with QV_R_CLOSE.
inline constexpr std::string_view QV_R_CONVERT_TEXT_TO_EPS = "QV_R_CONVERT_TEXT_TO_EPS";
inline constexpr std::string_view QV_R_CONVERT_IMAGE_TO_EPS = "QV_R_CONVERT_IMAGE_TO_EPS";
inline constexpr std::string_view QV_R_SAVE_AND_CLOSE = "QV_R_SAVE_AND_CLOSE";
inline constexpr std::string_view QV_R_SAVE = "QV_R_SAVE";
inline constexpr std::string_view QV_R_CLOSE = "QV_R_CLOSE";
inline constexpr std::string_view QV_R_EPS = "QV_R_EPS";
inline constexpr std::string_view QV_I_RGB = "QV_I_RGB";
inline constexpr std::string_view QV_R_DISCONNECT = "QV_R_DISCONNECT";

// The answer of the version query of the oldest plug-in builds.
inline constexpr std::string_view k_app_version_answer = "4.1";

// Each build's query word and the edition word the editor answers it with.
struct edition_entry {
    std::string_view query;
    std::string_view edition;
};
inline constexpr std::array<edition_entry, 5> k_editions = {{
    {QV_Q_Fr_CC14, "QVCC14ED"},
    {QV_Q_From_CC, "QVCCEDITOR"},
    {QV_Q_From_CS6, "QVCS6EDT"},
    {QV_Q_FROM_CS5, "QVCS5E"},
    {QV_Q_FROM_CS55, "QVCS55E"},
}};
// The editor's answer to a query word: the edition word, "4.1" for the version query, empty for
// anything else.
std::string_view answer_to_query(std::string_view query);

// The conversion word of a conversion target (0 to 5); empty for any other index.
std::string_view ConvertWordForIndex(int index);

// Every word either side sends; a message is read until it is one of these (or cannot become one).
std::span<const std::string_view> vocabulary();

// --- Session modes of the plug-in ---
enum class session_mode : int {
    new_placed = 1,    // new equation with the place gun
    new_inline = 2,    // new equation at a text insertion point
    new_in_frame = 3,  // new equation in a frame drawn with the tool
    edit = 4,          // edit a placed equation
    apply_style = 5,   // apply a style set to a placed equation
    to_text = 6,       // equation to text
    text_to_eqn = 7,   // formula text to equation
    image_to_eqn = 8,  // placed image to equation
};
inline constexpr int k_session_mode_first = 1;
inline constexpr int k_session_mode_last = 8;

// --- Bounds ---
// A packed native block (edit and apply data).
inline constexpr std::uint64_t k_block_min_bytes = 11;
inline constexpr std::uint64_t k_block_max_bytes = 131072;
// The layout document's name, and the style-set name.
inline constexpr std::size_t k_document_name_max_bytes = 255;
inline constexpr std::size_t k_style_set_name_max_bytes = 255;
// The EPS text of a result. An equation's EPS carries the faces it uses, which takes it well past
// the native block's bound; anything this large is not an equation.
inline constexpr std::uint64_t k_result_max_bytes = 8u << 20;
// The image of an image-to-equation conversion: fewer than this many bytes.
inline constexpr std::uint64_t k_image_max_bytes = 256001;
// The formula text of a text-to-equation conversion: a formula typed in a story, never a book.
inline constexpr std::uint64_t k_formula_text_max_bytes = 131072;
// A decimal length: at most this many digits.
inline constexpr std::size_t k_number_max_digits = 10;
// The swatches one dialogue may bring before its request: a colour list, not a flood. A peer that
// sends more is refused.
inline constexpr std::size_t k_swatch_max_count = 1024;
// A swatch's seven doubles; the colour exchange's three and four.
inline constexpr std::size_t k_swatch_bytes = 56;
inline constexpr std::size_t k_rgb_request_bytes = 24;
inline constexpr std::size_t k_rgb_answer_bytes = 32;

// --- The editor's start ---
// The exit status of an editor start whose session port someone else took after the plug-in found it
// free (sysexits' EX_TEMPFAIL: the same start on another port may well succeed). The plug-in then
// starts the editor again on another port.
inline constexpr int k_editor_status_port_taken = 75;

// --- Waits ---
// The editor gives up on any message after this long.
inline constexpr int k_editor_wait_ms = 5000;
// The plug-in's wait for the handshake answer, and for every answer inside the dialogue.
inline constexpr int k_plugin_wait_ms = 10000;
// A message without a length or a word (a number, the document name) is whole when no further
// byte follows within this long; senders put each message in one send, so the rest of a split one
// is already on its way.
inline constexpr int k_message_settle_ms = 2;

// --- Reading and writing messages ---
enum class channel_status {
    ok,
    timed_out,  // nothing (or not all) arrived in time
    closed,     // the peer closed the connection
    failed,     // the connection failed
    too_long,   // longer than the dialogue allows here
    malformed,  // not what the dialogue expects here (no digits where a number is due)
};
// "the connection was closed by the other side" and the like, for messages and alerts.
std::string describe(channel_status status);

class message_channel {
public:
    // Called between slices of a wait (the plug-in gives control back to its host there); the
    // argument is the slice in milliseconds.
    using yield_function = std::function<void(int)>;

    explicit message_channel(socket_handle socket, yield_function yield = {}, int slice_ms = 100);

    const socket_handle& socket() const { return m_socket; }
    bool connected() const { return m_socket.valid(); }
    void close() { m_socket.close(); }
    // Ends the connection under a wait in progress (see socket_handle::shutdown).
    void shutdown() { m_socket.shutdown(); }

    bool send(std::string_view bytes) { return send_all(m_socket, bytes); }
    bool send_number(std::uint64_t value) { return send(std::to_string(value)); }

    // A word of the vocabulary, or (when the bytes cannot become one) what arrived, for the caller
    // to refuse. Bytes after the word stay for the next read.
    channel_status read_word(int timeout_ms, std::string& word);
    // A decimal number of at most k_number_max_digits digits, at most `max`: the message holds its
    // digits and nothing else (no sign, exponent, blank or terminator).
    channel_status read_number(int timeout_ms, std::uint64_t max, std::uint64_t& value);
    // Exactly `count` bytes.
    channel_status read_exact(std::size_t count, int timeout_ms, std::string& bytes);
    // A text of at most `max` bytes that ends where the sender stops to wait for an answer.
    channel_status read_text(int timeout_ms, std::size_t max, std::string& text);
    // The bytes before `delimiter` (at most `max`); the delimiter stays for the next read.
    channel_status read_until(std::string_view delimiter, int timeout_ms, std::size_t max, std::string& text);

    // Bytes received and not read yet.
    std::size_t pending() const { return m_buffer.size() - m_start; }

private:
    // Waits until `deadline` (steady milliseconds) for more bytes and appends them.
    channel_status fill(std::int64_t deadline);
    // Appends whatever follows within the settle time.
    channel_status settle();
    std::string_view held() const { return std::string_view(m_buffer).substr(m_start); }
    void consume(std::size_t count);

    socket_handle m_socket;
    yield_function m_yield;
    int m_slice_ms;
    std::string m_buffer;
    std::size_t m_start = 0;
};

// Steady milliseconds, for deadlines.
std::int64_t steady_ms();

}  // namespace qv::platform::net
