/*
 * Turns phoneme lines (a name, a length in ms, then pairs of position percent and pitch in Hz)
 * into 16-bit samples by joining recorded diphones with pitch-synchronous overlap-add. Each line
 * passes through write, writeLine and addPhone, which places the phoneme on a sample timeline and
 * merges its pitch points. planReady splits each phoneme whose neighbours are both known into an
 * entering half and a leaving half, each taken from a diphone. render adds windowed grains for
 * finished halves into acc_ and releases samples that no later grain can reach into out_, which
 * read drains. A line # flushes the utterance and restarts the timeline at zero.
 */
#include "tts/phoneme_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tamiral {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kWindowSteps = 1024;
// Periods of each half of a phoneme that are cross-faded with the other.
constexpr double kCrossFadePeriods = 2;
// Phonemes written without a pitch point after which the last pitch is
// held rather than waiting for the next point.
constexpr size_t kLongestWait = 32;
// Pause phoneme used at utterance edges and for joins the voice lacks.
const std::string kPause = "_";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) out.push_back(line.substr(start, at - start));
  }
  return out;
}

// A field is accepted only when from_chars consumes all of it and the value is finite, so 12ms or
// nan makes the line bad.
bool number(std::string_view text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

PhonemeEngine::PhonemeEngine(const VoiceDatabase& voice)
    : voice_(voice), sourcePeriod_(voice.rate * 10.0 / voice.pitchTenths) {
  window_.resize(kWindowSteps + 1);
  // Raised cosine falling from 1 at a grain's centre to 0 at its edge.
  for (size_t i = 0; i <= kWindowSteps; ++i) window_[i] = 0.5 + 0.5 * std::cos(kPi * i / kWindowSteps);
  startUtterance();
}

void PhonemeEngine::startUtterance() {
  phones_.clear();
  // Every utterance starts and ends on a pause of no length, so its first
  // and last phonemes come in from and go out to silence.
  phones_.push_back({kPause, true, 0, 0});
  halves_.clear();
  nextHalf_ = 0;
  pitch_.clear();
  end_ = nextMark_ = accStart_ = 0;
  acc_.clear();
  waiting_ = 0;
}

// Unlike startUtterance, this also drops unread samples, recorded joins and the last error.
void PhonemeEngine::reset() {
  startUtterance();
  out_.clear();
  joins.clear();
  lastError_ = kNoError;
  lastErrorText_.clear();
}

int PhonemeEngine::fail(int error, std::string text) {
  lastError_ = error;
  lastErrorText_ = std::move(text);
  return error;
}

// On the first error the remaining lines are not processed, but the lines before it have already
// been added.
int PhonemeEngine::write(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (int result = writeLine(trimmed(line)); result < 0) return result;
  }
  return 0;
}

int PhonemeEngine::writeLine(std::string_view line) {
  if (line.empty() || line.front() == ';') return 0;
  if (line == "#") {
    flush();
    return 0;
  }
  std::vector<std::string_view> fields = words(line);
  double ms = 0;
  std::vector<std::pair<double, double>> points;
  // The field count must be even, with a non-negative length followed by whole position and Hz
  // pairs.
  bool good = fields.size() >= 2 && fields.size() % 2 == 0 && number(fields[1], ms) && ms >= 0;
  for (size_t i = 2; good && i < fields.size(); i += 2) {
    double position = 0, hz = 0;
    good = number(fields[i], position) && number(fields[i + 1], hz);
    if (good) points.emplace_back(position, hz);
  }
  // With noError_ set, a bad line is dropped silently, and an unknown phoneme is still added but
  // marked unknown, so it sounds as silence.
  if (!good) return noError_ ? 0 : fail(kBadLine, "bad line: " + std::string(line));
  std::string name(fields[0]);
  bool known = voice_.knowsPhoneme(name);
  if (!known && !noError_) return fail(kUnknownPhoneme, "unknown phoneme: " + name);
  addPhone(std::move(name), ms, points);
  phones_.back().known = known;
  planReady();
  render(false);
  return 0;
}

void PhonemeEngine::addPhone(std::string name, double ms, const std::vector<std::pair<double, double>>& points) {
  // Length in samples after capping the ms value; 80 ms at rate 16000 is 1280 samples.
  double length = std::min(ms, kLongestPhonemeMs) * voice_.rate / 1000.0;
  phones_.push_back({std::move(name), true, end_, length});
  for (auto [position, hz] : points) {
    // A pitch of 0 or less says nothing; any other is kept within a voice's reach.
    if (!(hz > 0)) continue;
    // Position is a percentage of this phoneme: 50 on a phoneme starting at sample 1000 with
    // length 1280 places the point at 1640.
    double at = end_ + std::clamp(position, 0.0, 100.0) / 100.0 * length;
    PitchPoint point{at, std::clamp(hz, kLowestPitch, kHighestPitch)};
    // upper_bound puts a new point after any existing point with the same time, keeping arrival
    // order.
    auto place = std::upper_bound(pitch_.begin(), pitch_.end(), at,
                                  [](double t, const PitchPoint& p) { return t < p.at; });
    pitch_.insert(place, point);
  }
  end_ += length;
  // Counts phonemes since the last line that had pitch pairs, including pairs skipped for a Hz of
  // 0 or less. render stops waiting for pitch once this count reaches kLongestWait.
  ++waiting_;
  if (!points.empty()) waiting_ = 0;
}

