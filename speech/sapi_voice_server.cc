#include "speech/sapi_voice_server.h"

#include "console/talking_console.h"
#include "speech/platform_voices.h"

namespace tamiral {

bool SapiVoiceServer::open(int voice, int rate, int, int) {
  voice_.reset();
  voiceName_.clear();
  SapiConnection connection = connect_();
  failure_ = connection.failure;
  if (!connection.voice) {
    if (failure_.empty()) failure_ = "no SAPI voice object";
    return false;
  }
  std::vector<std::string> names = connection.voice->voices();
  if (names.empty()) {
    failure_ = "no SAPI voices are installed";
    return false;
  }
  voice_ = std::move(connection.voice);
  failure_.clear();
  VoiceChoice choice = chooseVoice(voice, rate, names.size());
  voiceName_ = names[choice.index];
  // A voice or rate the engine refuses leaves its own: no reason to fail.
  voice_->setVoice(choice.index);
  voice_->setRate(choice.rate);
  return true;
}

// Engines say nothing for an empty text and some never report its end, so it
// goes as one space.
void SapiVoiceServer::speak(std::string_view text) {
  if (!voice_) return;
  if (!voice_->speak(text.empty() ? std::string_view(" ") : text, false)) console_.playBeep();
}

bool SapiVoiceServer::busy() { return voice_ && !voice_->waitUntilDone(kBusyWaitMs); }

// A space spoken with purge-first is how the interface cuts speech.
void SapiVoiceServer::stop() {
  if (!voice_) return;
  voice_->speak(" ", true);
  console_.delayMs(kStopSettleMs);
}

void SapiVoiceServer::close() {
  while (busy()) console_.delayMs(kCloseWaitMs);
  voice_.reset();
}

}  // namespace tamiral
