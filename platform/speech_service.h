// The desktop's speech service, which screen readers share: it speaks with
// whatever synthesizer the user set up there and plays the sound itself, so
// we only learn from its notices when a message begins and ends.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

class EventLoop;

struct ServiceVoice {
  std::string name;      // what setVoice takes
  std::string language;  // as the service gives it ("pt-BR")
  std::string variant;
};

struct ServiceNotice {
  enum Kind { kBegin, kEnd, kCancel };
  size_t message = 0;
  Kind kind = kBegin;
};

class SpeechService {
 public:
  virtual ~SpeechService() = default;
  // Every voice of the current module. Slow with modules that list each
  // voice with each of their variants (seconds for espeak-ng's thousands).
  virtual std::vector<ServiceVoice> voices() = 0;
  virtual bool setLanguage(const std::string& language) = 0;  // "pt-BR"
  virtual bool setVoice(const std::string& name) = 0;
  virtual bool setRate(int rate) = 0;    // -100..100
  virtual bool setPitch(int pitch) = 0;  // -100..100
  // Queues UTF-8 text; the message's number, or nothing when refused.
  virtual std::optional<size_t> say(std::string_view utf8) = 0;
  // Cuts what is being said and drops what is queued.
  virtual void cancel() = 0;
  // Notices about our messages that reached this thread since the last
  // call, in order.
  virtual std::vector<ServiceNotice> takeNotices() = 0;
};

// Connects to the service listening on a Unix socket; an empty path is the
// desktop's usual one (or SPEECHD_ADDRESS). No service is started: null when
// none answers, or when the build has no speech-dispatcher client. The
// service's notices come to takeNotices through the loop's turns (posted
// from the client library's thread, so a waiting loop wakes).
std::unique_ptr<SpeechService> connectSpeechService(const std::string& socketPath, EventLoop& loop);

}  // namespace tamiral
