// Voice server type 3, the Portuguese engine with our phoneme library and
// voice, as the runtime speaks through it:
//  - speed: seconds of speech made and queued per second of CPU for the
//    whole pipeline (text, MBROLA lines, our engine, samples, chunks) on
//    2000 words of running text (goal: at least 200 times real time), with
//    the text side and the phoneme library measured alone to show where the
//    time goes;
//  - latency: from handing a one-sentence text to the server to its first
//    chunk queued on the output (goal: under 30 ms).
//   marila_voice_bench [SENTENCES] [WORDS]
//     (default bench/voice_sentences.txt, 2000 words)
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_sink.h"
#include "platform/environment.h"
#include "platform/phoneme_library.h"
#include "speech/marila_voice_server.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "tests/support/capture_speech.h"
#include "tts/marila_engine.h"

namespace tamiral {
namespace {

size_t wordCount(const std::string& text) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string word; in >> word;) ++n;
  return n;
}

class Bench : public CaptureSpeechTest {
 public:
  void TestBody() override {}
  int run(const char* path, size_t words) {
    std::vector<std::string> all = readSentences(path);
    std::vector<std::string> texts;
    size_t taken = 0;
    for (size_t i = 0; !all.empty() && taken < words; ++i) {
      texts.push_back(all[i % all.size()]);
      taken += wordCount(texts.back());
    }
    if (texts.empty()) {
      std::fprintf(stderr, "no sentences in %s\n", path);
      return 2;
    }
    // Our library beside this program, named as a system one would be.
    startSpeech("SAPI=S\n[SERVFALA]\nTIPOSAPI=3\n[MARILATTS]\nBIBLIOTECA=" + readEnvironment().programFolder + "/" +
                kOurPhonemeLibrary + "\n");
    if (!speech->voiceServerActive()) {
      std::fprintf(stderr, "voice server type 3 did not open (libtamiral_phonemes.so and drive_c/ondrel/marilatts "
                           "must be in the program's build folder)\n");
      return 1;
    }
    // The latency first: after the speed run, sound still queued on its
    // virtual clock would hold up the first text here.
    measureLatency(all);
    measureSpeed(texts, taken);
    measureParts(texts);
    return 0;
  }

 private:
  void measureSpeed(const std::vector<std::string>& texts, size_t words) {
    auto [cpu, bytes] = speakAllOnBenchSink(*speech, texts);
    double seconds = static_cast<double>(bytes) / (2 * MarilaVoiceServer::kRate);
    std::printf("whole pipeline: %zu words in %zu sentences, %.1f s of speech made and queued with %.3f s of CPU: "
                "%.0f times real time (goal >= 200)\n",
                words, texts.size(), seconds, cpu, seconds / cpu);
  }

  // The text side alone (MBROLA lines), then the phoneme library alone on
  // those lines, each timed on its own.
  void measureParts(const std::vector<std::string>& texts) {
    MarilaEngine engine;
    if (!engine.load(*fs, marilaFiles(*settings))) return;
    std::vector<Lines> lines;
    double cpuBefore = cpuSeconds();
    for (const std::string& text : texts) lines.push_back(engine.mbrolaLines(text, 1.0, 0.8));
    double textCpu = cpuSeconds() - cpuBefore;

    std::unique_ptr<PhonemeLibrary> library = bindPhonemeLibrary(phonemeLibraryCandidates(*settings, *fs));
    if (!library || library->init(voiceDatabasePath(*settings, *fs)) < 0) return;
    library->setNoError(-63);
    std::vector<int16_t> buffer(32000);
    size_t samples = 0;
    cpuBefore = cpuSeconds();
    for (const Lines& text : lines) {
      library->reset();
      for (const std::string& line : text) {
        library->write(line + "\r\n");
        for (int n; (n = library->read(buffer.data(), static_cast<int>(buffer.size()))) > 0;) samples += n;
      }
      library->flush();
      for (int n; (n = library->read(buffer.data(), static_cast<int>(buffer.size()))) > 0;) samples += n;
    }
    double engineCpu = cpuSeconds() - cpuBefore;
    library->close();
    double seconds = static_cast<double>(samples) / MarilaVoiceServer::kRate;
    std::printf("  text to MBROLA lines alone: %.3f s of CPU (%.0f times real time)\n", textCpu, seconds / textCpu);
    std::printf("  phoneme library alone: %.3f s of CPU for %.1f s of samples (%.0f times real time)\n", engineCpu,
                seconds, seconds / engineCpu);
  }

  void measureLatency(const std::vector<std::string>& texts) {
    std::vector<double> latencies;
    size_t runs = std::min<size_t>(texts.size(), 100);
    for (size_t i = 0; i < runs; ++i) {
      auto sink = std::make_unique<BenchSink>(true);
      BenchSink* bench = sink.get();
      speech->useWaveSink(std::move(sink));
      auto start = BenchClock::now();
      speech->speak(texts[i]);
      if (bench->firstWrite)
        latencies.push_back(std::chrono::duration<double, std::milli>(*bench->firstWrite - start).count());
      speech->stop();
    }
    if (latencies.empty()) {
      std::printf("speak to first chunk queued: no chunk reached the output\n");
      return;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("speak to first chunk queued: median %.2f ms, 95th percentile %.2f ms, max %.2f ms "
                "(%zu one-sentence texts; goal < 30 ms)\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100], latencies.back(),
                latencies.size());
  }
};

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) {
  tamiral::Bench bench;
  return bench.run(argc > 1 ? argv[1] : "bench/voice_sentences.txt", argc > 2 ? std::stoul(argv[2]) : 2000);
}
