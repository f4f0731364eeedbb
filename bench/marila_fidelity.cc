// How close the two voices come to espeak-ng, the voice both were cut from.
//
// For each sentence, each voice says it, and espeak-ng says the same
// phonemes: for our phoneme engine the MBROLA lines' phonemes (each word
// with its longest full vowel stressed) in pt-br+f4, the variant our voice
// was cut from; for the built-in voice the phonemes of the units it played
// (the unit the player stresses stressed), in pt-br, the voice its units
// were cut from. Each reference is said twice: at the flat pitch the voice
// was cut at, so the figure is what the engine loses (joins, stretching,
// pitch changes) and not a difference of speakers or intonation; and with
// espeak-ng's own intonation, which adds how far each voice's pitch is from
// espeak-ng's.
//
// The distance is the mel-cepstral distortion after dynamic time warping,
// on one scale for both: 25 ms Hann frames every 5 ms, 26 mel bands from
// 50 Hz to 5000 Hz (below the built-in voice's 5.5 kHz Nyquist frequency,
// so its lower rate costs it nothing), cepstral coefficients 1-12 (c0, the
// level, left out), MCD = 10/ln 10 * sqrt(2 * sum of squared differences),
// frames more than 40 dB below a recording's loudest left out, averaged
// along the warping path; from the spectral envelope and from the spectrum
// with its harmonics (which shows pitch differences too).
//
// Then the joins of our engine (where the two halves of a phoneme meet)
// whose level jumps, or whose waveform does not go on from the period
// before it (phase), beyond a threshold; the same measures taken every
// 10 ms through espeak-ng's own speech show how often natural speech goes
// past the same thresholds.
//
//   marila_fidelity MARILATTS_FOLDER DIPHONE_FOLDER LETTERS_FOLDER SENTENCES OUTDIR [COUNT]
// writes, for the first sentence, OUTDIR/ours.wav and OUTDIR/builtin.wav
// and the flat-pitch references OUTDIR/espeak.wav and espeak-builtin.wav.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_sink.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "speech/marila_voice_server.h"
#include "speech/settings.h"
#include "tests/support/temp_folder.h"
#include "tools/espeak_audio.h"
#include "tools/marila_phonemes.h"
#include "tts/diphone_synth.h"
#include "tts/marila_engine.h"
#include "tts/phoneme_engine.h"
#include "tts/voice_database.h"

