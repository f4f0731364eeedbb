// voicecut DATABASE DFN
// Makes the Portuguese engine's voice: every diphone of its phoneme set said
// by espeak-ng's Brazilian voice (the f4 variant, whose flat pitch of about
// 230 Hz is the prosody's base pitch) inside a carrier word, cut from the
// middle of its first phoneme to the middle of its second, resampled to
// 16000 Hz, with pitch marks on every glottal pulse. Writes the database
// and the list of the diphones it holds (the .dfn file).
//
// espeak-ng drops or merges phoneme names without a word ("t" then "S"
// becomes "tS"), so every synthesis is checked against the phonemes asked
// for; a pair no carrier gives as asked is left out of both files and
// reported, and the prosody puts a glide or a pause between its phonemes.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/espeak_audio.h"
#include "tools/marila_phonemes.h"
#include "tts/voice_database.h"

namespace {

using espeak_audio::kVoiceRate;
using tamiral::Diphone;
using tamiral::VoiceDatabase;
using marila_phonemes::Kind;
using marila_phonemes::kPhonemes;
using marila_phonemes::Phoneme;

constexpr int kRate = 16000;
constexpr double kSourcePitch = 229.7;  // pt-br+f4 at espeakPITCH 80, range 0 (measured)
constexpr double kPeriod = kRate / kSourcePitch;
constexpr long kLongestHalf = kRate * 50 / 1000;     // transitions kept, steady parts trimmed
constexpr long kLongestClosure = kRate * 80 / 1000;  // how far before a burst its closure may start
constexpr long kPauseSamples = kRate * 20 / 1000;

bool vowelLike(Kind k) { return k == Kind::Vowel || k == Kind::Reduced; }

// A carrier: the phonemes asked for, which of them are the pair, and where
// the primary stress goes.
struct Carrier {
  std::vector<const Phoneme*> phonemes;
  size_t first = 0;  // index of the pair's first phoneme
  std::string text;
};

const Phoneme& named(const char* name) {
  for (const Phoneme& p : kPhonemes)
    if (std::string(p.name) == name) return p;
  std::abort();
}

// Each phoneme in a setting where it is natural: glides after a vowel (a
// nasal one for nasal glides), vowels after a consonant, consonants between
// vowels. `variant` 1 tries other neighbours for pairs the first ones spoil.
std::vector<const Phoneme*> leftContext(const Phoneme& p, int variant) {
  switch (p.kind) {
    case Kind::Pause: return {};
    case Kind::Glide: return {&named(variant == 1 ? "e" : "a")};
    case Kind::NasalGlide: return {&named(variant == 1 ? "on" : "an")};
    case Kind::Vowel:
    case Kind::Reduced: return {&named(variant == 1 ? "p" : "t")};
    default: return {&named(variant == 1 ? "i" : "a")};
  }
}

std::vector<const Phoneme*> rightContext(const Phoneme& p, int variant) {
  switch (p.kind) {
    case Kind::Pause: return {};
    case Kind::Stop:
    case Kind::Consonant: return {&named(variant == 1 ? "i" : "a")};
    default: return {&named(variant == 1 ? "p" : "t"), &named("a")};
  }
}

Carrier makeCarrier(const Phoneme& p1, const Phoneme& p2, int variant) {
  Carrier c;
  c.phonemes = leftContext(p1, variant);
  // Nothing of a word before a reduced vowel at the end: give it a stressed syllable.
  if (p2.kind == Kind::Pause && !vowelLike(p1.kind) && c.phonemes.empty()) c.phonemes = {&named("t"), &named("a")};
  if (p2.kind == Kind::Pause && p1.kind == Kind::Reduced) c.phonemes = {&named("t"), &named("a"), &named("t")};
  c.first = c.phonemes.size();
  c.phonemes.push_back(&p1);
  c.phonemes.push_back(&p2);
  for (const Phoneme* p : rightContext(p2, variant)) c.phonemes.push_back(p);
  // The pair's own vowel is stressed when it has one, so a vowel sounds the
  // same in the diphones on either side of it.
  size_t stressed = c.phonemes.size();
  for (size_t i : {c.first, c.first + 1})
    if (c.phonemes[i]->kind == Kind::Vowel && stressed == c.phonemes.size()) stressed = i;
  for (size_t i = 0; i < c.phonemes.size() && stressed == c.phonemes.size(); ++i)
    if (c.phonemes[i]->kind == Kind::Vowel) stressed = i;
  c.text = "[[";
  for (size_t i = 0; i < c.phonemes.size(); ++i) {
    if (c.phonemes[i]->kind == Kind::Pause) continue;
    if (i == stressed) c.text += "'";
    // A syllable mark between two consonants keeps espeak-ng from reading
    // them as one ("t" "s" as "ts", "*" "*" as "**").
    bool consonants = !vowelLike(p1.kind) && p1.kind != Kind::Pause && !vowelLike(p2.kind) && p2.kind != Kind::Pause;
    // The third try marks every pair that way (a vowel and "U" as "aU").
    if (i == c.first + 1 && i != stressed && (consonants || variant == 2)) c.text += "%";
    c.text += c.phonemes[i]->espeak;
  }
  c.text += "]]";
  return c;
}

// 22050 Hz to 16000 Hz: 441 input samples make 320 output ones, so 320
// phases of a Blackman-windowed sinc cut at 7.2 kHz serve every sample.
class Resampler {
 public:
  Resampler() {
    constexpr double kPi = 3.14159265358979323846;
    const double cutoff = 7200.0 / kVoiceRate;
    taps_.resize(kPhases * kTaps);
    for (int phase = 0; phase < kPhases; ++phase) {
      double fraction = static_cast<double>(phase) / kPhases;
      double sum = 0;
      for (int i = 0; i < kTaps; ++i) {
        double x = i - (kTaps / 2 - 1) - fraction;  // distance from the output instant
        double sinc = x == 0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * x) / (kPi * x);
        double w = (x + kTaps / 2.0) / kTaps;
        double window = 0.42 - 0.5 * std::cos(2 * kPi * w) + 0.08 * std::cos(4 * kPi * w);
        taps_[phase * kTaps + i] = sinc * window;
        sum += taps_[phase * kTaps + i];
      }
      for (int i = 0; i < kTaps; ++i) taps_[phase * kTaps + i] /= sum;
    }
  }
  std::vector<double> operator()(const std::vector<int16_t>& in) const {
    std::vector<double> out;
    for (long n = 0;; ++n) {
      long position = n * 441 / 320;
      int phase = static_cast<int>(n * 441 % 320);
      if (position >= static_cast<long>(in.size())) break;
      double acc = 0;
      for (int i = 0; i < kTaps; ++i) {
        long at = position + i - (kTaps / 2 - 1);
        if (at >= 0 && at < static_cast<long>(in.size())) acc += taps_[phase * kTaps + i] * in[at];
      }
      out.push_back(acc);
    }
    return out;
  }

