// Owner tags of writers other than this process, as the program names its temporaries ("<pid>-<start>-<place>."),
// made from this process's own: a writer here whose process ended, or a writer in another place (another machine
// sharing a folder, another PID namespace).
#pragma once

#include <string>

#include "platform/system/replace_file.h"

namespace qv::test {

// The place of this process's tag: this machine's boot and this PID namespace.
inline std::string owner_place() {
    const std::string tag = qv::platform::temporary_owner_tag();
    return tag.substr(tag.rfind('-') + 1, 16);
}

// A place other than this one.
inline std::string another_owner_place() {
    return owner_place() == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
}

// The tag of the writer with that id and start time (in clock ticks after boot) in that place.
inline std::string owner_tag(long long pid, long long start, const std::string& place = owner_place()) {
    return std::to_string(pid) + "-" + std::to_string(start) + "-" + place + ".";
}

}  // namespace qv::test
