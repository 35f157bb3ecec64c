#include "core/base/myvm.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/base/failure_codes.h"
#include "platform/fonts/display_dc.h"

constinit myvm_pc the_vm;

namespace {

// Values that stand for "no block" in pointer fields: null, 1, all ones and the debug heap's fill
// pattern. They are matched at pointer width and, for the last two, at their 32-bit width too,
// since data written by 32-bit code may still carry the narrow form.
constexpr std::uintptr_t free_markers[] = {
    0, 1, 0xFFFFFFFFu, UINTPTR_MAX, 0xEDEDEDEDu, static_cast<std::uintptr_t>(0xEDEDEDEDEDEDEDEDull),
};

// Every block freed passes here: the markers as one expression, which compiles to a few
// comparisons where the loop over the list stayed a loop.
bool is_free_marker(const void* ptr) {
    const auto value = reinterpret_cast<std::uintptr_t>(ptr);
    static_assert(std::size(free_markers) == 6, "each marker is tested below");
    return value == free_markers[0] || value == free_markers[1] || value == free_markers[2] ||
           value == free_markers[3] || value == free_markers[4] || value == free_markers[5];
}

}  // namespace

myvm_pc::~myvm_pc() = default;

void* myvm_pc::alloc(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (block == nullptr) throw fail_out_of_memory;
    return block;
}

void* myvm_pc::realloc(void* ptr, std::size_t size) {
    if (is_free_marker(ptr)) return nullptr;
    if (size == 0) {
        free(ptr);
        return nullptr;
    }
    void* block = std::realloc(ptr, size);
    if (block == nullptr) throw fail_out_of_memory;
    return block;
}

void myvm_pc::free(void* ptr) {
    if (is_free_marker(ptr)) return;
    std::free(ptr);
}

void myvm_pc::set_display_dc(std::unique_ptr<qv::platform::display_dc> dc) {
    dc_ = std::move(dc);
    ++dc_generation_;
}

qv::platform::display_dc* myvm_pc::display_dc() const {
    if (!dc_) dc_ = qv::platform::make_display_dc();
    return dc_.get();
}
