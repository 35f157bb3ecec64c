/*
 * Speaks text with espeak-ng, either aloud or as 16-bit mono samples that can be saved as a WAV
 * file. voice_functions opens the library once and resolves its functions. voice() returns one
 * shared state whose mutex every public call takes. Under that lock, ensure_mode switches
 * espeak-ng's output mode by terminating it and starting it again. Samples reach collect_samples,
 * which appends them to the vector that synthesize_speech points `collecting` at for one
 * synthesis. Text goes out as UTF-8; input that is not valid UTF-8 is read byte by byte as
 * Latin-1.
 */
#include "platform/speech/speech.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>

#include "platform/system/replace_file.h"

namespace qv::platform {

namespace {

// The voice library is opened at the first word spoken, not at every start of the program: it
// brings the sound system's libraries with it (some sixteen), which a start would load and link
// for a command that most sessions never use.
struct voice_library {
    bool loaded = false;
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_Terminate) terminate = nullptr;
    decltype(&espeak_SetVoiceByName) set_voice_by_name = nullptr;
    decltype(&espeak_SetSynthCallback) set_synth_callback = nullptr;
    decltype(&espeak_Cancel) cancel = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Synchronize) synchronize = nullptr;
};

// Casts the dlsym result to the member's pointer type; the && chain in voice_functions stops at
// the first missing name and leaves `loaded` false.
template <typename F>
bool find_function(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function != nullptr;
}

