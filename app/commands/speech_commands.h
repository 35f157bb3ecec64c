// The Speak and web query commands' text handling, as the tests read it.
#pragma once

#include <string>
#include <string_view>

#include "app/commands/command_map.h"

namespace qv::app {

// The text-to-speech web service that takes the text to speak at the end of its address.
inline constexpr const char* k_speech_web_service =
    "https://translate.google.com/translate_tts?ie=UTF-8&tl=en&client=tw-ob&q=";

inline constexpr const char* k_no_voice_message =
    "Built-in TTS Engine is not available on this computer.\n\nPlease install a TTS engine and try again.\nOr, you "
    "may use an internet based TTS service from\n  File -> Import/Export Options dialog: Speech tab.";
inline constexpr const char* k_bad_speech_link_message =
    "The speech web address in the Import/Export Options (Speech tab) is not an http or https address.";

// Every byte but an ASCII letter, a digit and "-_.~" written as %XX, so that the text stays one
// query value whatever it holds.
std::string percent_encode(std::string_view text);
// Whether an address is an absolute http or https address (the only ones the commands open).
bool is_web_address(std::string_view address);
// The address that speaks the text: the service's address followed by the encoded text; empty when
// the service's address is not a web address.
std::string speech_web_address(std::string_view service, std::string_view spoken);

// The equation, or its selection while one is active, as QVF text; false when there is nothing to
// write (or the caret node is a sub-object of a selection).
bool document_qvf_text(CQuorvelixDoc& doc, std::string& qvf);

}  // namespace qv::app