 private:
  static constexpr int kPhases = 320, kTaps = 48;
  std::vector<double> taps_;
};

std::string withoutStress(std::string phoneme) {
  std::erase_if(phoneme, [](char c) { return c == '\'' || c == ','; });
  return phoneme;
}

// The events' start times (in 16 kHz samples) of the carrier's phonemes,
// pauses left out, or empty when espeak-ng did not say what was asked.
std::vector<long> checkedStarts(const Carrier& c, const std::vector<espeak_audio::PhonemeEvent>& events,
                                std::string& said) {
  std::vector<std::string> asked;
  for (const Phoneme* p : c.phonemes)
    if (p->kind != Kind::Pause) asked.push_back(p->espeak);
  std::vector<long> starts;
  std::vector<std::string> got;
  for (const auto& e : events) {
    std::string name = withoutStress(e.name);
    // ";" is the glide espeak-ng puts between i and a vowel: the transition
    // stays with the phoneme before it.
    if (name.starts_with("_") || name == ";") continue;
    got.push_back(name);
    starts.push_back(static_cast<long>(e.ms) * kRate / 1000);
  }
  said.clear();
  for (const std::string& g : got) said += g + " ";
  if (got != asked) return {};
  return starts;
}

double rms(const std::vector<double>& s, long from, long to) {
  from = std::max(0L, from);
  to = std::min<long>(to, static_cast<long>(s.size()));
  if (to <= from) return 0;
  double sum = 0;
  for (long i = from; i < to; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / (to - from));
}

// espeak-ng times a stop from its burst and counts the closure before it
// in the phoneme before: the closure starts where the level falls below a
// fifth of what the preceding sound had.
long closureStart(const std::vector<double>& s, long burst, long previousStart) {
  constexpr long kFrame = kRate * 5 / 1000;
  double loud = rms(s, previousStart, std::max(previousStart + kFrame, burst - kLongestClosure));
  long at = burst;
  while (at - kFrame > std::max(previousStart, burst - kLongestClosure) && rms(s, at - kFrame, at) < loud / 5)
    at -= kFrame;
  return at;
}

// Voiced where the signal repeats after one period of the flat pitch.
bool voicedAt(const std::vector<double>& s, long at) {
  long period = std::lround(kPeriod);
  long from = at - period, to = at + period;
  if (from < 0 || to + period > static_cast<long>(s.size())) return false;
  double xy = 0, xx = 0, yy = 0;
  for (long i = from; i < to; ++i) {
    xy += s[i] * s[i + period];
    xx += s[i] * s[i];
    yy += s[i + period] * s[i + period];
  }
  return xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > 0.6 && std::sqrt(xx / (to - from)) > 150;
}

