// The espeak-ng voice server: how long from handing it a sentence to the
// first block reaching the output (goal: under 20 ms), and how much CPU it
// uses per second of speech made and queued.
//   platform_voice_bench [SENTENCES]   (default bench/voice_sentences.txt)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_sink.h"
#include "speech/platform_voices.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "tests/support/capture_speech.h"

namespace tamiral {
namespace {

using Clock = BenchClock;

class Bench : public CaptureSpeechTest {
 public:
  // TestBody is empty so the fixture can be built and driven through run alone.
  void TestBody() override {}
  int run(const char* path) {
    std::vector<std::string> texts = readSentences(path);
    if (texts.empty()) {
      std::fprintf(stderr, "no sentences in %s\n", path);
      return 2;
    }
    // TIPOSAPI=5 in the settings text picks the voice server this bench measures. If it does not
    // open, nothing is measured.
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
    // One run per sentence, capped at the first 100 sentences.
    size_t runs = std::min<size_t>(texts.size(), 100);
    for (size_t i = 0; i < runs; ++i) {
      auto sink = std::make_unique<BenchSink>(true);
      // The raw pointer is kept because the sink itself is handed over to speech on the next line.
      BenchSink* bench = sink.get();
      speech->useWaveSink(std::move(sink));
      auto start = Clock::now();
      speech->speak(texts[i]);
      // Runs where no block reached the sink add no sample, so the figures may cover fewer runs
      // than were made.
      if (bench->firstWrite) latencies.push_back(std::chrono::duration<double, std::milli>(*bench->firstWrite - start).count());
      speech->stop();
    }
    std::sort(latencies.begin(), latencies.end());
    // Percentiles index the sorted list: with 100 samples the median is element 50 and the 95th
    // percentile is element 95.
    std::printf("speak to first block queued: median %.2f ms, 95th percentile %.2f ms, max %.2f ms (%zu sentences; goal < 20 ms)\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100], latencies.back(),
                latencies.size());
  }

  void measureCpu(const std::vector<std::string>& texts) {
    auto [cpu, bytes] = speakAllOnBenchSink(*speech, texts);
    // Two bytes per sample at 22050 samples a second, so 441000 bytes make 10 s.
    double seconds = static_cast<double>(bytes) / (2 * 22050);
    // CPU per second of speech: 0.05 s of CPU over 10 s prints 5.00 ms.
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
