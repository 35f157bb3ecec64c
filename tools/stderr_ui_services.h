#pragma once
// The messages the document and the writers would show in a window go to standard error; every
// question takes its default.

#include <cstdio>
#include <string>
#include <utility>

#include "platform/ui_services/ui_services.h"

class stderr_ui_services final : public qv::platform::headless_ui_services {
public:
    // Messages name `label` where they would name `path`: an input read into a private copy is told by
    // what was given (standard input, a pipe's name), not by the copy's path.
    void name_as(std::string path, std::string label) {
        m_path = std::move(path);
        m_label = std::move(label);
    }

    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        std::string text = request.text;
        if (!m_path.empty()) {
            for (std::size_t at = text.find(m_path); at != std::string::npos;
                 at = text.find(m_path, at + m_label.size()))
                text.replace(at, m_path.size(), m_label);
        }
        std::fprintf(stderr, "quorvelix: %s\n", text.c_str());
        return headless_ui_services::message_box(request);
    }

private:
    std::string m_path;
    std::string m_label;
};
