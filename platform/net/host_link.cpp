/*
 * Answers the plug-in's query words, lists the dialogue's vocabulary, and reads messages off one
 * socket through a buffer. fill waits for bytes and appends them to m_buffer, while settle appends
 * whatever follows within the settle time. Each read_* method inspects the unread bytes (held(),
 * from m_start on) and calls consume to advance past what it returns. Bytes left over stay
 * buffered for the next read. One deadline per read spans all its fills, so a message split over
 * many receives still has a single time limit.
 */
#include "platform/net/host_link.h"

#include <algorithm>
#include <chrono>

namespace qv::platform::net {

namespace {

// read_word matches bytes against these by prefix and keeps the longest match, so the order of
// entries does not matter; the edition answers are included so that the plug-in side can read them
// as words.
constexpr std::string_view k_vocabulary[] = {
    k_word_ok,
    k_word_yes,
    QV_Q_Fr_CC14,
    QV_Q_From_CC,
    QV_Q_From_CS6,
    QV_Q_FROM_CS5,
    QV_Q_FROM_CS55,
    QV_Q_APPVERSION,
    QV_Q_SUPPORT_EQUATION_EDIT,
    QV_I_DOCNAME,
    QV_I_SWATCH,
    QV_R_NEW_EQUATION,
    QV_R_EDIT_EQUATION,
    QV_R_USE_STYLESET,
    QV_R_FORCE_USE_STYLESET,
    QV_R_APPLY_STYLESET,
    QV_R_CONVERT_EPS_TO_TEX,
    QV_R_CONVERT_EPS_TO_LATEX,
    QV_R_CONVERT_EPS_TO_MATHML,
    QV_R_CONVERT_EPS_TO_SPEECH,
    QV_R_CONVERT_EPS_TO_WALPHA,
    QV_R_CONVERT_EPS_TO_QVfWEB,
    QV_R_CONVERT_TEXT_TO_EPS,
    QV_R_CONVERT_IMAGE_TO_EPS,
    QV_R_SAVE_AND_CLOSE,
    QV_R_SAVE,
    QV_R_CLOSE,
    QV_R_EPS,
    QV_I_RGB,
    QV_R_DISCONNECT,
    k_editions[0].edition,
    k_editions[1].edition,
    k_editions[2].edition,
    k_editions[3].edition,
    k_editions[4].edition,
};

// Indexed by conversion target, 0 to 5, in the order ConvertWordForIndex hands them out.
constexpr std::array<std::string_view, 6> k_convert_words = {
    QV_R_CONVERT_EPS_TO_TEX,    QV_R_CONVERT_EPS_TO_LATEX,  QV_R_CONVERT_EPS_TO_MATHML,
    QV_R_CONVERT_EPS_TO_SPEECH, QV_R_CONVERT_EPS_TO_WALPHA, QV_R_CONVERT_EPS_TO_QVfWEB,
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// An exact match on a build's query returns its edition, e.g. "QV_Q_FROM_CS55" gives "QVCS55E";
// the version query gives "4.1"; anything else gives an empty view.
std::string_view answer_to_query(std::string_view query) {
    for (const edition_entry& entry : k_editions) {
        if (entry.query == query) return entry.edition;
    }
    return query == QV_Q_APPVERSION ? k_app_version_answer : std::string_view();
}

std::string_view ConvertWordForIndex(int index) {
    // Index -1 or 6 falls outside the six words and yields an empty view.
    if (index < 0 || index >= static_cast<int>(k_convert_words.size())) return {};
    return k_convert_words[static_cast<std::size_t>(index)];
}

std::span<const std::string_view> vocabulary() { return k_vocabulary; }

std::string describe(channel_status status) {
    switch (status) {
        case channel_status::ok:
            return "no fault";
        case channel_status::timed_out:
            return "the other side did not answer in time";
        case channel_status::closed:
            return "the connection was closed by the other side";
        case channel_status::failed:
            return "the connection failed";
        case channel_status::too_long:
            return "the other side sent more than the dialogue allows";
        case channel_status::malformed:
            return "the other side sent something the dialogue does not expect";
    }
    // Reached only for a value outside the listed enumerators.
    return "the connection failed";
}

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

message_channel::message_channel(socket_handle socket, yield_function yield, int slice_ms)
    : m_socket(std::move(socket)), m_yield(std::move(yield)), m_slice_ms(std::max(1, slice_ms)) {}

// count must not exceed pending(). Once every byte is read the buffer is emptied and m_start
// rewinds; a partly read buffer is not compacted.
void message_channel::consume(std::size_t count) {
    m_start += count;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
}

// With a yield function the wait runs in slices of m_slice_ms, yielding between them and
// rechecking the deadline after each yield, since the host may hold control a while. Without one,
// a single wait covers the time left. Returns after one receive of at most 8192 bytes.
channel_status message_channel::fill(std::int64_t deadline) {
    for (;;) {
        const std::int64_t left = deadline - steady_ms();
        if (left < 0) return channel_status::timed_out;
        // The plug-in waits in slices and gives control back to its host between them.
        const int slice = m_yield ? static_cast<int>(std::min<std::int64_t>(left, m_slice_ms))
                                  : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
        const wait_result waited = wait_readable(m_socket, slice);
        if (waited == wait_result::failed) return channel_status::failed;
        if (waited == wait_result::readable) break;
        if (m_yield) m_yield(m_slice_ms);
        if (deadline - steady_ms() < 0) return channel_status::timed_out;
    }
    char chunk[8192];
    const long count = receive_some(m_socket, chunk, sizeof chunk);
    if (count < 0) return channel_status::failed;
    if (count == 0) return channel_status::closed;
    m_buffer.append(chunk, static_cast<std::size_t>(count));
    return channel_status::ok;
}

// Returns ok as soon as a settle wait ends without readable bytes, including when the wait fails.
// Returns too_long once the unread bytes exceed the result bound.
channel_status message_channel::settle() {
    for (;;) {
        const wait_result waited = wait_readable(m_socket, k_message_settle_ms);
        if (waited != wait_result::readable) return channel_status::ok;
        char chunk[8192];
        const long count = receive_some(m_socket, chunk, sizeof chunk);
        // A peer that closed after its message still sent the whole message.
        if (count <= 0) return channel_status::ok;
        m_buffer.append(chunk, static_cast<std::size_t>(count));
        if (pending() > k_result_max_bytes) return channel_status::too_long;
    }
}

// Example: held "QV_R_SAVE" matches QV_R_SAVE and could still grow into QV_R_SAVE_AND_CLOSE.
// settle then decides: if nothing follows, the word is QV_R_SAVE; if "_AND_CLOSE" arrives, the
// loop continues and the longer word wins.
channel_status message_channel::read_word(int timeout_ms, std::string& word) {
    word.clear();
    const std::int64_t deadline = steady_ms() + timeout_ms;
    for (;;) {
        if (pending() > 0) {
            const std::string_view text = held();
            // The longest word the bytes begin with, and whether they could still become a longer one.
            std::string_view whole;
            bool could_grow = false;
            for (std::string_view candidate : vocabulary()) {
                if (text.starts_with(candidate)) {
                    if (candidate.size() > whole.size()) whole = candidate;
                } else if (candidate.starts_with(text)) {
                    could_grow = true;
                }
            }
            // No full word yet but a possible one: fall through to fill for more bytes.
            if (could_grow && whole.empty()) {
                // A split word: the rest is on its way.
            } else if (could_grow && text.size() == whole.size()) {
                // A word that begins a longer one ("QV_Q_FROM_CS5", "QV_Q_FROM_CS55"): whole when
                // nothing follows at once.
                const channel_status settled = settle();
                if (settled != channel_status::ok) return settled;
                if (pending() == whole.size()) {
                    word.assign(whole);
                    consume(whole.size());
                    return channel_status::ok;
                }
                continue;
            } else if (!whole.empty()) {
                word.assign(whole);
                consume(whole.size());
                return channel_status::ok;
            } else {
                // No word: the caller refuses what arrived.
                const channel_status settled = settle();
                // At most 256 bytes of the unknown message are handed back, and everything pending
                // is discarded.
                word.assign(held().substr(0, std::min<std::size_t>(pending(), 256)));
                consume(pending());
                return settled == channel_status::too_long ? settled : channel_status::ok;
            }
        }
        const channel_status filled = fill(deadline);
        if (filled != channel_status::ok) return filled;
    }
}

// After the first byte, settle collects the rest of a split number. The whole message must be
// digits: "123" gives 123, "12 " is malformed. The ten-digit cap keeps the value below 10^10, so
// the sum cannot overflow. On malformed or too many digits nothing is consumed.
channel_status message_channel::read_number(int timeout_ms, std::uint64_t max, std::uint64_t& value) {
    value = 0;
    const std::int64_t deadline = steady_ms() + timeout_ms;
    while (pending() == 0) {
        const channel_status filled = fill(deadline);
        if (filled != channel_status::ok) return filled;
    }
    const channel_status settled = settle();
    if (settled != channel_status::ok) return settled;
    const std::string_view text = held();
    std::size_t digits = 0;
    while (digits < text.size() && is_digit(text[digits])) ++digits;
    // A length is its message alone: "1e5" or "12 " is no length, whatever its first digits say.
    if (digits == 0 || digits != text.size()) return channel_status::malformed;
    if (digits > k_number_max_digits) return channel_status::too_long;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    consume(digits);
    return value > max ? channel_status::too_long : channel_status::ok;
}

// Bytes beyond count stay buffered for the next read.
channel_status message_channel::read_exact(std::size_t count, int timeout_ms, std::string& bytes) {
    bytes.clear();
    const std::int64_t deadline = steady_ms() + timeout_ms;
    while (pending() < count) {
        const channel_status filled = fill(deadline);
        if (filled != channel_status::ok) return filled;
    }
    bytes.assign(held().substr(0, count));
    consume(count);
    return channel_status::ok;
}

// The text is everything that arrived before the sender paused; when it exceeds max, too_long is
// returned and the bytes stay buffered.
channel_status message_channel::read_text(int timeout_ms, std::size_t max, std::string& text) {
    text.clear();
    const std::int64_t deadline = steady_ms() + timeout_ms;
    while (pending() == 0) {
        const channel_status filled = fill(deadline);
        if (filled != channel_status::ok) return filled;
    }
    const channel_status settled = settle();
    if (settled != channel_status::ok) return settled;
    if (pending() > max) return channel_status::too_long;
    text.assign(held());
    consume(pending());
    return channel_status::ok;
}

// The buffer is searched again after each fill. Once pending exceeds max plus the delimiter's
// length, any delimiter starting at or before max would already be fully present, so its absence
// means the text is too long.
channel_status message_channel::read_until(std::string_view delimiter, int timeout_ms, std::size_t max,
                                           std::string& text) {
    text.clear();
    const std::int64_t deadline = steady_ms() + timeout_ms;
    for (;;) {
        const std::size_t at = held().find(delimiter);
        if (at != std::string_view::npos) {
            if (at > max) return channel_status::too_long;
            text.assign(held().substr(0, at));
            consume(at);
            return channel_status::ok;
        }
        if (pending() > max + delimiter.size()) return channel_status::too_long;
        const channel_status filled = fill(deadline);
        if (filled != channel_status::ok) return filled;
    }
}

}  // namespace qv::platform::net
