// The plug-in's sessions with the editor: the commands' requests for a session and the document
// watch's stops, joined to the session registry. Each start creates an EditEquationThread,
// installs it as the host's idle task and registers it with its mode and target; the session reads
// its target's linked file, shows its alerts, and stores and places the editor's EPS through the
// plug-in's own operations on the host.
#pragma once

#include <functional>
#include <string>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"
#include "plugin/session/edit_equation_thread.h"
#include "plugin/session/thread_manager.h"
#include "plugin/stylesets/style_sets.h"

namespace qv::plugin {

class editor_sessions final : public session_starter, public session_control, private session_host {
public:
    // Told of every session as it ends (its result, what went wrong, the editor it started).
    using ended_function = EditEquationThread::ended_function;

    editor_sessions(plugin_context& context, style_set_request& style_sets, session_options options = {},
                    ended_function ended = {});
    // Stops every session still running and runs it to its end.
    ~editor_sessions() override;
    editor_sessions(const editor_sessions&) = delete;
    editor_sessions& operator=(const editor_sessions&) = delete;

    // session_starter
    bool start_session(session_mode mode, host::item_ref item, const std::string& text) override;
    // When the session ends with its placeholder still standing (the editor refused the formula,
    // the user closed its window, or the session failed), the original text takes its place again.
    bool start_text_session(host::item_ref placeholder, const std::string& text, const std::string& original) override;
    bool is_editing(host::item_ref item) const override;
    // session_control
    void clear_flags() override { m_manager.clearFlags(); }
    void stop_all() override { m_manager.stopAll(); }
    void release_all() override { m_manager.releaseAll(); }

    const ThreadManager& manager() const { return m_manager; }

private:
    bool start(session_mode mode, host::item_ref item, const std::string& text, ended_function ended);
    // session_host over the plug-in's host.
    void YieldToEventLoop(int ms) override;
    void ShowAlert(std::string_view key) override;
    std::string FrontDocumentName() override;
    bool ReadLinkedFile(const page_item_ref& target, int mode, std::string& bytes) override;
    bool ExtractNativeData(const std::string& eps, std::string& block) override;
    bool SaveAndPlaceEquation(const std::string& eps, int mode, const page_item_ref& target) override;
    std::string EditorPath() override;
    std::string StyleSetName() override;
    bool ForceStyleSet() override;
    int ConversionTargetIndex() override;
    void RequestSent(const page_item_ref& target) override;
    void ClosedWithoutResult() override;

    plugin_context& m_context;
    style_set_request& m_style_sets;
    session_options m_options;
    ended_function m_ended;
    // Last: destroyed first, while everything its sessions use is whole.
    ThreadManager m_manager;
};

}  // namespace qv::plugin
