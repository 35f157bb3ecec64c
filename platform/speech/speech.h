// The speech voice: spoken-math text read aloud, or written as a WAV file, through espeak-ng. One
// voice serves the process; it and its library are opened at the first use and may be missing (no
// voice library, no voice data, no sound device), which the callers tell the user. Everything runs on the caller's
// thread except the playback itself, which espeak-ng keeps on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// The voice library, opened at the first use (a start does not load it and its sound libraries).
inline constexpr const char* k_voice_library = "libespeak-ng.so.1";

// The text as UTF-8: kept as it is when it already is valid UTF-8, else read as Latin-1 (what the
// converters write for the letters above 127).
std::string speech_text_utf8(std::string_view text);

// Speaks the text aloud, after stopping whatever is still being spoken; returns at once. False
// when no voice can be made (no voice data or no sound device).
bool speak_text_aloud(std::string_view text);
// Stops what is being spoken.
void stop_speaking();

// The voice's samples for the text: 16-bit mono at sample_rate. False when no voice can be made.
bool synthesize_speech(std::string_view text, std::vector<std::int16_t>& samples, int& sample_rate);
// The same, written to a WAV file (PCM, 16-bit mono), replacing the file whole.
bool write_speech_wav(std::string_view text, const std::filesystem::path& path, std::string& error);

}  // namespace qv::platform
