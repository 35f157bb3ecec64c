// Drives a byte stream over the fuzz input with a program of operations read from the same input
// (from its last byte backwards), and checks the stream's bookkeeping after every step.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/base/failure_codes.h"
#include "core/base/myinputstream.h"

namespace {

// Any broken expectation ends the run with a trap, so the fuzzer records it as a crash.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// An instruction byte picks its operation with its value modulo op_count (the low three bits), and
// its value divided by op_count is the argument, 0 to 31; for example, 83 is op_skip with argument
// 10.
enum op_code : std::uint8_t {
    op_read_byte,
    op_peek_byte,
    op_read,
    op_skip,
    op_rewind,
    op_close,
    op_available,
    op_reopen
};
constexpr unsigned op_count = 8;
constexpr std::size_t max_steps = 512;

// The stream's expected state, updated only from what each operation should do, so that it can be
// compared with what the stream reports.
struct model {
    bool open = true;
    std::uint32_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The stream takes a 32-bit length, so a larger input cannot be described to it.
    if (size > UINT32_MAX) return 0;
    const auto n = static_cast<std::uint32_t>(size);
    // A non-null buffer even for empty input: the stream refuses null.
    static const std::uint8_t empty = 0;
    const std::uint8_t* bytes = size == 0 ? &empty : data;
    mybufferinputstream s(bytes, n);
    model m;
    std::uint8_t scratch[256];

    // The program is read from the last byte backwards, while the same bytes from the front are
    // the stream's content; runs stop after max_steps.
    std::size_t program = size;
    for (std::size_t step = 0; step < max_steps && program > 0; ++step) {
        const std::uint8_t instruction = data[--program];
        const std::uint32_t arg = instruction / op_count;
        const std::uint32_t before = s.position();
        std::uint32_t thrown = 0;
        try {
            switch (static_cast<op_code>(instruction % op_count)) {
                case op_read_byte: {
                    const char c = s.read_byte();
                    // The comparison is reached only when read_byte returns; at the end it throws
                    // first.
                    check(static_cast<std::uint8_t>(c) == bytes[before]);
                    check(s.position() == before + 1);
                    ++m.position;
                    break;
                }
                case op_peek_byte: {
                    const char c = s.peek_byte();
                    check(static_cast<std::uint8_t>(c) == bytes[before]);
                    check(s.position() == before);
                    break;
                }
                case op_read: {
                    const std::uint32_t got = s.read(arg % 3 == 0 ? nullptr : scratch, arg);
                    if (arg % 3 == 0 || arg == 0) {
                        check(got == 0);
                    } else {
                        // A read is clamped to what is left: with n = 10, before = 8 and arg = 5,
                        // got is 2.
                        check(got == (arg < n - before ? arg : n - before));
                        check(std::memcmp(scratch, bytes + before, got) == 0);
                    }
                    m.position += got;
                    break;
                }
                case op_skip: {
                    s.skip(arg);
                    // Skip is clamped the same way, and the model moves by the clamped count.
                    const std::uint32_t moved = arg < n - before ? arg : n - before;
                    m.position += moved;
                    break;
                }
                case op_rewind:
                    s.rewind();
                    m.position = 0;
                    break;
                case op_close:
                    s.close();
                    m = model{false, 0};
                    break;
                case op_available:
                    check(s.available() == (m.open ? n - m.position : 0));
                    break;
                case op_reopen:
                    s.open(bytes, n);
                    m = model{true, 0};
                    break;
            }
        } catch (std::uint32_t code) {
            thrown = code;
        }
        // A throw may only report the end of an open stream (at its last position) or a closed
        // stream, and must leave the position unchanged.
        if (thrown != 0) {
            // Only the two stream codes, each for its own reason, and nothing moved.
            check(thrown == (m.open ? fail_end_of_data : fail_no_stream_buffer));
            check(!m.open || m.position == n);
            check(s.position() == before);
        }
        // These checks run after every step, whether or not the step threw.
        check(s.position() == m.position);
        check(s.position() <= s.size());
        check(s.available() == (m.open ? s.size() - s.position() : 0));
    }
    return 0;
}
