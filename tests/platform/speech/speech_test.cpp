// The speech voice over espeak-ng: spoken-math text becomes a WAV file that holds speech, not
// silence, and text that is not UTF-8 is read as Latin-1 rather than refused; the voice's library is
// loaded at the first word, not with the program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/speech/speech.h"

namespace {

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

bool voice_library_in_process() { return ::dlopen(qv::platform::k_voice_library, RTLD_NOW | RTLD_NOLOAD) != nullptr; }

// Taken before any test runs: the libraries a program links are all loaded by then.
const bool g_voice_library_loaded_at_start = voice_library_in_process();

TEST(Speech, TheVoiceLibraryIsLoadedAtTheFirstWordNotWithTheProgram) {
    EXPECT_FALSE(g_voice_library_loaded_at_start);
    std::vector<std::int16_t> samples;
    int rate = 0;
    ASSERT_TRUE(qv::platform::synthesize_speech("x squared", samples, rate));
    EXPECT_FALSE(samples.empty());
    EXPECT_TRUE(voice_library_in_process());
}

TEST(Speech, AWavOfSpokenMathHoldsSpeech) {
    const auto path = std::filesystem::temp_directory_path() / ("qv_speech_" + std::to_string(::getpid()) + ".wav");
    std::string error;
    ASSERT_TRUE(qv::platform::write_speech_wav("x squared plus 2 x plus 1 equals 0", path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1u);  // PCM
    EXPECT_EQ(le(wav, 22, 2), 1u);  // mono
    const std::uint32_t rate = le(wav, 24, 4);
    EXPECT_EQ(le(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const std::uint32_t bytes = le(wav, 40, 4);
    ASSERT_EQ(bytes, wav.size() - 44);
    // A sentence of this length takes more than a second to say.
    const std::size_t samples = bytes / 2;
    EXPECT_GT(samples, rate);
    double energy = 0;
    int peak = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const auto s = static_cast<std::int16_t>(le(wav, 44 + 2 * i, 2));
        energy += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples));
    EXPECT_GT(peak, 3000);
    EXPECT_GT(rms, 300.0);
}

TEST(Speech, TextThatIsNotUtf8IsReadAsLatin1) {
    EXPECT_EQ(qv::platform::speech_text_utf8("x plus y"), "x plus y");
    EXPECT_EQ(qv::platform::speech_text_utf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(qv::platform::speech_text_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(Speech, ALongerTextGivesLongerSpeech) {
    std::vector<std::int16_t> short_samples, long_samples;
    int rate = 0;
    ASSERT_TRUE(qv::platform::synthesize_speech("x", short_samples, rate));
    ASSERT_TRUE(qv::platform::synthesize_speech("the square root of x over the square root of y", long_samples, rate));
    EXPECT_GT(long_samples.size(), 3 * short_samples.size());
}

}  // namespace
