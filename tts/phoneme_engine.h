// Our phoneme engine: MBROLA lines in, 16-bit samples at the voice's rate
// out. Each phoneme is made of the second half of the diphone that enters
// it and the first half of the one that leaves it, taken period by period
// (pitch-synchronous overlap-add) at the pitch the lines ask for, stretched
// or shortened to their durations; the two halves of a phoneme are
// cross-faded over a few periods so the join does not click.
//
// Samples are readable while lines are still being written: a diphone is
// made as soon as the phoneme after it and a pitch point at or after its
// end are known (or too many phonemes wait without one), and the flush
// makes the rest.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tts/voice_database.h"

namespace tamiral {

class PhonemeEngine {
 public:
  static constexpr double kLongestPhonemeMs = 60000;
  static constexpr double kLowestPitch = 40, kHighestPitch = 600;
  // Errors, as lastError() gives them.
  static constexpr int kNoError = 0, kBadLine = -1, kUnknownPhoneme = -2;

  explicit PhonemeEngine(const VoiceDatabase& voice);

  // Forgets everything written and not yet read.
  void reset();
  // Non-zero: unknown phonemes are said as silence and bad lines skipped,
  // instead of failing the write.
  void setNoError(int flag) { noError_ = flag; }
  int noError() const { return noError_; }

  // One or more lines (LF or CR LF ends each). 0, or a negative error when
  // a line fails and no-error is off; the lines before it are kept.
  int write(std::string_view text);
  // Ends the utterance: everything written becomes readable.
  void flush();
  // Up to `wanted` samples; 0 when none are ready.
  int read(int16_t* out, int wanted);
  size_t readable() const { return out_.size(); }

  int lastError() const { return lastError_; }
  const std::string& lastErrorText() const { return lastErrorText_; }
  void setVolumeRatio(double ratio) { volume_ = ratio; }
  double volumeRatio() const { return volume_; }

  // Where, in samples since the last flush, a phoneme's two halves met
  // (for the benchmark's count of rough joins); only while recordJoins.
  bool recordJoins = false;
  std::vector<size_t> joins;

 private:
  struct Phone {
    std::string name;
    bool known = true;
    double start = 0, length = 0;  // samples
  };
  // A stretch of output taken from one part of one diphone (or silence).
  struct Half {
    const Diphone* diphone = nullptr;
    double from = 0, to = 0;        // source samples
    double start = 0, end = 0;      // output samples
    bool entersPhoneme = false;     // the first half of a phoneme: a join follows
  };
  struct PitchPoint {
    double at, hz;
  };

  int fail(int error, std::string text);
  int writeLine(std::string_view line);
  void addPhone(std::string name, double ms, const std::vector<std::pair<double, double>>& points);
  void planReady();
  void planPhone(const Phone& previous, const Phone& phone, const Phone& next);
  const Diphone* diphoneFor(const Phone& first, const Phone& second, bool entering) const;
  void render(bool final);
  bool pitchKnownUntil(double at) const;
  double pitchAt(double at) const;
  bool grain(const Half& half, double at, double weight, double halfWidth);
  void release(double upTo);
  void startUtterance();

  const VoiceDatabase& voice_;
  double sourcePeriod_;
  std::vector<double> window_;
  int noError_ = 0;
  int lastError_ = kNoError;
  std::string lastErrorText_;
  double volume_ = 1.0;

  std::deque<Phone> phones_;    // the last planned one, then those still unplanned
  std::deque<Half> halves_;     // from the last one made (kept for cross-fades)
  size_t nextHalf_ = 0;
  std::deque<PitchPoint> pitch_;
  double end_ = 0;              // output samples the phonemes written so far take
  double nextMark_ = 0;
  double accStart_ = 0;         // output sample of acc_[0]
  std::vector<double> acc_;
  std::deque<int16_t> out_;
  size_t waiting_ = 0;          // phonemes written since the last pitch point
};

}  // namespace tamiral