struct Mark {
  long at;
  bool voiced;
};

// How alike the period around `a` is to the one around `b`.
double likeness(const std::vector<double>& s, long a, long b, long half) {
  double sum = 0;
  for (long k = -half; k < half; ++k) sum += s[a + k] * s[b + k];
  return sum;
}

// One mark per period. Where voicing starts, a mark goes on the largest
// peak of the smoothed signal (mostly the fundamental) within a period, so
// marks fall on the same point of the pulse in every carrier; after that
// each mark is one period on, moved by at most two samples to where the
// period looks most like the one before, which follows the pulses without
// jumping between peaks.
std::vector<Mark> pitchMarks(const std::vector<double>& s) {
  const long half = std::lround(kPeriod / 2);
  const long size = static_cast<long>(s.size());
  std::vector<double> smooth(s.size(), 0);
  double acc = 0;
  for (long i = 0; i < size; ++i) {
    acc += s[i];
    if (i >= 2 * half) acc -= s[i - 2 * half];
    if (i >= half) smooth[i - half] = acc;
  }
  std::vector<Mark> marks;
  double predicted = kPeriod / 2;
  for (long at = std::lround(predicted); at < size; at = std::lround(predicted)) {
    bool voiced = voicedAt(s, at);
    bool wasVoiced = !marks.empty() && marks.back().voiced;
    if (voiced && !wasVoiced) {
      long best = at;
      for (long k = std::max(0L, at - half); k < std::min(at + half, size); ++k)
        if (smooth[k] > smooth[best]) best = k;
      predicted = static_cast<double>(best);
    } else if (voiced && at - marks.back().at > half && at + half + 2 < size) {
      long best = at;
      double bestLikeness = -1e300;
      for (long k = at - 2; k <= at + 2; ++k) {
        double l = likeness(s, marks.back().at, k, half);
        if (l > bestLikeness) {
          bestLikeness = l;
          best = k;
        }
      }
      predicted += static_cast<double>(best - at);
    }
    at = std::lround(predicted);
    if (at >= size) break;
    if (marks.empty() || at > marks.back().at) marks.push_back({at, voiced});
    predicted += kPeriod;
  }
  return marks;
}

struct Cut {
  long start, boundary, end;
};

// The middle of phoneme i: of its closure for a stop, of its span otherwise.
long middleOf(Kind kind, size_t i, const std::vector<long>& spanStart, const std::vector<long>& burst) {
  if (kind == Kind::Stop) return (spanStart[i] + burst[i]) / 2;
  return (spanStart[i] + spanStart[i + 1]) / 2;
}

