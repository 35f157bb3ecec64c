/*
 * Implements the plug-in's side of starting sessions and the session_host calls that a running
 * session makes. start builds an EditEquationThread and takes its idle-task turns. It then
 * registers the session with the ThreadManager under its mode and target, and only after that
 * installs the turns with the host. Each session_host call converts between the session's
 * page_item_ref (document as database, item as uid) and the host's item_ref. It then forwards the
 * call to the host, the preferences, the style-set request or the plug-in's own EPS operations.
 */
#include "plugin/session/editor_sessions.h"

#include <chrono>
#include <memory>
#include <thread>

#include "plugin/actions/new_equation.h"
#include "plugin/conversions/conversions.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/placing/equation_items.h"

namespace qv::plugin {

using namespace host;

namespace {

// The session's page item names its document as its database.
page_item_ref page_item(item_ref item) { return {item.document, item.item}; }
// Reverses page_item by casting the stored integers back to the host's id types.
item_ref layout_item(const page_item_ref& item) {
    return {static_cast<document_id>(item.database), static_cast<item_id>(item.uid)};
}

// An image to convert is read whole up to this size, so that the session can say it is too large.
constexpr std::size_t k_image_read_max_bytes = 64u << 20;

}  // namespace

// The manager's alert callback goes through ShowAlert, so every alert a session raises reaches the
// host as an information alert.
editor_sessions::editor_sessions(plugin_context& context, style_set_request& style_sets, session_options options,
                                 ended_function ended)
    : m_context(context),
      m_style_sets(style_sets),
      m_options(options),
      m_ended(std::move(ended)),
      m_manager([this](std::string_view key) { ShowAlert(key); }) {}

// Runs while m_context, m_style_sets and m_ended are still whole, since the sessions being
// released use them.
editor_sessions::~editor_sessions() { m_manager.releaseAll(); }

bool editor_sessions::start_session(session_mode mode, item_ref item, const std::string& text) {
    return start(mode, item, text, m_ended);
}

bool editor_sessions::start_text_session(item_ref placeholder, const std::string& text, const std::string& original) {
    // placeholder and original are captured by value because the give-back runs long after
    // start_text_session has returned.
    auto give_back = [this, placeholder, original](const EditEquationThread& session, session_result result) {
        // A stopped session's documents are closing: they are left alone. Otherwise a placeholder
        // that still stands means no equation came.
        if (!session.IsShuttingDown() && m_context.host.anchor(placeholder))
            replace_inline_item_with_text(m_context, placeholder, original, k_give_text_back_sequence);
        // m_ended is still told after the text is put back, so the plug-in-wide observer sees text
        // sessions like any other.
        if (m_ended) m_ended(session, result);
    };
    return start(session_mode::text_to_eqn, placeholder, text, give_back);
}

bool editor_sessions::start(session_mode mode, item_ref item, const std::string& text, ended_function ended) {
    // InstallTask is called before ownership moves to the manager; the turns it returns keep the
    // session's shared turn state alive on their own.
    auto owned = std::make_unique<EditEquationThread>(static_cast<session_host&>(*this), m_manager, m_options);
    EditEquationThread* session = owned.get();
    std::shared_ptr<idle_task> turns = session->InstallTask(std::move(ended));
    // Only text-to-equation sessions register the text the editor is to convert; the other modes
    // register just their mode and target.
    const int slot = mode == session_mode::text_to_eqn
                         ? m_manager.addTextThread(std::move(owned), static_cast<int>(mode), text, page_item(item))
                         : m_manager.addThread(std::move(owned), static_cast<int>(mode), page_item(item));
    // When registration fails, the turns are never installed, so the host never starts the
    // session's body.
    if (slot < 0) return false;
    m_context.host.install_idle_task(std::move(turns), std::chrono::milliseconds(10));
    return true;
}

bool editor_sessions::is_editing(item_ref item) const { return m_manager.isEditing(page_item(item)); }

// A plain sleep, used when a session is not running through its own idle-task turns.
void editor_sessions::YieldToEventLoop(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void editor_sessions::ShowAlert(std::string_view key) { m_context.host.alert(alert_kind::information, key); }

std::string editor_sessions::FrontDocumentName() {
    const document_id front = m_context.host.front_document();
    // With no front document, the name is empty and the host is not asked about k_no_document.
    return front == k_no_document ? std::string() : m_context.host.document_name(front);
}

bool editor_sessions::ReadLinkedFile(const page_item_ref& target, int mode, std::string& bytes) {
    const item_ref item = layout_item(target);
    // Every mode except image_to_eqn reads the EPS linked to the equation.
    if (mode != static_cast<int>(session_mode::image_to_eqn)) {
        auto eps = read_equation_link(m_context.host, item);
        if (!eps) return false;
        bytes = std::move(*eps);
        return true;
    }
    // image_to_eqn reads the placed image's link instead, capped at k_image_read_max_bytes; a
    // target with no equation graphic returns false.
    const auto graphic = equation_graphic(m_context.host, item);
    return graphic && m_context.host.read_link(*graphic, bytes, k_image_read_max_bytes);
}

bool editor_sessions::ExtractNativeData(const std::string& eps, std::string& block) {
    return extract_native_data(eps, block);
}

bool editor_sessions::SaveAndPlaceEquation(const std::string& eps, int mode, const page_item_ref& target) {
    return save_and_place_equation(m_context, eps, static_cast<session_mode>(mode), layout_item(target));
}

std::string editor_sessions::EditorPath() { return m_context.prefs.application_path; }

std::string editor_sessions::StyleSetName() { return m_style_sets.name; }

bool editor_sessions::ForceStyleSet() { return m_style_sets.force; }

int editor_sessions::ConversionTargetIndex() { return m_context.conversion.target; }

void editor_sessions::RequestSent(const page_item_ref& target) {
    // An alert appears only when a summary comes back, which the session_host contract ties to the
    // last equation of a style-set batch.
    if (const auto summary = count_style_set_request(m_style_sets, layout_item(target)))
        m_context.host.alert(alert_kind::information, *summary);
}

void editor_sessions::ClosedWithoutResult() { count_session_closed(m_style_sets); }

}  // namespace qv::plugin
