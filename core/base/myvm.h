#pragma once
// The process-wide allocator. Every string and container of the core takes its memory here, so
// that running out of memory is reported the same way everywhere: by throwing fail_out_of_memory.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv::platform {
class display_dc;
}

class myvm {
public:
    constexpr myvm() = default;
    myvm(const myvm&) = delete;
    myvm& operator=(const myvm&) = delete;
    virtual ~myvm() = default;

    virtual void* alloc(std::size_t size) = 0;
    virtual void* realloc(void* ptr, std::size_t size) = 0;
    virtual void free(void* ptr) = 0;
};

class myvm_pc : public myvm {
public:
    constexpr myvm_pc() = default;
    ~myvm_pc() override;

    // null for size 0; throws fail_out_of_memory when the C heap is exhausted.
    void* alloc(std::size_t size) override;
    // null (and nothing allocated) for a null ptr or a marker value free() ignores; throws fail_out_of_memory on
    // failure, leaving ptr valid. A size of 0 releases ptr and answers null.
    void* realloc(void* ptr, std::size_t size) override;
    // Ignores null and the marker values callers use for "never allocated" or "already freed".
    void free(void* ptr) override;

    // The device context on which the core measures text. One installed here (tests install one over
    // their own fonts) replaces the current one; installing null goes back to the default, the
    // FreeType-backed context made on first use.
    void set_display_dc(std::unique_ptr<qv::platform::display_dc> dc);
    qv::platform::display_dc* display_dc() const;
    // Counts the contexts installed: measurements kept from before a change are stale.
    std::uint32_t display_dc_generation() const { return dc_generation_; }

private:
    mutable std::unique_ptr<qv::platform::display_dc> dc_;
    std::uint32_t dc_generation_ = 0;
};

// Constant-initialised, so it exists before any other static object and is destroyed after them.
extern myvm_pc the_vm;
