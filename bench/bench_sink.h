// What the voice benchmarks share: a wave sink that takes blocks and
// finishes them on a clock, and the process's CPU time.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wave_sink.h"
#include "speech/speech.h"
#include "text/cp1252.h"

namespace tamiral {

using BenchClock = std::chrono::steady_clock;

// Takes blocks and finishes them on a clock: the wall clock for the
// latency, the delays' virtual clock for the CPU measure (so waiting costs
// nothing and only making and queuing the sound is counted).
class BenchSink : public WaveSink {
 public:
  explicit BenchSink(bool realTime) : realTime_(realTime) {}
  int open(const WaveFormat& format) override {
    format_ = format;
    return 0;
  }
  void close() override {}
  bool write(const uint8_t*, size_t length) override {
    if (!firstWrite) firstWrite = BenchClock::now();
    bytes += length;
    double start = ends_.empty() ? now() : std::max(now(), ends_.back());
    ends_.push_back(start + 1000.0 * static_cast<double>(length) / format_.bytesPerSecond());
    return true;
  }
  int takeFinishedBlocks() override {
    int finished = 0;
    while (!ends_.empty() && ends_.front() <= now()) {
      ends_.erase(ends_.begin());
      ++finished;
    }
    return finished + std::exchange(dropped_, 0);
  }
  void reset() override {
    dropped_ += static_cast<int>(ends_.size());
    ends_.clear();
  }
  bool realTime() const override { return realTime_; }
  void advance(int milliseconds) override { virtualMs_ += milliseconds; }

  std::optional<BenchClock::time_point> firstWrite;
  size_t bytes = 0;

 private:
  double now() const {
    if (!realTime_) return virtualMs_;
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start_).count();
  }
  bool realTime_;
  BenchClock::time_point start_ = BenchClock::now();
  double virtualMs_ = 0;
  WaveFormat format_;
  std::vector<double> ends_;
  int dropped_ = 0;
};

inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every text spoken by the voice server onto a fresh bench sink, waiting
// for each: the CPU it took and the bytes of sound it made.
struct SpokenOnSink {
  double cpu = 0;
  size_t bytes = 0;
};

inline SpokenOnSink speakAllOnBenchSink(Speech& speech, const std::vector<std::string>& texts) {
  auto sink = std::make_unique<BenchSink>(false);
  BenchSink* bench = sink.get();
  speech.useWaveSink(std::move(sink));
  double cpuBefore = cpuSeconds();
  for (const std::string& text : texts) {
    speech.speak(text);
    speech.waitServerSpeech();
  }
  return {cpuSeconds() - cpuBefore, bench->bytes};
}

// The non-empty lines of a UTF-8 file, in Windows-1252.
inline std::vector<std::string> readSentences(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(utf8ToCp1252(line));
  }
  return lines;
}

}  // namespace tamiral
