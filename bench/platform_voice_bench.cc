// The espeak-ng voice server: how long from handing it a sentence to the
// first block reaching the output (goal: under 20 ms), and how much CPU it
// uses per second of speech made and queued.
//   platform_voice_bench [SENTENCES]   (default bench/voice_sentences.txt)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "speech/platform_voices.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "text/cp1252.h"
#include "tests/support/capture_speech.h"

namespace tamiral {
namespace {

using Clock = std::chrono::steady_clock;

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
    if (!firstWrite) firstWrite = Clock::now();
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

  std::optional<Clock::time_point> firstWrite;
  size_t bytes = 0;

 private:
  double now() const {
    if (!realTime_) return virtualMs_;
    return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
  }
  bool realTime_;
  Clock::time_point start_ = Clock::now();
  double virtualMs_ = 0;
  WaveFormat format_;
  std::vector<double> ends_;
  int dropped_ = 0;
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::string> sentences(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(utf8ToCp1252(line));
  }
  return lines;
}

class Bench : public CaptureSpeechTest {
 public:
  void TestBody() override {}
  int run(const char* path) {
    std::vector<std::string> texts = sentences(path);
    if (texts.empty()) {
      std::fprintf(stderr, "no sentences in %s\n", path);
      return 2;
    }
    startSpeech("SAPI=S\n[SERVFALA]\nTIPOSAPI=5\n");
    if (!speech->voiceServerActive()) {
      std::fprintf(stderr, "the espeak-ng voice server did not open (bash tools/setup.sh, then rebuild)\n");
      return 1;
    }
    measureLatency(texts);
    measureCpu(texts);
    return 0;
  }

 private:
  void measureLatency(const std::vector<std::string>& texts) {
    std::vector<double> latencies;
    size_t runs = std::min<size_t>(texts.size(), 100);
    for (size_t i = 0; i < runs; ++i) {
      auto sink = std::make_unique<BenchSink>(true);
      BenchSink* bench = sink.get();
      speech->useWaveSink(std::move(sink));
      auto start = Clock::now();
      speech->speak(texts[i]);
      if (bench->firstWrite) latencies.push_back(std::chrono::duration<double, std::milli>(*bench->firstWrite - start).count());
      speech->stop();
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("speak to first block queued: median %.2f ms, 95th percentile %.2f ms, max %.2f ms (%zu sentences; goal < 20 ms)\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100], latencies.back(),
                latencies.size());
  }

  void measureCpu(const std::vector<std::string>& texts) {
    auto sink = std::make_unique<BenchSink>(false);
    BenchSink* bench = sink.get();
    speech->useWaveSink(std::move(sink));
    double cpuBefore = cpuSeconds();
    for (const std::string& text : texts) {
      speech->speak(text);
      speech->waitServerSpeech();
    }
    double cpu = cpuSeconds() - cpuBefore;
    double seconds = static_cast<double>(bench->bytes) / (2 * 22050);
    std::printf("%zu sentences, %.1f s of speech made and queued with %.3f s of CPU: %.2f ms of CPU per second of speech\n",
                texts.size(), seconds, cpu, 1000 * cpu / seconds);
  }
};

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) {
  tamiral::Bench bench;
  return bench.run(argc > 1 ? argv[1] : "bench/voice_sentences.txt");
}
