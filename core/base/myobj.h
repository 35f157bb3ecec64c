#pragma once
// Root classes of the core's objects: a class-name test, and for hashed objects equality and a
// hash key (used by myclasshashtable).

#include <cstdint>

class myobj {
public:
    // True when class_name names this object's class or one of its bases.
    virtual bool is_kind_of(const char* class_name) const;

protected:
    myobj() = default;
    myobj(const myobj&) = default;
    myobj& operator=(const myobj&) = default;
    // Not virtual: objects are deleted through myhash or their own class, never through myobj.
    ~myobj() = default;
};

class myhash : public myobj {
public:
    bool is_kind_of(const char* class_name) const override;
    virtual bool equals(const myobj* other) const = 0;
    virtual std::int32_t hash() const = 0;
    virtual ~myhash() = default;

protected:
    myhash() = default;
    myhash(const myhash&) = default;
    myhash& operator=(const myhash&) = default;
};
