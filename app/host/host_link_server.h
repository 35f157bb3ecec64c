// The editor's side of the host link, without a window: a session window (ui/frame's
// CChildFrameInDesign) listens on its session's port through one of these, runs the dialogue when
// the plug-in connects, loads what was asked for into its document, and sends the equation back as
// EPS when it closes. A connection serves one request; the window accepts one connection.
//
// Only this machine may connect: the port is bound on 127.0.0.1 and a peer that is not local is
// refused. Every wait ends after k_editor_wait_ms, and every length is bounded before anything is
// allocated for it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/document/doc_text_writers.h"
#include "platform/net/host_link.h"
#include "platform/settings/settings.h"

namespace qv::app {

class CQuorvelixDoc;

// The window title of a session: "From InDesign Document: " + document name + "-" + number.
inline constexpr const char* k_session_title_prefix = "From InDesign Document: ";
// The box of a dialogue that failed.
inline constexpr const char* k_host_request_not_understood =
    "This version of Quorvelix can not understand the request.\nPlease try using a newer version.";
// The question before a changed session equation goes back.
inline constexpr const char* k_host_save_question = "Do you want to save this change?";
// Style-set names with a meaning of their own.
inline constexpr const char* k_style_set_default_name = "..sSet_Default..";
inline constexpr const char* k_style_set_factory_name = "..sSet_Factory..";

// Numbers the session windows of each layout document: 1 for a document's first session, then 2,
// 3, ... Numbers are never given back, so a closed window's number is not used again.
class session_title_table {
public:
    int NextSessionNumber(const std::string& document_name);

private:
    struct entry {
        std::string name;
        int counter = 0;
    };
    std::vector<entry> m_entries;
};
std::string session_title(const std::string& document_name, int number);

// A swatch the plug-in sent: its name and colour.
struct host_swatch {
    std::string name;
    int red = 0, green = 0, blue = 0;
};

// What the plug-in asked for.
struct host_request {
    enum class kind {
        new_equation,
        edit,
        apply_style_set,
        text_to_equation,  // formula text to an equation, returned at once as EPS
        equation_to_text   // an equation to text of a notation, returned at once
    };
    kind what = kind::new_equation;
    std::string document_name;
    std::string title;           // the session window's title
    std::string style_set_name;  // apply_style_set only
    std::string native_text;     // the QVF text of the equation to edit, restyle or convert to text
    std::string formula_text;    // text_to_equation: the formula as the story holds it
    int conversion_target = -1;  // equation_to_text: the notation, 0 to 5 (the conversion words' order)
    std::vector<host_swatch> swatches;
};

class host_link_server {
public:
    host_link_server() = default;
    host_link_server(const host_link_server&) = delete;
    host_link_server& operator=(const host_link_server&) = delete;

    // Listens on 127.0.0.1 at `port`; false with the reason when the port cannot be taken.
    bool Listen(int port, std::string& error);
    // Whether the last Listen failed because another socket holds the port.
    bool PortTaken() const { return m_port_taken; }
    // The listening socket, for the window to be told when a connection waits; -1 without one.
    int ListeningSocket() const { return m_listener.fd(); }
    bool Listening() const { return m_listener.valid(); }
    // Asked from any thread: the connection may be ending on another.
    bool Connected() const;

    // What a connection that waited gave.
    enum class accept_outcome {
        nothing,         // no connection was waiting, or a second one after the first (refused)
        peer_refused,    // a peer that is not on this machine: closed, the port still listens
        request_read,    // the dialogue ran: `request` holds what to show
        dialogue_failed  // the dialogue failed (`error` says why); the connection is closed
    };
    // Accepts the waiting connection and runs the dialogue up to the request. `number_for` gives the
    // session number of a document name (the main frame's title table). At most k_swatch_max_count
    // swatches are taken; a peer that sends more fails the dialogue.
    //
    // The dialogue may run on a thread of its own (a window runs it off its event loop, so that no
    // peer holds the window however slowly or much it sends); Abort, from any thread, ends it at
    // once, as a closed connection.
    accept_outcome OnAccept(const std::function<int(const std::string&)>& number_for, host_request& request,
                            std::string& error);
    // Ends the dialogue or the send under way on another thread, and any that starts after it.
    void Abort();

