/*
 * Tests WavePlayback and its two free functions against an output that records every block and
 * finishes blocks on a simulated clock that only the console's delays move. LoopConsole ties the
 * event loop to the playback: message processing and each delay collect finished blocks, a delay
 * first advances the output's clock, and a key can be queued after a chosen number of delays. The
 * fixture gives the playback a RecordingSink over its own State, so tests read opened formats,
 * written blocks and resets from `sink`. Helpers build WAVE images from buildWaveHeader or field
 * by field, and each is fed to playWaveFile and often to playWaveImage.
 */
#include "speech/wave_playback.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fake_console.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// Records every block and finishes them on a clock that delays move.
class RecordingSink : public WaveSink {
 public:
  // Owned by the fixture and held by reference, because the playback owns the sink itself and
  // tests must still read what it saw.
  struct State {
    std::vector<WaveFormat> opened;
    std::vector<std::string> blocks;
    std::vector<double> ends;
    double now = 0;
    int resets = 0;
    // Returned by every open, so a test can make the output fail to open.
    int openError = 0;
  };
  explicit RecordingSink(State& state) : state_(state) {}
  int open(const WaveFormat& format) override {
    state_.opened.push_back(format);
    format_ = format;
    return state_.openError;
  }
  void close() override {}
  bool write(const uint8_t* data, size_t length) override {
    state_.blocks.emplace_back(reinterpret_cast<const char*>(data), length);
    // A block starts at the later of now and the previous block's end, so queued blocks play one
    // after another on the simulated clock.
    double start = pending_.empty() ? state_.now : std::max(state_.now, pending_.back());
    pending_.push_back(start + 1000.0 * length / format_.bytesPerSecond());
    return true;
  }
  int takeFinishedBlocks() override {
    int finished = 0;
    // Blocks finish in queue order and only once the clock has reached their end.
    while (!pending_.empty() && pending_.front() <= state_.now) {
      pending_.erase(pending_.begin());
      ++finished;
    }
    // Blocks discarded by reset count as finished exactly once, so the playback's queue count can
    // fall to zero after a stop.
    return finished + std::exchange(dropped_, 0);
  }
  void reset() override {
    ++state_.resets;
    dropped_ += static_cast<int>(pending_.size());
    pending_.clear();
  }
  // Not real time, so the playback moves this clock through advanceClock, driven by the console's
  // delays.
  bool realTime() const override { return false; }
  void advance(int milliseconds) override { state_.now += milliseconds; }

 private:
  State& state_;
  WaveFormat format_;
  std::vector<double> pending_;
  int dropped_ = 0;
};

// The console's event loop, as far as playback sees it: delays move the
// output's clock, and a key can arrive after so many delays.
class LoopConsole : public FakeConsole {
 public:
  void processMessages() override {
    if (playback) playback->collectFinishedBlocks();
  }
  void delayMs(int milliseconds) override {
    ++delays;
    // Stays -1 by default, and delays never reach -1, so no key arrives unless a test sets a
    // count.
    if (delays == keyAfterDelays) keys.push_back('x');
    // Moving the clock before collecting lets blocks whose end has just passed leave the queue
    // within the same delay.
    if (playback) {
      playback->advanceClock(milliseconds);
      playback->collectFinishedBlocks();
    }
  }
  WavePlayback* playback = nullptr;
  int delays = 0;
  int keyAfterDelays = -1;
};

std::string waveFile(std::string_view tag, const std::string& samples, uint32_t rate, uint16_t bits,
                     uint16_t channels) {
  std::string image = buildWaveHeader(samples.size(), rate, bits, channels) + samples;
  // Overwrites the first four bytes, so tests can try a tag other than "RIFF".
  image.replace(0, 4, tag);
  return image;
}

class WavePlaybackTest : public ::testing::Test {
 protected:
  // console, fs and sink are declared before playback and so are built first; the pointer is set
  // afterwards so that delays reach the playback.
  WavePlaybackTest() : playback(console, *fs, std::make_unique<RecordingSink>(sink)) { console.playback = &playback; }

  std::string file(std::string_view name, const std::string& contents) { return folder.write(name, contents); }

  LoopConsole console;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  RecordingSink::State sink;
  WavePlayback playback;
  TempFolder folder;
};