bool cutPair(const Carrier& c, const Resampler& resample, Diphone& diphone, std::vector<int16_t>& out,
             std::string& error) {
  espeak_audio::Synthesis synthesis;
  if (!espeak_audio::synthesizeAlone(c.text, espeakPHONEMES, synthesis)) {
    error = "espeak-ng failed";
    return false;
  }
  std::string said;
  std::vector<long> burst = checkedStarts(c, synthesis.phonemes, said);
  if (burst.empty()) {
    error = "said " + said;
    return false;
  }
  std::vector<double> s = resample(synthesis.samples);
  // Index the spoken phonemes (pauses are not spoken) and find each span.
  std::vector<size_t> spoken;
  for (size_t i = 0; i < c.phonemes.size(); ++i)
    if (c.phonemes[i]->kind != Kind::Pause) spoken.push_back(i);
  std::vector<long> spanStart(burst);
  for (size_t k = 0; k < spoken.size(); ++k)
    if (c.phonemes[spoken[k]]->kind == Kind::Stop)
      spanStart[k] = closureStart(s, burst[k], k > 0 ? burst[k - 1] : 0);
  spanStart.push_back(static_cast<long>(s.size()));
  burst.push_back(static_cast<long>(s.size()));
  // Spoken index of the pair's phonemes (one of them may be the pause).
  auto spokenIndex = [&](size_t i) { return static_cast<size_t>(std::find(spoken.begin(), spoken.end(), i) - spoken.begin()); };
  const Phoneme& p1 = *c.phonemes[c.first];
  const Phoneme& p2 = *c.phonemes[c.first + 1];
  Cut cut;
  std::vector<double> samples;
  if (p1.kind == Kind::Pause) {
    size_t k2 = spokenIndex(c.first + 1);
    cut = {spanStart[k2] - kPauseSamples, spanStart[k2], middleOf(p2.kind, k2, spanStart, burst)};
  } else {
    size_t k1 = spokenIndex(c.first);
    long middle1 = middleOf(p1.kind, k1, spanStart, burst);
    long boundary = spanStart[k1 + 1];
    long end = p2.kind == Kind::Pause ? std::min<long>(boundary + kPauseSamples, static_cast<long>(s.size()))
                                      : middleOf(p2.kind, k1 + 1, spanStart, burst);
    cut = {middle1, boundary, end};
    if (p1.kind == Kind::Stop) cut.start = std::max(cut.start, std::min(burst[k1] - 16, boundary - kLongestHalf));
  }
  if (p1.kind != Kind::Stop) cut.start = std::max(cut.start, cut.boundary - kLongestHalf);
  cut.end = std::min(cut.end, cut.boundary + kLongestHalf);
  // Pauses are silence, whatever espeak-ng left there: a sound going into
  // one fades out over 5 ms, so its grains never repeat a tail as a buzz.
  constexpr long kFade = kRate * 5 / 1000;
  for (long i = cut.start; i < cut.end; ++i) {
    double gain = 1;
    if (p1.kind == Kind::Pause && i < cut.boundary) gain = 0;
    if (p2.kind == Kind::Pause && i >= cut.boundary) gain = std::max(0.0, 1.0 - static_cast<double>(i - cut.boundary) / kFade);
    samples.push_back(i < 0 || i >= static_cast<long>(s.size()) ? 0.0 : gain * s[i]);
  }
  if (cut.end - cut.start < 2 || cut.boundary < cut.start || cut.boundary > cut.end) {
    error = "no room between the events";
    return false;
  }
  out.clear();
  for (double v : samples) {
    long rounded = std::lround(v);
    if (rounded > 32767 || rounded < -32768) {
      error = "clipped";
      return false;
    }
    out.push_back(static_cast<int16_t>(rounded));
  }
  diphone.first = p1.name;
  diphone.second = p2.name;
  diphone.boundary = static_cast<uint32_t>(cut.boundary - cut.start);
  diphone.marks.clear();
  for (const Mark& m : pitchMarks(samples))
    diphone.marks.push_back(static_cast<uint16_t>(m.at | (m.voiced ? Diphone::kVoiced : 0)));
  return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: voicecut DATABASE DFN\n";
    return 2;
  }
  std::string error;
  if (!espeak_audio::openVoice(true, error) || espeak_SetVoiceByName("pt-br+f4") != EE_OK) {
    std::cerr << "voicecut: " << (error.empty() ? "no pt-br+f4 voice" : error) << "\n";
    return 1;
  }
  espeak_SetParameter(espeakRANGE, 0, 0);
  espeak_SetParameter(espeakPITCH, 80, 0);
  Resampler resample;
  VoiceDatabase database;
  database.rate = kRate;
  database.pitchTenths = static_cast<uint32_t>(std::lround(kSourcePitch * 10));
  std::string dfn = "; The diphones of the voice br4, written by tools/voicecut with it.\r\n";
  int missing = 0;
  for (const Phoneme& p1 : kPhonemes) {
    for (const Phoneme& p2 : kPhonemes) {
      Diphone diphone;
      std::vector<int16_t> samples;
      // Two pauses in a row are silence; without the pair the prosody would
      // put a glide between them.
      if (p1.kind == Kind::Pause && p2.kind == Kind::Pause) {
        diphone = {p1.name, p2.name, 0, 0, static_cast<uint32_t>(kPauseSamples), {}};
        samples.assign(2 * kPauseSamples, 0);
        for (double at = kPeriod / 2; at < 2 * kPauseSamples; at += kPeriod)
          diphone.marks.push_back(static_cast<uint16_t>(std::lround(at)));
        database.add(std::move(diphone), samples);
        dfn += "_ _\r\n";
        continue;
      }
      std::string first, second;
      bool ok = cutPair(makeCarrier(p1, p2, 0), resample, diphone, samples, first) ||
                cutPair(makeCarrier(p1, p2, 1), resample, diphone, samples, second) ||
                cutPair(makeCarrier(p1, p2, 2), resample, diphone, samples, second);
      if (!ok) {
        std::cerr << "voicecut: no diphone " << p1.name << "-" << p2.name << ": " << makeCarrier(p1, p2, 0).text << " "
                  << first << "/ " << makeCarrier(p1, p2, 1).text << " " << second << "\n";
        ++missing;
        continue;
      }
      database.add(std::move(diphone), samples);
      dfn += std::string(p1.name) + " " + p2.name + "\r\n";
    }
  }
  espeak_audio::closeVoice();
  if (!writeFile(argv[1], database.serialize()) || !writeFile(argv[2], dfn)) {
    std::cerr << "voicecut: cannot write " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  std::cerr << "voicecut: " << database.diphones.size() << " diphones, " << missing << " left out, "
            << database.samples.size() << " samples\n";
  return 0;
}