namespace tamiral {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBands = 26, kCoefficients = 12;
constexpr double kLowestHz = 50, kHighestHz = 5000;
constexpr double kSilenceDb = 40;
constexpr double kEnvelopeQuefrency = 0.002;  // seconds
constexpr int kEspeakRate = 175, kEspeakPitch = 50, kEspeakRange = 50;  // espeak-ng's defaults
// A level change of 6 dB (twice the amplitude) within 10 ms in the steady
// middle of a phoneme, where every join is, is plainly audible; natural
// speech does it at consonant onsets, not there.
constexpr double kLevelJumpDb = 6;
// Two periods of a voiced sound in a row correlate above 0.9; below 0.5
// the waveform after the join does not continue the one before it.
constexpr double kLeastContinuity = 0.5;
constexpr double kVoicedContinuity = 0.8;

struct Sound {
  std::vector<double> samples;  // full scale 1.0
  int rate = 0;
};

// ---- mel cepstra, distance and warping

void fft(std::vector<std::complex<double>>& a) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

double mel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double hzOfMel(double m) { return 700 * (std::pow(10, m / 2595) - 1); }

using Cepstra = std::vector<std::vector<double>>;

// Mel cepstra of a recording's frames louder than kSilenceDb below its
// loudest: from the log amplitude in each mel band, either of the
// spectrum itself (its harmonics included, so the pitch shows in the
// bands) or of its envelope (the spectrum's real cepstrum cut above
// kEnvelopeQuefrency, so any pitch below 500 Hz leaves it alone).
Cepstra melCepstra(const Sound& sound, bool envelope) {
  size_t frame = static_cast<size_t>(std::lround(0.025 * sound.rate));
  size_t hop = static_cast<size_t>(std::lround(0.005 * sound.rate));
  size_t size = 1;
  while (size < frame) size <<= 1;
  size_t lifter = static_cast<size_t>(kEnvelopeQuefrency * sound.rate);
  std::vector<double> edges(kBands + 2);
  for (int i = 0; i < kBands + 2; ++i)
    edges[i] = hzOfMel(mel(kLowestHz) + (mel(kHighestHz) - mel(kLowestHz)) * i / (kBands + 1));
  std::vector<std::vector<double>> logs;
  std::vector<double> levels;
  std::vector<std::complex<double>> buffer(size);
  std::vector<double> logAmplitude(size);
  for (size_t start = 0; start + frame <= sound.samples.size(); start += hop) {
    std::fill(buffer.begin(), buffer.end(), 0.0);
    for (size_t i = 0; i < frame; ++i)
      buffer[i] = sound.samples[start + i] * (0.5 - 0.5 * std::cos(2 * kPi * i / static_cast<double>(frame - 1)));
    fft(buffer);
    double total = 0;
    for (size_t k = 0; k < size; ++k) {
      double power = std::norm(buffer[k]);
      if (k < size / 2) total += power;
      logAmplitude[k] = 0.5 * std::log(power + 1e-12);
    }
    if (envelope) {
      // Real cepstrum, liftered, and back: the log spectrum, smoothed.
      for (size_t k = 0; k < size; ++k) buffer[k] = logAmplitude[k];
      fft(buffer);
      for (size_t q = lifter; q <= size - lifter; ++q) buffer[q] = 0;
      fft(buffer);
      for (size_t k = 0; k < size; ++k) logAmplitude[k] = buffer[k].real() / static_cast<double>(size);
    }
    std::vector<double> bands(kBands, 0.0), weights(kBands, 0.0);
    for (size_t k = 1; k < size / 2; ++k) {
      double hz = static_cast<double>(k) * sound.rate / static_cast<double>(size);
      for (int b = 0; b < kBands; ++b) {
        if (hz <= edges[b] || hz >= edges[b + 2]) continue;
        double weight = hz < edges[b + 1] ? (hz - edges[b]) / (edges[b + 1] - edges[b])
                                          : (edges[b + 2] - hz) / (edges[b + 2] - edges[b + 1]);
        bands[b] += weight * logAmplitude[k];
        weights[b] += weight;
      }
    }
    for (int b = 0; b < kBands; ++b) bands[b] /= std::max(weights[b], 1e-12);
    logs.push_back(bands);
    levels.push_back(10 * std::log10(total + 1e-12));
  }
  double loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
  Cepstra out;
  for (size_t f = 0; f < logs.size(); ++f) {
    if (levels[f] < loudest - kSilenceDb) continue;
    // Scaled as a cepstrum is (log amplitude = c0 + 2 sum c_n cos), so the
    // usual distortion formula gives decibels.
    std::vector<double> c(kCoefficients);
    for (int n = 1; n <= kCoefficients; ++n) {
      double sum = 0;
      for (int b = 0; b < kBands; ++b) sum += logs[f][b] * std::cos(kPi * n * (b + 0.5) / kBands);
      c[n - 1] = sum / kBands;
    }
    out.push_back(std::move(c));
  }
  return out;
}

double frameDistortion(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return 10 / std::log(10.0) * std::sqrt(2 * sum);
}

// Mean distortion along the cheapest path through both sequences (steps
// right, down and diagonal, each counted once).
double warpedDistortion(const Cepstra& a, const Cepstra& b) {
  if (a.empty() || b.empty()) return NAN;
  size_t n = a.size(), m = b.size();
  std::vector<double> cost(n * m), length(n * m);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < m; ++j) {
      double d = frameDistortion(a[i], b[j]);
      size_t at = i * m + j;
      if (i == 0 && j == 0) {
        cost[at] = d;
        length[at] = 1;
        continue;
      }
      double best = INFINITY, steps = 0;
      auto consider = [&](size_t from) {
        if (cost[from] < best) best = cost[from], steps = length[from];
      };
      if (i > 0) consider(at - m);
      if (j > 0) consider(at - 1);
      if (i > 0 && j > 0) consider(at - m - 1);
      cost[at] = best + d;
      length[at] = steps + 1;
    }
  return cost.back() / length.back();
}

// ---- joins

