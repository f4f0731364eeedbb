// Where wave blocks go: a sound device, a capture file or nowhere. Blocks
// are queued and finish later; the playback layer polls for finished ones
// from the event loop, so waits stay on the one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tamiral {

struct WaveFormat {
  uint32_t rate = 11025;
  uint16_t bits = 8;
  uint16_t channels = 1;
  bool operator==(const WaveFormat&) const = default;
  uint64_t bytesPerSecond() const { return uint64_t{rate} * channels * (bits / 8u); }
};

class WaveSink {
 public:
  virtual ~WaveSink() = default;
  // 0, or an error code when the output cannot take this format.
  virtual int open(const WaveFormat& format) = 0;
  virtual void close() = 0;
  // Queues one block; false when it cannot be queued.
  virtual bool write(const uint8_t* data, size_t length) = 0;
  // How many queued blocks finished playing since the last call.
  virtual int takeFinishedBlocks() = 0;
  // Drops everything queued at once; those blocks count as finished.
  virtual void reset() = 0;
  // False for outputs that finish blocks on a clock moved by advance()
  // rather than in real time.
  virtual bool realTime() const = 0;
  virtual void advance(int milliseconds) = 0;

  // The output's own progress, for waiters that sleep until a block ends
  // rather than poll: sound still queued (0 once all has played), and the
  // time until the oldest queued block ends (-1 when none is queued), both
  // in milliseconds at the output's pace.
  virtual int queuedMilliseconds() { return 0; }
  virtual int millisecondsToNextBlockEnd() { return -1; }
  // Why the output stopped for good (a sound card unplugged or not
  // playing), empty while it works. A failed output plays nothing and
  // counts every queued block as finished.
  virtual std::string failure() const { return {}; }
};

// The sound device (e.g. "default"); opening reports an error code, never a
// wall of library messages, when there is no device.
std::unique_ptr<WaveSink> makeSoundDeviceSink(const std::string& device);

}  // namespace tamiral
