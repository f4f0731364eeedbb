#include "tts/phoneme_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tamiral {
namespace {

// A voice of three phonemes at 200 Hz (80-sample periods): "a" a pulse
// train, "s" a steady noise, "_" silence; every diphone is 400 samples of
// each phoneme with a mark every period.
constexpr int kPeriod = 80;
constexpr int kHalf = 400;

int16_t sampleOf(const std::string& phoneme, int i) {
  if (phoneme == "a") return static_cast<int16_t>(i % kPeriod < 10 ? 8000 : -1000);
  if (phoneme == "s") return static_cast<int16_t>(((i * 7919) % 2001) - 1000);
  return 0;
}

VoiceDatabase tinyVoice() {
  VoiceDatabase voice;
  voice.pitchTenths = 2000;
  const char* names[] = {"_", "a", "s"};
  for (const char* first : names)
    for (const char* second : names) {
      if (std::string(first) == "_" && std::string(second) == "_") continue;
      std::vector<int16_t> samples;
      Diphone d{first, second, 0, 0, kHalf, {}};
      for (int i = 0; i < 2 * kHalf; ++i) samples.push_back(sampleOf(i < kHalf ? first : second, i));
      for (int at = kPeriod / 2; at < 2 * kHalf; at += kPeriod) {
        bool voiced = std::string(at < kHalf ? first : second) == "a";
        d.marks.push_back(static_cast<uint16_t>(at | (voiced ? Diphone::kVoiced : 0)));
      }
      voice.add(std::move(d), samples);
    }
  return voice;
}

std::vector<int16_t> readAll(PhonemeEngine& engine) {
  std::vector<int16_t> out;
  int16_t buffer[1000];
  for (int n; (n = engine.read(buffer, 1000)) > 0;) out.insert(out.end(), buffer, buffer + n);
  return out;
}

std::vector<int16_t> speak(PhonemeEngine& engine, const std::vector<std::string>& lines) {
  std::vector<int16_t> out;
  for (const std::string& line : lines) {
    EXPECT_EQ(engine.write(line + "\r\n"), 0) << line;
    std::vector<int16_t> more = readAll(engine);
    out.insert(out.end(), more.begin(), more.end());
  }
  engine.flush();
  std::vector<int16_t> rest = readAll(engine);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The period (in samples) of the stretch [from, from + 400): the shortest
// lag that repeats it nearly as well as the best one (its multiples repeat
// it as well).
int strongestPeriod(const std::vector<int16_t>& s, size_t from) {
  std::vector<double> scores(201, -1);
  for (int lag = 20; lag <= 200; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < from + 400; ++i) {
      xy += double(s[i]) * s[i + lag];
      xx += double(s[i]) * s[i];
      yy += double(s[i + lag]) * s[i + lag];
    }
    scores[lag] = xy / std::sqrt(xx * yy + 1);
  }
  double best = *std::max_element(scores.begin(), scores.end());
  for (int lag = 20; lag <= 200; ++lag) {
    // A local peak close to the best.
    if (scores[lag] >= 0.8 * best && scores[lag] >= scores[lag - 1] && scores[lag] >= scores[lag + 1]) return lag;
  }
  return 0;
}

class PhonemeEngineTest : public ::testing::Test {
 protected:
  VoiceDatabase voice = tinyVoice();
  PhonemeEngine engine{voice};
};

TEST_F(PhonemeEngineTest, OutputLastsExactlyWhatTheLinesAsk) {
  struct Case {
    std::vector<std::string> lines;
    size_t samples;
  } cases[] = {
      {{"_ 20", "a 100 50 200", "s 50", "_ 20"}, 190 * 16},
      {{"a 10.5"}, 168},
      {{"a 0", "s 100"}, 1600},
      {{"; a comment", "", "a 100 0 180 100 220"}, 1600},
      {{"a 100000"}, 960000},  // held to a minute
  };
  for (const Case& c : cases) EXPECT_EQ(speak(engine, c.lines).size(), c.samples) << c.lines[0];
}

TEST_F(PhonemeEngineTest, VoicedSoundTakesThePitchTheLinesAsk) {
  struct Case {
    std::string line;
    double hz;
  } cases[] = {
      {"a 500 0 150 100 150", 150}, {"a 500 0 300 100 300", 300}, {"a 500", 200},  // the voice's own pitch
      {"a 500 50 0", 200},                                                         // a pitch of 0 says nothing
      {"a 500 50 20000", PhonemeEngine::kHighestPitch},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> out = speak(engine, {"_ 50", c.line, "_ 50"});
    ASSERT_EQ(out.size(), 600u * 16) << c.line;
    double expected = 16000 / c.hz;
    EXPECT_NEAR(strongestPeriod(out, 16 * 250), expected, expected * 0.03 + 1) << c.line;
  }
}

TEST_F(PhonemeEngineTest, SamplesAreReadableBeforeTheFlush) {
  for (const char* line : {"_ 50 50 200", "a 200 50 200", "s 100 50 200", "a 200 50 200", "_ 50 50 200"})
    ASSERT_EQ(engine.write(line), 0);
  EXPECT_GT(engine.readable(), 0u);
}

// Without any pitch point the engine waits for one, but not for ever: it
// holds the last pitch after a bounded number of phonemes, so a long text
// of bare lines neither stays silent nor piles up until its flush.
TEST_F(PhonemeEngineTest, LinesWithoutPitchWaitOnlySoLong) {
  ASSERT_EQ(engine.write("a 100\ns 100\na 100\n"), 0);
  EXPECT_EQ(engine.readable(), 0u);
  size_t written = 3;
  while (engine.readable() == 0 && written < 100) {
    ASSERT_EQ(engine.write(written % 2 ? "s 100" : "a 100"), 0);
    ++written;
  }
  EXPECT_LT(written, 40u);
  // Ten thousand more: what comes out keeps up with what goes in.
  size_t made = readAll(engine).size();
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(engine.write(i % 2 ? "s 100" : "a 100"), 0);
    made += readAll(engine).size();
  }
  EXPECT_GE(made, (written + 10000 - 40) * 1600);
}

