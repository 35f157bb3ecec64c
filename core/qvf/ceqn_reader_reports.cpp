/*
 * Keeps the installed report receiver in one file-level pointer that scoped installers set and put
 * back in nesting order, and shows reports in message boxes captioned with k_caption.
 */
#include "core/qvf/ceqn_reader_reports.h"

#include "platform/ui_services/ui_services.h"

namespace {
ceqn_reader_reports* g_installed = nullptr;
constexpr const char* k_caption = "Quorvelix";
}  // namespace

bool ceqn_message_box_reports::version_alert(const std::string& text) {
    const auto answer = qv::platform::message_box(text, k_caption, qv::platform::message_buttons::yes_no,
                                                  qv::platform::message_icon::information);
    // Any answer but no, including one the box does not map to yes, keeps the alerts coming.
    return answer != qv::platform::message_answer::no;
}

void ceqn_message_box_reports::unsupported_variable(const std::string& text) {
    qv::platform::message_box(text, k_caption);
}

ceqn_reader_reports* ceqn_installed_reader_reports() { return g_installed; }

ceqn_scoped_reader_reports::ceqn_scoped_reader_reports(ceqn_reader_reports* reports) : previous_(g_installed) {
    g_installed = reports;
}

ceqn_scoped_reader_reports::~ceqn_scoped_reader_reports() { g_installed = previous_; }