double rms(const std::vector<double>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// The best normalised correlation of the stretch of one period ending at
// `at` with the one starting there, over the periods of 70 to 500 Hz.
double continuity(const std::vector<double>& s, int rate, size_t at) {
  size_t shortest = static_cast<size_t>(rate / 500), longest = static_cast<size_t>(rate / 70);
  double best = -1;
  for (size_t lag = shortest; lag <= longest; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < lag; ++i) {
      double x = s[at - lag + i], y = s[at + i];
      xy += x * y, xx += x * x, yy += y * y;
    }
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

struct JoinShape {
  bool measured = false, voiced = false;
  double levelJumpDb = 0, continuity = 0;
};

JoinShape shapeAt(const std::vector<double>& s, int rate, size_t at) {
  JoinShape shape;
  size_t window = static_cast<size_t>(rate / 100), reach = 2 * static_cast<size_t>(rate / 70);
  if (at < reach || at + reach > s.size()) return shape;
  shape.measured = true;
  constexpr double kFloor = 0.00316;  // -50 dB of full scale: below it a level is silence
  shape.levelJumpDb = std::fabs(20 * std::log10((rms(s, at, window) + kFloor) / (rms(s, at - window, window) + kFloor)));
  // Voiced on both sides: each side continues its own previous period.
  size_t longest = static_cast<size_t>(rate / 70);
  shape.voiced = continuity(s, rate, at - longest) > kVoicedContinuity &&
                 continuity(s, rate, at + longest) > kVoicedContinuity;
  shape.continuity = continuity(s, rate, at);
  return shape;
}

struct JoinCounts {
  size_t joins = 0, voiced = 0, levelJumps = 0, phaseJumps = 0;
  void add(const JoinShape& shape) {
    if (!shape.measured) return;
    ++joins;
    if (shape.levelJumpDb > kLevelJumpDb) ++levelJumps;
    if (!shape.voiced) return;
    ++voiced;
    if (shape.continuity < kLeastContinuity) ++phaseJumps;
  }
  void print(const char* what) const {
    std::printf("  %s: %zu, %zu of them voiced on both sides; level jump above %.0f dB: %zu (%.1f%%); "
                "phase jump (continuity below %.1f, voiced): %zu (%.1f%%)\n",
                what, joins, voiced, kLevelJumpDb, levelJumps, 100.0 * levelJumps / std::max<size_t>(joins, 1),
                kLeastContinuity, phaseJumps, 100.0 * phaseJumps / std::max<size_t>(voiced, 1));
  }
};

// ---- the voices

Sound fromInt16(const std::vector<int16_t>& samples, int rate) {
  Sound sound{{}, rate};
  for (int16_t v : samples) sound.samples.push_back(v / 32768.0);
  return sound;
}

void writeWave(const std::string& path, const Sound& sound) {
  std::string data;
  for (double v : sound.samples) {
    auto n = static_cast<int16_t>(std::clamp(std::lround(v * 32768), -32768L, 32767L));
    data += static_cast<char>(n & 0xff);
    data += static_cast<char>((n >> 8) & 0xff);
  }
  std::ofstream(path, std::ios::binary) << pcm16WaveHeader(data.size(), static_cast<uint32_t>(sound.rate)) << data;
}

const marila_phonemes::Phoneme* ourPhoneme(const std::string& name) {
  for (const auto& p : marila_phonemes::kPhonemes)
    if (name == p.name) return &p;
  return nullptr;
}

// The lines' phonemes in espeak-ng's phoneme input: a word per ";word"
// comment, its longest full vowel stressed, pauses left to espeak-ng.
std::string espeakPhonemesOf(const Lines& lines) {
  std::string out;
  std::vector<std::pair<const marila_phonemes::Phoneme*, double>> word;
  auto endWord = [&] {
    size_t stressed = word.size();
    for (size_t i = 0; i < word.size(); ++i)
      if (word[i].first->kind == marila_phonemes::Kind::Vowel &&
          (stressed == word.size() || word[i].second > word[stressed].second))
        stressed = i;
    if (!word.empty()) out += out.empty() ? "" : " ";
    for (size_t i = 0; i < word.size(); ++i) {
      if (i == stressed) out += '\'';
      out += word[i].first->espeak;
    }
    word.clear();
  };
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] == ';') {
      endWord();
      continue;
    }
    std::istringstream in(line);
    std::string name;
    double ms = 0;
    in >> name >> ms;
    const marila_phonemes::Phoneme* p = ourPhoneme(name);
    if (p && p->kind != marila_phonemes::Kind::Pause) word.emplace_back(p, ms);
  }
  endWord();
  return "[[" + out + "]]";
}

std::map<std::string, std::string> unitPhonemes(const std::string& unitsTsv) {
  std::map<std::string, std::string> out;
  std::ifstream in(unitsTsv);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> columns;
    std::istringstream fields(line);
    for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
    if (columns.size() >= 3) {
      std::string joined;
      std::istringstream tokens(columns[2]);
      for (std::string token; tokens >> token;) joined += token;
      out[columns[0]] = joined;
    }
  }
  return out;
}

