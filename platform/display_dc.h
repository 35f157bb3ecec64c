/*
 * An empty polymorphic base whose virtual destructor lets derived contexts be deleted through a
 * base pointer.
 */
#pragma once

namespace qv::platform {

class display_dc {
public:
    virtual ~display_dc() = default;
};

}  // namespace qv::platform
