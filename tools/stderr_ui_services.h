#pragma once
// The messages the document and the writers would show in a window go to standard error; every
// question takes its default.

#include <cstdio>

#include "platform/ui_services/ui_services.h"

class stderr_ui_services final : public qv::platform::headless_ui_services {
public:
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        std::fprintf(stderr, "quorvelix: %s\n", request.text.c_str());
        return headless_ui_services::message_box(request);
    }
};