// Collects what the built-in voice plays, 8-bit at 11025 Hz.
class Collector : public UnitOutput {
 public:
  void playAndWait(std::string_view image) override {
    for (size_t i = UnitPlayer::kHeaderSize; i < image.size(); ++i)
      samples.push_back((static_cast<uint8_t>(image[i]) - 128) / 128.0);
  }
  bool cut() override { return false; }
  std::vector<double> samples;
};

// In this process rather than a forked child (synthesizeAlone): forked
// syntheses here now and then ended early, a sentence cut to half a second.
// A run makes the same calls in the same order, so it stays repeatable.
bool espeakSays(const std::string& phonemes, Sound& out) {
  espeak_audio::Synthesis synthesis;
  if (!espeak_audio::synthesize(phonemes, espeakPHONEMES, synthesis)) return false;
  out = fromInt16(synthesis.samples, espeak_audio::kVoiceRate);
  return !out.samples.empty();
}

std::string summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double mean = 0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(std::max<size_t>(values.size(), 1));
  char text[120];
  std::snprintf(text, sizeof text, "mean %.2f dB, median %.2f, worst %.2f", mean,
                values.empty() ? NAN : values[values.size() / 2], values.empty() ? NAN : values.back());
  return text;
}

// The distortions of one voice, sentence by sentence, by both measures.
struct Figures {
  std::vector<double> envelope, spectrum;
  void add(const Sound& voice, const Sound& reference) {
    envelope.push_back(warpedDistortion(melCepstra(voice, true), melCepstra(reference, true)));
    spectrum.push_back(warpedDistortion(melCepstra(voice, false), melCepstra(reference, false)));
  }
};

