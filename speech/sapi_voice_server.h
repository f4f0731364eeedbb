// Voice server types 5 and 54 on Windows: a SAPI voice that speaks on its own
// audio output while the program goes on. The voice number indexes the
// platform's voice list (a number outside it gives voice 1 at rate 0); the
// rate is the engine's own and the pitch is not used.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sapi_voice.h"
#include "speech/speech_settings.h"

namespace tamiral {

class TalkingConsole;

class SapiVoiceServer : public VoiceServer {
 public:
  using Connector = std::function<SapiConnection()>;
  // How long busy waits for the end of speech before answering yes, and the
  // settling times after a stop and between looks while closing.
  static constexpr int kBusyWaitMs = 20;
  static constexpr int kStopSettleMs = 50;
  static constexpr int kCloseWaitMs = 300;

  SapiVoiceServer(TalkingConsole& console, Connector connect) : console_(console), connect_(std::move(connect)) {}

  bool open(int voice, int rate, int pitch, int type) override;
  void speak(std::string_view text) override;
  bool busy() override;
  void stop() override;
  void close() override;

  // Why the last open failed (empty after a success).
  const std::string& failure() const { return failure_; }
  // The description of the voice chosen at open.
  const std::string& voiceName() const { return voiceName_; }

 private:
  TalkingConsole& console_;
  Connector connect_;
  std::unique_ptr<SapiVoice> voice_;
  std::string failure_;
  std::string voiceName_;
};

}  // namespace tamiral