// A phoneme's halves are known once the phonemes on both sides are.
void PhonemeEngine::planReady() {
  // The front phone is needed only as the previous neighbour, so after the middle phone is planned
  // the front is dropped and two phones remain.
  while (phones_.size() >= 3) {
    planPhone(phones_[0], phones_[1], phones_[2]);
    phones_.pop_front();
  }
}

// A pair the voice lacks, or one with an unknown phoneme (said as
// silence): each known phoneme comes from or goes to a pause.
const Diphone* PhonemeEngine::diphoneFor(const Phone& first, const Phone& second, bool entering) const {
  if (first.known && second.known)
    if (const Diphone* d = voice_.find(first.name, second.name)) return d;
  return entering ? voice_.find(kPause, second.name) : voice_.find(first.name, kPause);
}

void PhonemeEngine::planPhone(const Phone& previous, const Phone& phone, const Phone& next) {
  const Diphone* entering = phone.known ? diphoneFor(previous, phone, true) : nullptr;
  const Diphone* leaving = phone.known ? diphoneFor(phone, next, false) : nullptr;
  // in is the part of the entering diphone after its boundary, and out is the part of the leaving
  // diphone before its boundary; the phoneme's length is split between the halves in that ratio.
  // Example: in 600, out 400 and length 1000 put the middle 600 samples after the start.
  double in = entering ? entering->count - entering->boundary : 0;
  double out = leaving ? leaving->boundary : 0;
  double firstPart = in + out > 0 ? phone.length * in / (in + out) : phone.length / 2;
  double middle = phone.start + firstPart;
  // The entering half plays source samples boundary..count over start..middle; the leaving half
  // plays samples 0..boundary over middle..end.
  halves_.push_back({entering, entering ? double(entering->boundary) : 0, entering ? double(entering->count) : 0,
                     phone.start, middle, true});
  halves_.push_back({leaving, 0, out, middle, phone.start + phone.length, false});
}

bool PhonemeEngine::pitchKnownUntil(double at) const { return !pitch_.empty() && pitch_.back().at >= at; }

// Returns the base pitch when there are no points, the pitch of the nearest end point outside
// their range, and linear interpolation otherwise; points (0,100) and (1000,200) give 125 at 250.
double PhonemeEngine::pitchAt(double at) const {
  if (pitch_.empty()) return voice_.pitchTenths / 10.0;
  auto after = std::lower_bound(pitch_.begin(), pitch_.end(), at,
                                [](const PitchPoint& p, double t) { return p.at < t; });
  if (after == pitch_.begin()) return after->hz;
  if (after == pitch_.end()) return pitch_.back().hz;
  const PitchPoint& before = *(after - 1);
  // Equal times would divide by zero, so the later point's pitch is used.
  if (after->at <= before.at) return after->hz;
  return before.hz + (after->hz - before.hz) * (at - before.at) / (after->at - before.at);
}

// Adds one grain of the half's diphone, taken at the source place that
// output sample `at` maps to, and says whether it was voiced.
bool PhonemeEngine::grain(const Half& half, double at, double weight, double halfWidth) {
  if (!half.diphone || half.diphone->marks.empty() || weight <= 0) return false;
  const Diphone& d = *half.diphone;
  double span = half.end - half.start;
  // Linear map into the half's source range: a quarter of the way through the half lands a quarter
  // of the way from from to to.
  double source = span > 0 ? half.from + (at - half.start) * (half.to - half.from) / span : half.from;
  source = std::clamp(source, half.from, half.to);
  // The nearest mark inside the half, so a grain never comes from the other phoneme.
  auto after = std::lower_bound(d.marks.begin(), d.marks.end(), source,
                                [](uint16_t m, double s) { return Diphone::position(m) < s; });
  auto inside = [&](auto it) {
    return it != d.marks.end() && Diphone::position(*it) >= half.from && Diphone::position(*it) < half.to;
  };
  auto best = d.marks.end();
  if (inside(after)) best = after;
  if (after != d.marks.begin() && inside(after - 1) &&
      (best == d.marks.end() || source - Diphone::position(*(after - 1)) < Diphone::position(*best) - source))
    best = after - 1;
  // When no mark lies inside the half, the first mark at or after the source place is used, or the
  // last mark if none is.
  if (best == d.marks.end()) best = after == d.marks.end() ? after - 1 : after;
  long mark = Diphone::position(*best);
  long centre = std::lround(at);
  long width = std::max(1L, std::lround(halfWidth));
  const int16_t* samples = voice_.samples.data() + d.offset;
  // acc_ holds samples from accStart_ onward and grows with zeros to cover the grain's right edge.
  long needed = centre + width + 1 - static_cast<long>(accStart_);
  if (needed > static_cast<long>(acc_.size())) acc_.resize(needed, 0.0);
  for (long k = -width; k <= width; ++k) {
    long from = mark + k, to = centre + k - static_cast<long>(accStart_);
    // Source samples outside the diphone, and output positions already released, are skipped.
    if (from < 0 || from >= static_cast<long>(d.count) || to < 0) continue;
    double w = window_[static_cast<size_t>(std::labs(k) * static_cast<long>(kWindowSteps) / (width + 1))];
    acc_[to] += weight * w * samples[from];
  }
  return Diphone::voiced(*best);
}

