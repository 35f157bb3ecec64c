#include "platform/speech/speech.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>

#include "platform/system/replace_file.h"

namespace qv::platform {

namespace {

// espeak-ng keeps one output mode for the process: speaking plays the sound, synthesizing hands
// the samples back. Switching means starting it again in the other mode.
enum class voice_mode { none, playback, samples };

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

int collect_samples(short* wav, int count, espeak_EVENT*) {
    voice_state& v = voice();
    if (wav != nullptr && count > 0 && v.collecting != nullptr)
        v.collecting->insert(v.collecting->end(), wav, wav + count);
    return 0;  // go on
}

// Starts the voice in the mode asked for; false when espeak-ng has no voice or no output for it.
bool ensure_mode(voice_state& v, voice_mode mode) {
    if (v.mode == mode) return true;
    if (v.mode != voice_mode::none) {
        espeak_Terminate();
        v.mode = voice_mode::none;
    }
    const espeak_AUDIO_OUTPUT output = mode == voice_mode::playback ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS;
    const int rate = espeak_Initialize(output, 0, nullptr, 0);
    if (rate <= 0) return false;
    if (espeak_SetVoiceByName("en") != EE_OK) {
        espeak_Terminate();
        return false;
    }
    espeak_SetSynthCallback(collect_samples);
    v.mode = mode;
    v.sample_rate = rate;
    return true;
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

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
    espeak_Cancel();
    const std::string utf8 = speech_text_utf8(text);
    return espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) ==
           EE_OK;
}

void stop_speaking() {
    voice_state& v = voice();
    std::lock_guard<std::mutex> hold(v.lock);
    if (v.mode != voice_mode::none) espeak_Cancel();
}

bool synthesize_speech(std::string_view text, std::vector<std::int16_t>& samples, int& sample_rate) {
    voice_state& v = voice();
    std::lock_guard<std::mutex> hold(v.lock);
    samples.clear();
    if (!ensure_mode(v, voice_mode::samples)) return false;
    const std::string utf8 = speech_text_utf8(text);
    v.collecting = &samples;
    const espeak_ERROR result =
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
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
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav;
    wav.reserve(44 + data_bytes);
    wav += "RIFF";
    put_le(wav, 36 + data_bytes, 4);
    wav += "WAVEfmt ";
    put_le(wav, 16, 4);
    put_le(wav, 1, 2);  // PCM
    put_le(wav, 1, 2);  // mono
    put_le(wav, static_cast<std::uint32_t>(rate), 4);
    put_le(wav, static_cast<std::uint32_t>(rate) * 2, 4);
    put_le(wav, 2, 2);
    put_le(wav, 16, 2);
    wav += "data";
    put_le(wav, data_bytes, 4);
    for (const std::int16_t s : samples) put_le(wav, static_cast<std::uint16_t>(s), 2);
    const file_write_result written = replace_file(path, wav);
    if (!written) error = written.message;
    return written.ok;
}

}  // namespace qv::platform