    // What sending the result gave.
    enum class send_outcome {
        no_connection,  // nothing to send to
        sent,           // the plug-in has the result (or the plain close)
        failed          // the result did not reach the plug-in: `error` says why
    };
    // Sends the EPS (or, without one, the plain close) and ends the session. It waits for each of
    // the plug-in's answers, so a window runs it on a thread of its own, as the dialogue; Abort
    // ends it at once, failed.
    send_outcome SendBack(const std::string* eps, std::string& error);
    // Ends the session without a result when there is none to send (the equation cannot be written
    // as the plug-in reads it back): the connection closes, as when a dialogue fails, and the
    // plug-in ends its session with its alert instead of waiting for a result that never comes.
    void Refuse() { EndConnection(); }

    // The waits of the dialogue (tests shorten them).
    void SetWaitMs(int wait_ms) { m_wait_ms = wait_ms; }

private:
    accept_outcome RunDialogue(const std::function<int(const std::string&)>& number_for, host_request& request,
                               std::string& error);
    bool Fail(qv::platform::net::channel_status status, const char* step, std::string& error);
    bool ReadBlock(std::string& native_text, std::string& error);
    // The data of a conversion word, whose length came with it: at least `min`, at most `max` bytes.
    bool ReadConversionData(std::uint64_t min, std::uint64_t max, std::string& data, std::string& error);
    bool DecodeBlock(const std::string& block, std::string& native_text, std::string& error);
    send_outcome SendResult(const std::string* eps, std::string& error);
    void EndConnection();

    qv::platform::net::socket_handle m_listener;
    std::optional<qv::platform::net::message_channel> m_channel;
    // Guards the connection's coming and going against Abort and Connected from another thread.
    mutable std::mutex m_abort_mutex;
    // The dialogue or the send is using the connection (on its own thread).
    bool m_in_use = false;
    bool m_aborted = false;
    bool m_served = false;
    bool m_port_taken = false;
    int m_wait_ms = qv::platform::net::k_editor_wait_ms;
};

// The EPS of a session's equation: the one export request of the settings.
bool host_result_eps(CQuorvelixDoc& doc, qv::platform::profile_store& settings, std::string& eps, std::string& error);

// Applies the style set a request named to the document. The two reserved names apply the default
// settings file of the style-set folder or the built-in settings; any other name must be a style
// set of that folder (no separators, no "..", at most k_style_set_name_max_bytes). False with the
// reason otherwise.
bool apply_host_style_set(CQuorvelixDoc& doc, const std::string& name, const std::string& style_set_folder,
                          std::string& error);

// Loads a request's equation into the document (new: left empty; formula text read as Paste reads
// dropped text: QVF text, MathML, LaTeX, the Plain TeX dialect, AsciiMath, spoken text). False with
// the reason; a formula no reader takes is refused rather than typed in as characters.
bool load_host_request(CQuorvelixDoc& doc, const host_request& request, std::string& error);

// The notation of an equation-to-text conversion target: 0 the Plain TeX dialect, 1 LaTeX (the
// formula alone), 2 MathML, 3 spoken text, 4 a Wolfram Alpha query, 5 the QVF text itself.
std::optional<text_notation> conversion_target_notation(int target);
// The text of the document's equation for a conversion target, as Copy As writes it for pasting
// into a document. False with the reason.
bool host_result_text(CQuorvelixDoc& doc, int target, std::string& text, std::string& error);

// The test hook of the editor's end-to-end tests: types `text` at the end of the equation, as a
// user would, and marks the document changed. An empty text changes nothing.
void type_at_end(CQuorvelixDoc& doc, const std::string& text);

}  // namespace qv::app