void PhonemeEngine::render(bool final) {
  const double crossFade = kCrossFadePeriods * sourcePeriod_;
  while (nextHalf_ < halves_.size()) {
    const Half& half = halves_[nextHalf_];
    bool lookahead = nextHalf_ + 1 < halves_.size();
    // Unless final, a half waits until the next half is planned (its cross-fade partner) and pitch
    // points reach past the cross-fade; it stops waiting for pitch after kLongestWait phonemes
    // without pitch.
    if (!final && (!lookahead || (!pitchKnownUntil(half.end + crossFade) && waiting_ < kLongestWait))) break;
    while (nextMark_ < half.end) {
      double hz = pitchAt(nextMark_);
      double target = voice_.rate / hz;
      // The grain half-width is the target period kept between a quarter of a source period and
      // one full source period. With a 133-sample source period at rate 16000, 200 Hz gives 80,
      // and 800 Hz gives 20, which is raised to about 33.
      double width = std::min(sourcePeriod_, std::max(target, sourcePeriod_ / 4));
      // Near the middle of a phoneme its two halves are mixed.
      const Half* partner = nullptr;
      double own = 1;
      if (half.entersPhoneme && lookahead && half.end - nextMark_ < crossFade) {
        partner = &halves_[nextHalf_ + 1];
        // own falls from 1 to 0.5 over the last crossFade samples of the entering half and rises
        // back over the leaving half. Example: 133 samples before the end, with crossFade 266,
        // gives 0.75.
        own = 0.5 + (half.end - nextMark_) / (2 * crossFade);
      } else if (!half.entersPhoneme && nextHalf_ > 0 && halves_[nextHalf_ - 1].entersPhoneme &&
                 nextMark_ - half.start < crossFade) {
        partner = &halves_[nextHalf_ - 1];
        own = 0.5 + (nextMark_ - half.start) / (2 * crossFade);
      }
      bool voiced = grain(half, nextMark_, own, width);
      if (partner) grain(*partner, nextMark_, 1 - own, width);
      // Voiced grains are spaced by the wanted pitch period; unvoiced grains keep the source
      // period.
      nextMark_ += voiced ? target : sourcePeriod_;
    }
    if (recordJoins && half.entersPhoneme && half.end > half.start) joins.push_back(static_cast<size_t>(half.end));
    ++nextHalf_;
    // Grains still to come are centred at nextMark_ or later and reach back at most about one
    // source period, so samples before this point are final.
    release(nextMark_ - sourcePeriod_ - 2);
  }
  // The half before the next one stays for its cross-fade.
  while (nextHalf_ > 1) {
    halves_.pop_front();
    --nextHalf_;
  }
  while (pitch_.size() > 1 && pitch_[1].at < nextMark_ - sourcePeriod_) pitch_.pop_front();
}

void PhonemeEngine::release(double upTo) {
  // Samples from accStart_ up to floor(upTo) go to out_, scaled by volume_, rounded and clamped to
  // 16 bits; positions acc_ never reached come out as silence.
  long count = static_cast<long>(std::floor(upTo)) - static_cast<long>(accStart_);
  if (count <= 0) return;
  for (long i = 0; i < count; ++i) {
    double v = i < static_cast<long>(acc_.size()) ? acc_[i] * volume_ : 0.0;
    out_.push_back(static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)));
  }
  acc_.erase(acc_.begin(), acc_.begin() + std::min<long>(count, static_cast<long>(acc_.size())));
  accStart_ += count;
}

void PhonemeEngine::flush() {
  // The closing pause gives the last phoneme its next neighbour so that it can be planned; release
  // then emits the utterance up to its rounded end.
  phones_.push_back({kPause, true, end_, 0});
  planReady();
  render(true);
  release(std::round(end_));
  startUtterance();
}

int PhonemeEngine::read(int16_t* out, int wanted) {
  // A negative wanted counts as 0; returns how many samples were copied out and removed.
  int n = static_cast<int>(std::min<size_t>(out_.size(), std::max(0, wanted)));
  std::copy(out_.begin(), out_.begin() + n, out);
  out_.erase(out_.begin(), out_.begin() + n);
  return n;
}

}  // namespace tamiral
