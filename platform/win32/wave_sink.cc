// Wave output through waveOut: each block is its own prepared header, queued
// in order; the playback layer collects finished ones from the event loop
// by their WHDR_DONE flag, so no callback thread is involved.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "platform/wave_sink.h"

namespace tamiral {

namespace {

struct Block {
  WAVEHDR header{};
  std::vector<uint8_t> bytes;
  uint64_t endByte = 0;  // bytes queued up to the end of this block
};

class WaveOutSink : public WaveSink {
 public:
  // "default" (or empty) is the wave mapper; a number picks that device.
  explicit WaveOutSink(const std::string& device) {
    char* end = nullptr;
    unsigned long number = std::strtoul(device.c_str(), &end, 10);
    if (!device.empty() && end && *end == '\0') device_ = static_cast<UINT>(number);
  }
  ~WaveOutSink() override { close(); }

  int open(const WaveFormat& format) override {
    close();
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = format.channels;
    wave.nSamplesPerSec = format.rate;
    wave.wBitsPerSample = format.bits;
    wave.nBlockAlign = static_cast<WORD>(format.channels * (format.bits / 8u));
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    MMRESULT result = waveOutOpen(&out_, device_, &wave, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
      out_ = nullptr;
      return static_cast<int>(result);
    }
    bytesPerSecond_ = wave.nAvgBytesPerSec;
    return 0;
  }

  void close() override {
    if (!out_) return;
    reset();
    waveOutClose(out_);
    out_ = nullptr;
  }

  bool write(const uint8_t* data, size_t length) override {
    if (!out_ || length == 0) return out_ != nullptr;
    auto block = std::make_unique<Block>();
    block->bytes.assign(data, data + length);
    block->header.lpData = reinterpret_cast<LPSTR>(block->bytes.data());
    block->header.dwBufferLength = static_cast<DWORD>(length);
    bytesQueued_ += length;
    block->endByte = bytesQueued_;
    if (waveOutPrepareHeader(out_, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    if (waveOutWrite(out_, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      waveOutUnprepareHeader(out_, &block->header, sizeof(WAVEHDR));
      return false;
    }
    blocks_.push_back(std::move(block));
    return true;
  }

  int takeFinishedBlocks() override {
    collectDoneBlocks();
    return std::exchange(finishedUnreported_, 0);
  }

  // Every queued block comes back marked done at once, and the device's
  // position starts again from zero. The blocks it gives back count as
  // finished for the next takeFinishedBlocks, or the player would wait for
  // them forever.
  void reset() override {
    if (!out_) return;
    waveOutReset(out_);
    collectDoneBlocks();
    for (const auto& block : blocks_) waveOutUnprepareHeader(out_, &block->header, sizeof(WAVEHDR));
    finishedUnreported_ += static_cast<int>(blocks_.size());
    blocks_.clear();
    bytesQueued_ = bytesFinished_ = 0;
  }

  bool realTime() const override { return true; }
  void advance(int) override {}

  int queuedMilliseconds() override {
    if (blocks_.empty()) return 0;
    return toMilliseconds(bytesQueued_ - std::min(played(), bytesQueued_));
  }

  int millisecondsToNextBlockEnd() override {
    if (blocks_.empty()) return -1;
    uint64_t end = blocks_.front()->endByte;
    return toMilliseconds(end - std::min(played(), end));
  }

 private:
  // Bytes played since the device was opened or reset: its position,
  // never less than what finished blocks account for.
  uint64_t played() {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(out_, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES) return bytesFinished_;
    return std::max<uint64_t>(bytesFinished_, time.u.cb);
  }

  // Takes the blocks the device has marked done, oldest first.
  void collectDoneBlocks() {
    while (!blocks_.empty() && (blocks_.front()->header.dwFlags & WHDR_DONE)) {
      waveOutUnprepareHeader(out_, &blocks_.front()->header, sizeof(WAVEHDR));
      bytesFinished_ = blocks_.front()->endByte;
      blocks_.pop_front();
      ++finishedUnreported_;
    }
  }

  int toMilliseconds(uint64_t bytes) const {
    return bytesPerSecond_ == 0 ? 0 : static_cast<int>((bytes * 1000 + bytesPerSecond_ - 1) / bytesPerSecond_);
  }

  UINT device_ = WAVE_MAPPER;
  HWAVEOUT out_ = nullptr;
  std::deque<std::unique_ptr<Block>> blocks_;
  uint64_t bytesPerSecond_ = 0;
  uint64_t bytesQueued_ = 0;
  uint64_t bytesFinished_ = 0;
  int finishedUnreported_ = 0;
};

}  // namespace

std::unique_ptr<WaveSink> makeSoundDeviceSink(const std::string& device) { return std::make_unique<WaveOutSink>(device); }

}  // namespace tamiral