TEST_F(PhonemeEngineTest, UnknownPhonemesAreSilentWithNoErrorAndFailWithout) {
  engine.setNoError(1);
  std::vector<int16_t> out = speak(engine, {"a 100 50 200", "zz 100", "a 100 50 200"});
  ASSERT_EQ(out.size(), 300u * 16);
  // Only the neighbours' last grains may reach into the silence.
  for (size_t i = 1600 + kPeriod; i < 3200 - kPeriod; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_NE(out[800], 0);

  engine.setNoError(0);
  engine.reset();
  EXPECT_EQ(engine.write("a 100\r\nzz 100\r\n"), PhonemeEngine::kUnknownPhoneme);
  EXPECT_EQ(engine.lastError(), PhonemeEngine::kUnknownPhoneme);
  EXPECT_EQ(engine.lastErrorText(), "unknown phoneme: zz");
}

TEST_F(PhonemeEngineTest, BadLinesFailWithoutNoErrorAndAreSkippedWithIt) {
  for (const char* line : {"a", "a x", "a 10 50", "a -5", "a nan", "a 10 50 x", "a 1e999"}) {
    engine.setNoError(0);
    engine.reset();
    EXPECT_EQ(engine.write(line), PhonemeEngine::kBadLine) << line;
    EXPECT_EQ(engine.lastErrorText(), std::string("bad line: ") + line);
    engine.setNoError(-63);
    EXPECT_EQ(engine.write(line), 0) << line;
    engine.flush();
    EXPECT_EQ(engine.readable(), 0u) << line;
  }
}

TEST_F(PhonemeEngineTest, ResetForgetsWhatWasWrittenAndHashFlushes) {
  ASSERT_EQ(engine.write("a 200 50 200\ns 200 50 200\na 200 50 200\n"), 0);
  engine.reset();
  EXPECT_EQ(engine.readable(), 0u);
  engine.flush();
  EXPECT_EQ(engine.readable(), 0u);
  ASSERT_EQ(engine.write("a 100\n#\n"), 0);
  EXPECT_EQ(engine.readable(), 1600u);
}

TEST(VoiceDatabaseTest, ReadsBackWhatItWroteAndFindsPairs) {
  VoiceDatabase voice = tinyVoice();
  VoiceDatabase copy;
  std::string error;
  ASSERT_TRUE(copy.load(voice.serialize(), error)) << error;
  EXPECT_EQ(copy.serialize(), voice.serialize());
  EXPECT_EQ(copy.diphones.size(), 8u);
  ASSERT_NE(copy.find("a", "s"), nullptr);
  EXPECT_EQ(copy.find("a", "s")->boundary, static_cast<uint32_t>(kHalf));
  EXPECT_EQ(copy.find("_", "_"), nullptr);
  EXPECT_TRUE(copy.knowsPhoneme("s"));
  EXPECT_FALSE(copy.knowsPhoneme("S"));
}

TEST(VoiceDatabaseTest, DamagedFilesAreRefusedWithAReason) {
  std::string good = tinyVoice().serialize();
  // Offsets into the first diphone record ("_" "a"): after the 20-byte
  // header and the two names, offset, count, boundary, mark count, marks.
  const size_t record = 20 + 4, count = record + 4, boundary = record + 8, firstMark = record + 16;
  auto changed = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
  struct Case {
    std::string bytes, error;
  } cases[] = {
      {"", "not a voice database"},
      {changed(0, "X"), "not a voice database"},
      {good.substr(0, 16), "damaged header"},
      {good.substr(0, 30), "damaged diphone 0"},
      {good.substr(0, good.size() - 1), "damaged samples"},
      {good + "x", "damaged samples"},
      {changed(count, std::string("\x00\x00\x00\x00", 4)), "diphone _-a does not fit its samples"},
      {changed(boundary, std::string("\xff\x0f\x00\x00", 4)), "diphone _-a does not fit its samples"},
      {changed(firstMark, std::string("\xff\x7f", 2)), "diphone _-a does not fit its samples"},
  };
  for (const Case& c : cases) {
    VoiceDatabase voice;
    std::string error;
    EXPECT_FALSE(voice.load(c.bytes, error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(voice.diphones.empty());
  }
}

}  // namespace
}  // namespace tamiral
