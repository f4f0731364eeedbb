// The platform's speech interface (SAPI 5) on Windows: an engine that plays
// on the system's audio output itself, so we hand it whole texts and learn
// only when everything handed over has been spoken.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

class SapiVoice {
 public:
  virtual ~SapiVoice() = default;
  // The installed voices' descriptions (Windows-1252), in the platform's
  // order.
  virtual std::vector<std::string> voices() = 0;
  virtual bool setVoice(size_t index) = 0;
  // On the engine's own scale (-10..10, 0 its normal speed).
  virtual bool setRate(int rate) = 0;
  // Starts speaking a Windows-1252 text as plain text (never as markup) and
  // returns at once. purgeFirst cuts what is being said and drops what is
  // queued before it.
  virtual bool speak(std::string_view text, bool purgeFirst) = 0;
  // Waits up to the given time for the end of everything handed over; true
  // once it has ended (or the engine can no longer tell).
  virtual bool waitUntilDone(int milliseconds) = 0;
};

struct SapiConnection {
  std::unique_ptr<SapiVoice> voice;
  std::string failure;  // why there is no voice, for logs and tests
};

// A voice object reporting all its events, with its speak-complete event.
// None, with the reason, where the platform has no such interface or it does
// not work (wine answers "not implemented" to speaking).
SapiConnection connectSapiVoice();

// Whether voice server types 5 and 54 are this interface (Windows) or
// stand-ins for it (the Linux build speaks them with espeak-ng).
bool platformHasSapi();

}  // namespace tamiral
