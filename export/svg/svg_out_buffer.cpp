#include "export/svg/svg_out_buffer.h"

#include <algorithm>

namespace {

// The string is lengthened by at least this much at a time: lengthening fills the new part with
// zeros, so it is done a little at a time (a short fill is a few wide stores) rather than to the
// whole capacity at once.
constexpr std::size_t k_step = 1024;

}  // namespace

svg_out_buffer::svg_out_buffer(std::string& target) : target_(&target) {
    target.clear();
    begin_ = cur_ = end_ = target.data();
}

void svg_out_buffer::grow(std::size_t n) {
    const std::size_t used = size();
    const std::size_t wanted = used + std::max(n, k_step);
    // The capacity doubles, as appending to the string would make it.
    if (wanted > target_->capacity()) target_->reserve(std::max(wanted, 2 * target_->capacity()));
    target_->resize(wanted);
    begin_ = target_->data();
    cur_ = begin_ + used;
    end_ = begin_ + target_->size();
}

void svg_out_buffer::finish() {
    if (target_ == nullptr) return;
    target_->resize(size());
    target_ = nullptr;
    begin_ = cur_ = end_ = nullptr;
}