// Opened once for the process; null when the library or one of its functions is missing.
const voice_library* voice_functions() {
    static const voice_library functions = [] {
        voice_library f;
        void* handle = ::dlopen(k_voice_library, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return f;
        f.loaded = find_function(handle, "espeak_Initialize", f.initialize) &&
                   find_function(handle, "espeak_Terminate", f.terminate) &&
                   find_function(handle, "espeak_SetVoiceByName", f.set_voice_by_name) &&
                   find_function(handle, "espeak_SetSynthCallback", f.set_synth_callback) &&
                   find_function(handle, "espeak_Cancel", f.cancel) && find_function(handle, "espeak_Synth", f.synth) &&
                   find_function(handle, "espeak_Synchronize", f.synchronize);
        return f;
    }();
    return functions.loaded ? &functions : nullptr;
}

// espeak-ng keeps one output mode for the process: speaking plays the sound, synthesizing hands
// the samples back. Switching means starting it again in the other mode.
enum class voice_mode { none, playback, samples };

// sample_rate is the value espeak_Initialize returned for the current mode; collecting is non-null
// only while synthesize_speech runs.
struct voice_state {
    std::mutex lock;
    voice_mode mode = voice_mode::none;
    int sample_rate = 0;
    std::vector<std::int16_t>* collecting = nullptr;
};

voice_state& voice() {
    static voice_state state;
    return state;
}

// The callback is set in both modes, but it keeps samples only when a caller is collecting;
// returning 0 lets synthesis continue.
int collect_samples(short* wav, int count, espeak_EVENT*) {
    voice_state& v = voice();
    if (wav != nullptr && count > 0 && v.collecting != nullptr)
        v.collecting->insert(v.collecting->end(), wav, wav + count);
    return 0;  // go on
}

// Starts the voice in the mode asked for; false when espeak-ng has no voice or no output for it.
bool ensure_mode(voice_state& v, voice_mode mode) {
    // If initialising or choosing the voice fails, mode stays none, so the next call tries again
    // from the start.
    if (v.mode == mode) return true;
    const voice_library* espeak = voice_functions();
    if (espeak == nullptr) return false;
    if (v.mode != voice_mode::none) {
        espeak->terminate();
        v.mode = voice_mode::none;
    }
    // The synchronous mode hands samples to the callback instead of playing them; initialize
    // returns the sample rate, or a value of zero or less on failure.
    const espeak_AUDIO_OUTPUT output = mode == voice_mode::playback ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS;
    const int rate = espeak->initialize(output, 0, nullptr, 0);
    if (rate <= 0) return false;
    if (espeak->set_voice_by_name("en") != EE_OK) {
        espeak->terminate();
        return false;
    }
    espeak->set_synth_callback(collect_samples);
    v.mode = mode;
    v.sample_rate = rate;
    return true;
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Sequence length comes from the lead byte's high bits: 0xxxxxxx is 1 byte, 110xxxxx is 2,
        // 1110xxxx is 3 and 11110xxx is 4; each continuation byte must be 10xxxxxx. For 0xC3 0xA9,
        // 0xC3>>5 is 6, so n is 2, and 0xA9>>6 is 2.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Least significant byte first: value 0x12345678 with 4 bytes appends 78 56 34 12.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string speech_text_utf8(std::string_view text) {
    if (valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // Each byte becomes the code point of the same value: 0xE9 gives 0xC3 0xA9, which is
            // U+00E9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool speak_text_aloud(std::string_view text) {
    voice_state& v = voice();
    std::lock_guard<std::mutex> hold(v.lock);
    if (!ensure_mode(v, voice_mode::playback)) return false;
    const voice_library* espeak = voice_functions();
    // Stops any speech still playing, so the new text replaces it instead of waiting behind it.
    espeak->cancel();
    const std::string utf8 = speech_text_utf8(text);
    // The size counts the terminating NUL; position 0 starts at the first character and there is
    // no end position.
    return espeak->synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) ==
           EE_OK;
}

void stop_speaking() {
    voice_state& v = voice();
    std::lock_guard<std::mutex> hold(v.lock);
    // A voice was started, so its library is open.
    if (v.mode != voice_mode::none) voice_functions()->cancel();
}

bool synthesize_speech(std::string_view text, std::vector<std::int16_t>& samples, int& sample_rate) {
    voice_state& v = voice();
    std::lock_guard<std::mutex> hold(v.lock);
    samples.clear();
    if (!ensure_mode(v, voice_mode::samples)) return false;
    const voice_library* espeak = voice_functions();
    const std::string utf8 = speech_text_utf8(text);
    v.collecting = &samples;
    const espeak_ERROR result =
        espeak->synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    // Waits for synthesis to end, so every sample is in `samples` before collecting is cleared.
    espeak->synchronize();
    v.collecting = nullptr;
    sample_rate = v.sample_rate;
    return result == EE_OK;
}

bool write_speech_wav(std::string_view text, const std::filesystem::path& path, std::string& error) {
    std::vector<std::int16_t> samples;
    int rate = 0;
    if (!synthesize_speech(text, samples, rate)) {
        error = "no speech voice is available";
        return false;
    }
    // Two bytes per mono 16-bit sample: 1000 samples give 2000 data bytes and a RIFF size of 2036,
    // which is the 44-byte header plus the data, minus the 8 bytes of "RIFF" and the size field.
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav;
    wav.reserve(44 + data_bytes);
    wav += "RIFF";
    put_le(wav, 36 + data_bytes, 4);
    wav += "WAVEfmt ";
    // The fmt chunk is 16 bytes; its byte rate is rate × 2, block align is 2 and there are 16 bits
    // per sample.
    put_le(wav, 16, 4);
    put_le(wav, 1, 2);  // PCM
    put_le(wav, 1, 2);  // mono
    put_le(wav, static_cast<std::uint32_t>(rate), 4);
    put_le(wav, static_cast<std::uint32_t>(rate) * 2, 4);
    put_le(wav, 2, 2);
    put_le(wav, 16, 2);
    wav += "data";
    put_le(wav, data_bytes, 4);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (const std::int16_t s : samples) put_le(wav, static_cast<std::uint16_t>(s), 2);
    const file_write_result written = replace_file(path, wav);
    if (!written) error = written.message;
    return written.ok;
}

}  // namespace qv::platform