int run(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: marila_fidelity MARILATTS_FOLDER DIPHONE_FOLDER LETTERS_FOLDER SENTENCES OUTDIR [COUNT]\n");
    return 2;
  }
  std::string marilatts = argv[1], diphones = argv[2], letters = argv[3], outdir = argv[5];
  size_t count = argc > 6 ? std::stoul(argv[6]) : 50;
  std::vector<std::string> texts = readSentences(argv[4]);
  if (texts.size() > count) texts.resize(count);

  TempFolder folder;
  folder.write("config/Tamiral/Tamiral.ini", "[TRADUTOR]\nDIRDIFONES=" + diphones + "\nDIRLETRAS=" + letters +
                                                  "\nSAIDADEAUDIO=nenhuma\n[MARILATTS]\nDIR=" + marilatts + "/\n");
  Environment env;
  env.configHome = folder.path() + "/config";
  env.systemFolder = folder.path() + "/etc";
  Settings settings(env);
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();

  MarilaEngine text;
  if (!text.load(*fs, marilaFiles(settings))) {
    std::fprintf(stderr, "the rule files did not load: %s\n", text.engineMessage().c_str());
    return 1;
  }
  std::ifstream databaseFile(marilatts + "/br4", std::ios::binary);
  std::ostringstream bytes;
  bytes << databaseFile.rdbuf();
  VoiceDatabase voice;
  std::string error;
  if (!voice.load(bytes.str(), error)) {
    std::fprintf(stderr, "the voice did not load: %s\n", error.c_str());
    return 1;
  }
  PhonemeEngine engine(voice);
  engine.setNoError(-63);
  engine.recordJoins = true;

  Collector builtinOut;
  DiphoneSynth builtin(*fs, builtinOut);
  if (int code = builtin.init(settings); code != 0) {
    std::fprintf(stderr, "the built-in voice did not start: code %d\n", code);
    return 1;
  }
  builtin.setParams(400, 0, 100);
  std::map<std::string, std::string> units = unitPhonemes(diphones + "/units.tsv");
  std::string played;
  builtin.player().unitObserver = [&](std::string_view unit, bool found) {
    // Unit names are found without regard to case.
    std::string key(unit);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = units.find(key);
    if (!found || it == units.end()) return;
    // Every unit was recorded stressed; the one the player stresses is the
    // one with a capital vowel before any CIRC or TIL.
    std::string_view own = unit.substr(0, std::min(unit.find("CIRC"), unit.find("TIL")));
    bool stressed = own.find_first_of("AEIOU") != std::string_view::npos;
    played += stressed ? "'" : "";
    for (char c : it->second)
      if (c != '\'') played += c;
  };

  if (!espeak_audio::openVoice(false, error)) {
    std::fprintf(stderr, "espeak-ng: %s\n", error.c_str());
    return 1;
  }
  // [0]: the reference at the pitch the voice was cut at; [1]: with
  // espeak-ng's own intonation.
  Figures ours[2], theirs[2];
  JoinCounts joins, natural;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Our engine, at the voice server's factors for rate 0 and pitch 0.
    Lines lines = text.mbrolaLines(texts[i], 1.0, 0.8);
    engine.reset();
    for (const std::string& line : lines) engine.write(line + "\r\n");
    engine.flush();
    std::vector<int16_t> made(engine.readable());
    engine.read(made.data(), static_cast<int>(made.size()));
    Sound ourSound = fromInt16(made, static_cast<int>(voice.rate));
    for (size_t at : engine.joins) joins.add(shapeAt(ourSound.samples, ourSound.rate, at));

    // The built-in voice, then word by word again for the words of
    // espeak-ng's input.
    builtinOut.samples.clear();
    std::string phonetic = builtin.textToPhonetic(texts[i]);
    builtin.speakPhonetic(phonetic);
    Sound builtinSound{builtinOut.samples, 11025};
    std::string said;
    for (size_t open = phonetic.find('['); open != std::string::npos; open = phonetic.find('[', open + 1)) {
      size_t close = phonetic.find(']', open);
      if (close == std::string::npos) break;
      played.clear();
      builtin.speakPhonetic(phonetic.substr(open, close + 1 - open));
      if (played.empty()) continue;
      if (!said.empty()) said += ' ';
      said += played;
    }
    builtinOut.samples.clear();

    for (int intonation = 0; intonation < 2; ++intonation) {
      Sound reference, builtinReference;
      // espeak-ng's own rate; its pitch flat where voicecut and unitcut
      // held it, or its defaults. A voice change keeps these parameters,
      // so all three are set every time.
      auto set = [](int pitch, int range) {
        espeak_SetParameter(espeakRATE, kEspeakRate, 0);
        espeak_SetParameter(espeakPITCH, pitch, 0);
        espeak_SetParameter(espeakRANGE, range, 0);
      };
      espeak_SetVoiceByName("pt-br+f4");
      set(intonation ? kEspeakPitch : 80, intonation ? kEspeakRange : 0);
      bool good = espeakSays(espeakPhonemesOf(lines), reference);
      espeak_SetVoiceByName("pt-br");
      set(kEspeakPitch, intonation ? kEspeakRange : 0);
      good = good && espeakSays("[[" + said + "]]", builtinReference);
      if (!good) {
        std::fprintf(stderr, "espeak-ng did not say sentence %zu\n", i + 1);
        return 1;
      }
      ours[intonation].add(ourSound, reference);
      theirs[intonation].add(builtinSound, builtinReference);
      if (intonation)
        for (size_t at = 0; at < reference.samples.size(); at += static_cast<size_t>(reference.rate / 100))
          natural.add(shapeAt(reference.samples, reference.rate, at));
      if (i == 0 && !intonation) {
        writeWave(outdir + "/ours.wav", ourSound);
        writeWave(outdir + "/espeak.wav", reference);
        writeWave(outdir + "/builtin.wav", builtinSound);
        writeWave(outdir + "/espeak-builtin.wav", builtinReference);
      }
    }
  }
  espeak_audio::closeVoice();

  std::printf("mel-cepstral distortion after time warping, each voice against espeak-ng saying its phonemes, "
              "%zu sentences:\n", texts.size());
  const char* references[] = {"espeak-ng at the flat pitch each voice was cut at", "espeak-ng with its own intonation"};
  for (int intonation = 0; intonation < 2; ++intonation) {
    std::printf(" against %s\n  %-34s %-40s %s\n", references[intonation], "", "spectral envelope",
                "spectrum with its harmonics");
    std::printf("  %-34s %-40s %s\n", "our phoneme engine and voice br4", summary(ours[intonation].envelope).c_str(),
                summary(ours[intonation].spectrum).c_str());
    std::printf("  %-34s %-40s %s\n", "the built-in diphone voice", summary(theirs[intonation].envelope).c_str(),
                summary(theirs[intonation].spectrum).c_str());
    size_t closer = 0;
    for (size_t i = 0; i < texts.size(); ++i) closer += ours[intonation].envelope[i] < theirs[intonation].envelope[i];
    std::printf("  our engine the closer (envelope) in %zu of %zu sentences\n", closer, texts.size());
  }
  std::printf("joins:\n");
  joins.print("our engine's joins (the halves of a phoneme meeting)");
  natural.print("espeak-ng's own speech with its intonation, every 10 ms (how often natural speech passes them)");
  return 0;
}

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) { return tamiral::run(argc, argv); }