TEST(BuildWaveHeader, Fields) {
  std::string header = buildWaveHeader(1000, 11025, 8, 1);
  ASSERT_EQ(header.size(), 44u);
  EXPECT_EQ(header.substr(0, 4), "RIFF");
  EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(header.substr(36, 4), "data");
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(header[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(header[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(header[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(header[at + 3])) << 24;
  };
  // 1000 data bytes plus the 36 header bytes that follow the size field give 1036.
  EXPECT_EQ(u32(4), 1036u);
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u32(20) & 0xFFFF, 1u);       // PCM
  EXPECT_EQ(u32(20) >> 16, 1u);          // channels
  EXPECT_EQ(u32(24), 11025u);
  // Byte rate equals the sample rate for 8-bit mono.
  EXPECT_EQ(u32(28), 11025u);
  EXPECT_EQ(u32(32) & 0xFFFF, 1u);       // block align
  EXPECT_EQ(u32(32) >> 16, 8u);          // bits
  EXPECT_EQ(u32(40), 1000u);
}

// 8300 bytes split as 8192 + 108 would leave a last block under 256 bytes, so the first block is
// cut by 256 to 7936 and the last keeps 364.
TEST_F(WavePlaybackTest, DataChunkIsCutSoTheLastBlockKeeps256Bytes) {
  std::string name = file("a.wav", waveFile("RIFF", std::string(8300, 'a'), 11025, 8, 1));
  EXPECT_EQ(playback.playWaveFile(name), 0);
  ASSERT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.blocks[0].size(), 7936u);
  EXPECT_EQ(sink.blocks[1].size(), 364u);
  EXPECT_EQ(playback.queuedBlocks(), 0);  // waited for the end
}

TEST_F(WavePlaybackTest, ShortBlocksArePaddedWithSilenceAndEndOnSilence) {
  playback.configure({11025, 8, 1});
  std::string data(100, 'a');
  ASSERT_TRUE(playback.writeBlock(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  ASSERT_EQ(sink.blocks.size(), 1u);
  // 100 bytes become a 256-byte block: 99 data bytes followed by 157 bytes of 0x80, the 8-bit
  // silence value.
  std::string expected = std::string(99, 'a') + std::string(157, '\x80');
  EXPECT_EQ(sink.blocks[0], expected);
  std::string full(8192, 'b');
  ASSERT_TRUE(playback.writeBlock(reinterpret_cast<const uint8_t*>(full.data()), full.size()));
  EXPECT_EQ(sink.blocks[1], full);  // a full block is left as it is
}

TEST_F(WavePlaybackTest, FilesThatAreNotWaveFilesPlayNothing) {
  struct Case {
    std::string name;
    std::string contents;
    int result;
    size_t blocks;
  } cases[] = {
      {"minusculas.wav", waveFile("riff", std::string(300, 'a'), 11025, 8, 1), 0, 1},
      {"texto.wav", "isto não é som", -1, 0},
      {"sem_dados.wav", waveFile("RIFF", "", 11025, 8, 1).substr(0, 36), -1, 0},
      {"vazio.wav", "", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.blocks.clear();
    EXPECT_EQ(playback.playWaveFile(file(c.name, c.contents)), c.result);
    EXPECT_EQ(sink.blocks.size(), c.blocks);
  }
  EXPECT_EQ(playback.playWaveFile(folder.path() + "/falta.wav"), -1);
}

TEST_F(WavePlaybackTest, OtherChunksBeforeTheDataAreSkipped) {
  // A 4-byte LIST chunk sits between fmt and data; the data chunk declares 0x12C bytes, the 300
  // that follow.
  std::string image = buildWaveHeader(0, 11025, 8, 1).substr(0, 36) + "LIST" + std::string("\x04\0\0\0", 4) + "abcd" +
                      "data" + std::string("\x2C\x01\0\0", 4) + std::string(300, 'z');
  EXPECT_EQ(playback.playWaveFile(file("lista.wav", image)), 0);
  ASSERT_EQ(sink.blocks.size(), 1u);
  EXPECT_EQ(sink.blocks[0].substr(0, 299), std::string(299, 'z'));
}

// A RIFF WAVE built field by field: the fmt body, then chunks as given.
std::string riffWave(std::string_view fmtBody, std::string_view chunks) {
  auto u32 = [](size_t v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
  };
  // The body is padded to an even length as RIFF chunks are, while the size field keeps the
  // unpadded length.
  std::string fmt = "fmt " + u32(fmtBody.size()) + std::string(fmtBody) + std::string(fmtBody.size() % 2, '\0');
  return "RIFF" + u32(4 + fmt.size() + chunks.size()) + "WAVE" + fmt + std::string(chunks);
}

std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Bytes 20 to 35 of the header are the 16-byte fmt body; its first two bytes, the format tag,
  // are overwritten.
  std::string header = buildWaveHeader(0, rate, bits, channels).substr(20, 16);
  header[0] = static_cast<char>(tag & 0xFF);
  header[1] = static_cast<char>(tag >> 8);
  return header;
}

// The declared size may differ from the body, for chunks that claim more data than the file holds.
std::string chunk(std::string_view tag, std::string_view body, size_t declared) {
  std::string size(4, '\0');
  for (int i = 0; i < 4; ++i) size[i] = static_cast<char>((declared >> (8 * i)) & 0xFF);
  return std::string(tag) + size + std::string(body) + std::string(body.size() % 2, '\0');
}
std::string chunk(std::string_view tag, std::string_view body) { return chunk(tag, body, body.size()); }

// Every header either plays as what it says or is refused as a missing file
// is; none makes playback wait without end (a key is pressed for the test
// after many delays, and the count shows it).
TEST_F(WavePlaybackTest, BadHeadersPlayCorrectlyOrAreRefused) {
  const std::string sound(300, 'z');
  // An extensible fmt body, expected to play as 8-bit mono at 11025.
  std::string extensible = fmtBody(0xFFFE, 1, 11025, 8) + std::string("\x16\0\x08\0\x04\0\0\0\x01\0", 10) +
                           std::string(14, 'g');
  struct Case {
    std::string name;
    std::string contents;
    int result;
    std::vector<size_t> blocks;
    WaveFormat opened;
  } cases[] = {
      {"no_channels", riffWave(fmtBody(1, 0, 11025, 8), chunk("data", sound)), -1, {}, {}},
      {"four_bits", riffWave(fmtBody(1, 1, 11025, 4), chunk("data", sound)), -1, {}, {}},
      {"mu_law", riffWave(fmtBody(7, 1, 8000, 8), chunk("data", sound)), -1, {}, {}},
      {"adpcm", riffWave(fmtBody(2, 1, 11025, 4), chunk("data", sound)), -1, {}, {}},
      {"zero_rate", riffWave(fmtBody(1, 1, 0, 8), chunk("data", sound)), -1, {}, {}},
      {"huge_rate", riffWave(fmtBody(1, 2, 0xF0000000u, 16), chunk("data", sound)), -1, {}, {}},
      {"short_fmt", riffWave(fmtBody(1, 1, 11025, 8).substr(0, 14), chunk("data", sound)), -1, {}, {}},
      {"odd_chunk_before_data", riffWave(fmtBody(1, 1, 11025, 8), chunk("LIST", "abc") + chunk("data", sound)), 0,
       {300}, {11025, 8, 1}},
      {"odd_fmt", riffWave(fmtBody(1, 1, 11025, 8) + "x", chunk("data", sound)), 0, {300}, {11025, 8, 1}},
      {"extensible_pcm", riffWave(extensible, chunk("data", sound)), 0, {300}, {11025, 8, 1}},
      {"truncated_data", riffWave(fmtBody(1, 1, 11025, 8), chunk("data", sound, 10000)), 0, {300}, {11025, 8, 1}},
      {"stereo_16", riffWave(fmtBody(1, 2, 22050, 16), chunk("data", std::string(1000, 'a'))), 0, {1000},
       {22050, 16, 2}},
      {"partial_frame", riffWave(fmtBody(1, 1, 11025, 16), chunk("data", std::string(1001, 'a'))), 0, {1000},
       {11025, 16, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A different format here means each playable case must open the output anew, so `opened`
    // records exactly its format.
    playback.configure({8000, 8, 2});  // so that a playable file opens the output anew
    sink.blocks.clear();
    sink.opened.clear();
    console.delays = 0;
    // A key after 100000 delays ends any endless wait; staying below that count shows playback
    // finished by itself.
    console.keyAfterDelays = 100000;
    EXPECT_EQ(playback.playWaveFile(file(c.name + ".wav", c.contents)), c.result);
    EXPECT_LT(console.delays, 100000);
    std::vector<size_t> blocks;
    for (const std::string& block : sink.blocks) blocks.push_back(block.size());
    EXPECT_EQ(blocks, c.blocks);
    if (c.result == 0) {
      EXPECT_EQ(sink.opened, std::vector<WaveFormat>{c.opened});
    }
    sink.blocks.clear();
    // The same image in memory must give the same result and block count; it does not wait, so the
    // queue is drained below.
    EXPECT_EQ(playback.playWaveImage(c.contents), c.result);
    EXPECT_EQ(sink.blocks.size(), c.blocks.size());
    while (playback.busy()) console.delayMs(10);
  }
}

TEST_F(WavePlaybackTest, RapidPlaybackOfTheHighestRateStaysThere) {
  playback.rapidPlayback = true;
  // At kMaxRate rapid playback keeps the rate at kMaxRate rather than raising it 1.5 times.
  EXPECT_EQ(playback.playSamples(std::string(500, 'a'), WavePlayback::kMaxRate, 1, 8), 0);
  ASSERT_EQ(sink.opened.size(), 1u);
  EXPECT_EQ(sink.opened[0].rate, WavePlayback::kMaxRate);
  playback.rapidPlayback = false;
  // Zero channels is refused with kUnplayable.
  EXPECT_EQ(playback.playSamples(std::string(500, 'a'), 11025, 0, 8), WavePlayback::kUnplayable);
}

TEST_F(WavePlaybackTest, AKeyCutsALongFileWithinOneBlock) {
  // The key arrives on the third delay, while the 30-block file still fills the 16-block ring.
  console.keyAfterDelays = 3;
  std::string name = file("longo.wav", waveFile("RIFF", std::string(30 * 8192, 'a'), 11025, 8, 1));
  EXPECT_EQ(playback.playWaveFile(name), 0);
  EXPECT_LE(sink.blocks.size(), 17u);  // the ring was full when the key came; no block after it
  // Cutting playback resets the output, and the queue empties through the dropped-block count.
  EXPECT_GE(sink.resets, 1);
  EXPECT_EQ(playback.queuedBlocks(), 0);
  EXPECT_EQ(console.keys.size(), 1u);  // the key stays for the next reader
}

TEST_F(WavePlaybackTest, RapidPlaybackAndPeriodDroppingChangeTheFormat) {
  std::string samples16;
  for (int i = 0; i < 22050; ++i) {
    // A 20-sample pulse every 147 samples gives a clear pitch period of 147 samples.
    int16_t value = static_cast<int16_t>(8000 * ((i % 147) < 20 ? 1 : 0));  // a pulse every 147 samples
    samples16 += static_cast<char>(value & 0xFF);
    samples16 += static_cast<char>((value >> 8) & 0xFF);
  }
  std::string name = file("voz.wav", waveFile("RIFF", samples16, 22050, 16, 1));
  playback.periodDropping = true;
  playback.rapidPlayback = true;
  EXPECT_EQ(playback.playWaveFile(name), 0);
  ASSERT_FALSE(sink.opened.empty());
  // 22050 × 1.5 = 33075 from rapid playback; 8 bits because period dropping turns 16-bit samples
  // into 8-bit.
  EXPECT_EQ(sink.opened.back(), (WaveFormat{33075, 8, 1}));
  size_t played = 0;
  for (const std::string& block : sink.blocks) played += block.size();
  // Dropping every other period keeps roughly half of the samples, so the total lies between 35%
  // and 65%.
  EXPECT_GT(played, 22050u * 35 / 100);  // about half of the 22050 samples
  EXPECT_LT(played, 22050u * 65 / 100);
}

TEST_F(WavePlaybackTest, PeriodDroppingPrefersARecordedFastVersion) {
  // The 500-byte file in the "rapido" subfolder, with the same name, is played instead of the
  // 5000-byte one.
  file("som/rapido/msg.wav", waveFile("RIFF", std::string(500, 'r'), 11025, 8, 1));
  std::string name = file("som/msg.wav", waveFile("RIFF", std::string(5000, 'n'), 11025, 8, 1));
  playback.periodDropping = true;
  EXPECT_EQ(playback.playWaveFile(name), 0);
  ASSERT_EQ(sink.blocks.size(), 1u);
  EXPECT_EQ(sink.blocks[0].substr(0, 499), std::string(499, 'r'));
  EXPECT_TRUE(playback.periodDropping);  // switched back on afterwards
}

TEST_F(WavePlaybackTest, AnOutputThatCannotOpenReturnsItsError) {
  // The sink's open error 2 comes back as the result, and nothing is written.
  sink.openError = 2;
  EXPECT_EQ(playback.playWaveFile(file("a.wav", waveFile("RIFF", std::string(300, 'a'), 11025, 8, 1))), 2);
  EXPECT_TRUE(sink.blocks.empty());
}

TEST_F(WavePlaybackTest, NoWaitModeReturnsWithBlocksQueued) {
  playback.noWait = true;
  // 20000 bytes need more than one block, so in no-wait mode some are still queued on return.
  EXPECT_EQ(playback.playWaveFile(file("a.wav", waveFile("RIFF", std::string(20000, 'a'), 11025, 8, 1))), 0);
  EXPECT_GT(playback.queuedBlocks(), 0);
  while (playback.busy()) console.delayMs(10);
  EXPECT_EQ(playback.queuedBlocks(), 0);
}

TEST(DropPitchPeriods, ShortSoundsAreLeftAlone) {
  std::vector<uint8_t> samples(999, 128);
  // 999 samples come back with their length unchanged.
  EXPECT_EQ(dropPitchPeriods(samples.data(), samples.size(), 8, 11025), 999u);
  std::vector<uint8_t> sixteen = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00};
  // Six bytes of 16-bit samples become three 8-bit samples, kept in place at the start of the
  // buffer.
  EXPECT_EQ(dropPitchPeriods(sixteen.data(), sixteen.size(), 16, 11025), 3u);
  EXPECT_EQ(sixteen[0], 0x00);  // -32768 becomes 0
  EXPECT_EQ(sixteen[1], 0xFF);  // 32767 becomes 255
  EXPECT_EQ(sixteen[2], 0x80);  // 0 becomes 128
}

}  // namespace
}  // namespace tamiral
