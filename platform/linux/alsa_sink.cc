#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>
#include <vector>

#include "platform/wave_sink.h"

namespace tamiral {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The device buffer: long enough to ride over a busy moment, short enough
// that a key press cuts sound at once.
constexpr unsigned kLatencyMicroseconds = 500000;
// A device whose position has not moved for this long while it has sound
// to play is not playing; its blocks would never finish.
constexpr auto kStallLimit = std::chrono::seconds(3);

// alsa-lib prints its own errors to stderr unless told not to; an absent
// device must be an error code, not a wall of text.
void quietErrorHandler(const char*, int, const char*, int, const char*, ...) {}

std::string describe(int error) { return snd_strerror(error); }

class AlsaSink : public WaveSink {
 public:
  explicit AlsaSink(std::string device) : device_(std::move(device)) { snd_lib_error_set_handler(quietErrorHandler); }
  ~AlsaSink() override { close(); }

  int open(const WaveFormat& format) override {
    close();
    int result = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
      pcm_ = nullptr;
      return -result;
    }
    snd_pcm_format_t sampleFormat = format.bits == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    result = snd_pcm_set_params(pcm_, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.rate, 1,
                                kLatencyMicroseconds);
    if (result < 0) {
      close();
      return -result;
    }
    rate_ = format.rate;
    frameBytes_ = std::max(1u, format.channels * (format.bits / 8u));
    failure_.clear();
    return 0;
  }

  void close() override {
    if (pcm_) {
      snd_pcm_drop(pcm_);
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
    forgetQueue();
  }

  bool write(const uint8_t* data, size_t length) override {
    if (!pcm_) return false;
    // A trailing part of a frame cannot be played; the device takes whole frames.
    length -= length % frameBytes_;
    pending_.insert(pending_.end(), data, data + length);
    noteProgress();  // an idle device's stall clock starts now
    framesQueued_ += length / frameBytes_;
    blocks_.push_back(framesQueued_);
    feed();
    return true;
  }

  int takeFinishedBlocks() override {
    feed();
    updatePlayed();
    while (!blocks_.empty() && blocks_.front() <= framesPlayed_) {
      blocks_.pop_front();
      ++finishedUnreported_;
    }
    return std::exchange(finishedUnreported_, 0);
  }

  void reset() override {
    if (pcm_) {
      snd_pcm_drop(pcm_);
      snd_pcm_prepare(pcm_);
    }
    forgetQueue();
  }

  bool realTime() const override { return true; }
  void advance(int) override {}

  int queuedMilliseconds() override {
    updatePlayed();
    return framesToMilliseconds(framesQueued_ - std::min(framesPlayed_, framesQueued_));
  }

  int millisecondsToNextBlockEnd() override {
    updatePlayed();
    if (blocks_.empty()) return -1;
    return framesToMilliseconds(blocks_.front() - std::min(framesPlayed_, blocks_.front()));
  }

  std::string failure() const override { return failure_; }

 private:
  // Hands the device what it can take now and makes sure it plays: a stream
  // left below its start threshold (a short sound, the tail after an
  // underrun) would otherwise wait for more sound forever.
  void feed() {
    while (pcm_ && pending_.size() >= frameBytes_) {
      snd_pcm_sframes_t frames = snd_pcm_writei(pcm_, pending_.data(), pending_.size() / frameBytes_);
      if (frames == -EAGAIN || frames == 0) break;
      if (frames < 0) {
        if (int result = snd_pcm_recover(pcm_, static_cast<int>(frames), 1); result < 0) return die(result);
        continue;
      }
      pending_.erase(pending_.begin(), pending_.begin() + frames * frameBytes_);
      framesWritten_ += static_cast<uint64_t>(frames);
    }
    if (pcm_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && framesWritten_ > framesPlayed_) {
      if (int result = snd_pcm_start(pcm_); result < 0) die(result);
    }
  }

  // Frames played so far, from the device's own position.
  void updatePlayed() {
    if (!pcm_) return;
    switch (snd_pcm_state(pcm_)) {
      case SND_PCM_STATE_RUNNING:
      case SND_PCM_STATE_DRAINING:
      case SND_PCM_STATE_PREPARED: {
        snd_pcm_sframes_t delay = 0;
        int result = snd_pcm_delay(pcm_, &delay);
        if (result == -EPIPE) {
          // It ran empty since the last look: everything written has played.
          framesPlayed_ = framesWritten_;
        } else if (result < 0) {
          return die(result);
        } else {
          uint64_t inDevice = static_cast<uint64_t>(std::max<snd_pcm_sframes_t>(delay, 0));
          framesPlayed_ = std::max(framesPlayed_, framesWritten_ - std::min(inDevice, framesWritten_));
        }
        break;
      }
      case SND_PCM_STATE_XRUN:
        // The device stops when it runs empty: all it was given has played.
        framesPlayed_ = framesWritten_;
        break;
      case SND_PCM_STATE_DISCONNECTED:
        return die(-ENODEV);
      default:
        break;
    }
    noteProgress();
    if (framesPlayed_ < framesQueued_ && SteadyClock::now() - lastProgress_ > kStallLimit) {
      die(-EIO);
    }
  }

  void noteProgress() {
    if (framesPlayed_ != progressMark_ || framesPlayed_ >= framesQueued_) {
      progressMark_ = framesPlayed_;
      lastProgress_ = SteadyClock::now();
    }
  }

  // The device is gone or does not play: nothing more is sent, every queued
  // block counts as finished, so no wait on it can last.
  void die(int error) {
    failure_ = describe(error);
    if (pcm_) {
      snd_pcm_drop(pcm_);
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
    forgetQueue();
  }

  void forgetQueue() {
    finishedUnreported_ += static_cast<int>(blocks_.size());
    blocks_.clear();
    pending_.clear();
    framesQueued_ = framesWritten_ = framesPlayed_ = progressMark_ = 0;
  }

  int framesToMilliseconds(uint64_t frames) const {
    return rate_ == 0 ? 0 : static_cast<int>((frames * 1000 + rate_ - 1) / rate_);
  }

  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  unsigned rate_ = 0;
  unsigned frameBytes_ = 1;
  std::vector<uint8_t> pending_;
  std::deque<uint64_t> blocks_;  // frame count at the end of each queued block
  uint64_t framesQueued_ = 0;
  uint64_t framesWritten_ = 0;
  uint64_t framesPlayed_ = 0;
  uint64_t progressMark_ = 0;
  SteadyClock::time_point lastProgress_ = SteadyClock::now();
  int finishedUnreported_ = 0;
  std::string failure_;
};

}  // namespace

std::unique_ptr<WaveSink> makeSoundDeviceSink(const std::string& device) { return std::make_unique<AlsaSink>(device); }

}  // namespace tamiral
