/*
 * Tests MarilaVoiceServer against a fake phoneme library that logs each call and makes samples on
 * demand, and against the real library loaded from disk. A case can set how many samples each line
 * or the flush yields, which write or read fails, and a hook that runs at each write. The capture
 * fixture records what reaches the wave output, so byte counts can be checked. The last tests load
 * the real library, once through the binder the runtime uses and once through its raw C entry
 * points with dlopen.
 */
#include "speech/marila_voice_server.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/capture_speech.h"

namespace tamiral {
namespace {

// Records every call; each phoneme line written makes `samplesPerLine`
// samples of 1000, readable at once, and the flush makes `samplesAtFlush`.
struct LibraryLog {
  // Each entry is a call's name and its argument; successful reads are not logged, only a failing
  // one.
  std::vector<std::string> calls;
  // Counts every call of the binder, including calls that return no library.
  int binds = 0;
  int failWriteNumber = 0;   // the n-th write of all (from 1) fails
  int failReadNumber = 0;    // the n-th read of all (from 1) fails
  int reads = 0;
  // What init returns; a negative value makes open fail.
  int initResult = 0;
  size_t samplesPerLine = 0, samplesAtFlush = 0;
  // Runs at each write before the failure check; tests use it to sample the capture or to press a
  // key mid-text.
  std::function<void()> onWrite;
  int writes = 0;
};

// Samples made by writes and the flush wait in pending_ until reads drain them.
class FakePhonemeLibrary : public PhonemeLibrary {
 public:
  explicit FakePhonemeLibrary(LibraryLog& log) : log_(log) {}
  int init(const std::string& path) override {
    log_.calls.push_back("init " + path);
    return log_.initResult;
  }
  void reset() override { log_.calls.push_back("reset"); }
  void setNoError(int flag) override { log_.calls.push_back("noerror " + std::to_string(flag)); }
  int write(const std::string& line) override {
    log_.calls.push_back("write " + line);
    if (log_.onWrite) log_.onWrite();
    // With failWriteNumber 0 this never matches, since the counter is 1 or more after the
    // increment; a failed write adds no samples.
    if (++log_.writes == log_.failWriteNumber) return -1;
    // Comment lines and a bare line end make no sound.
    if (!line.starts_with(";") && line != "\r\n") pending_ += log_.samplesPerLine;
    return 0;
  }
  void flush() override {
    log_.calls.push_back("flush");
    pending_ += log_.samplesAtFlush;
  }
  int read(int16_t* samples, int capacity) override {
    if (++log_.reads == log_.failReadNumber) {
      log_.calls.push_back("failed read");
      return -1;
    }
    // Reads give at most the capacity: the server asks for 32000 samples, so 32050 pending come
    // out as 32000 and then 50.
    int n = static_cast<int>(std::min<size_t>(pending_, static_cast<size_t>(capacity)));
    std::fill(samples, samples + n, int16_t{1000});
    pending_ -= static_cast<size_t>(n);
    return n;
  }
  void close() override { log_.calls.push_back("close"); }

 private:
  LibraryLog& log_;
  size_t pending_ = 0;
};

class MarilaVoiceServerTest : public CaptureSpeechTest {
 protected:
  void SetUp() override { startSpeech(std::string("[MARILATTS]\nDIR=") + TAMIRAL_MARILATTS_SOURCE + "\n"); }
  std::unique_ptr<MarilaVoiceServer> makeServer() {
    // The binder is called at open and again at each rebind; noLibrary makes it return nothing.
    return std::make_unique<MarilaVoiceServer>(*speech, console, *settings, *fs, [this]() -> std::unique_ptr<PhonemeLibrary> {
      ++log.binds;
      if (noLibrary) return nullptr;
      return std::make_unique<FakePhonemeLibrary>(log);
    });
  }
  std::vector<std::string> callsFrom(size_t first) const {
    return std::vector<std::string>(log.calls.begin() + static_cast<long>(first), log.calls.end());
  }

  LibraryLog log;
  bool noLibrary = false;
};

TEST_F(MarilaVoiceServerTest, OpensTheDatabaseThenSpeaksEachLineWithItsLineEnd) {
  auto server = makeServer();
  ASSERT_TRUE(server->open(1, 0, 0, 3));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"init " + fs->nativePath("c:\\ondrel\\marilatts\\br4"), "noerror 0"}));
  Lines lines = server->engine().mbrolaLines("Oi.", server->pitchFactor(), server->durationFactor());
  ASSERT_GE(lines.size(), 3u);
  size_t before = log.calls.size();
  server->speak("Oi.");
  std::vector<std::string> expected = {"reset", "noerror -63"};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() && i + 1 < lines.size()) continue;
    expected.push_back("write " + lines[i] + "\r\n");
  }
  expected.push_back("flush");
  EXPECT_EQ(callsFrom(before), expected);
  EXPECT_TRUE(server->lastSpeakSucceeded());

  // A blank text says nothing and calls nothing.
  before = log.calls.size();
  server->speak("   ");
  EXPECT_EQ(log.calls.size(), before);
}

// With 32050 samples at the flush, the first read gives 64000 bytes. The second read gives 100
// more, which would pass 64000, so the full chunk plays first. The 100 bytes left are padded to
// 256, for 64256 in all. With 0 samples nothing plays and no format is recorded.
TEST_F(MarilaVoiceServerTest, SoundGoesOutIn64000ByteChunksAndAShortLastOneIsPadded) {
  struct Case {
    size_t samplesAtFlush, capturedBytes;
  } cases[] = {
      {32000 + 50, 64000 + 256},  // the last chunk of 100 bytes is padded
      {32000 + 500, 64000 + 1000},
      {100, 256},
      {0, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh log, speech and capture file, so only its own bytes are
    // counted.
    log = LibraryLog();
    log.samplesAtFlush = c.samplesAtFlush;
    speech.reset();
    std::filesystem::remove(capturePath());
    startSpeech(std::string("[MARILATTS]\nDIR=") + TAMIRAL_MARILATTS_SOURCE + "\n");
    auto server = makeServer();
    ASSERT_TRUE(server->open(1, 0, 0, 3));
    server->speak("Bom dia.");
    waitWhileBusy(*server);
    EXPECT_EQ(capturedBytes(), c.capturedBytes) << c.samplesAtFlush;
    EXPECT_EQ(waveFormatOf(capturePath()).rate, c.capturedBytes ? 16000u : 0u);
  }
}

TEST_F(MarilaVoiceServerTest, AFullChunkPlaysWhileLaterLinesAreStillWritten) {
  // After two sounding lines the chunk would reach 80000 bytes, so the first 40000 play before the
  // next write; the capture is empty at the first write and has grown by the last.
  log.samplesPerLine = 20000;  // 40000 bytes a line
  std::vector<size_t> capturedAtWrite;
  log.onWrite = [&] { capturedAtWrite.push_back(capturedBytes()); };
  auto server = makeServer();
  ASSERT_TRUE(server->open(1, 0, 0, 3));
  server->speak("Bom dia a todos.");
  ASSERT_GE(capturedAtWrite.size(), 4u);
  EXPECT_EQ(capturedAtWrite.front(), 0u);
  EXPECT_GT(capturedAtWrite.back(), 0u);
}

// In the write case, the second write fails. In the read case, the second read fails. Either way
// the server closes the library, binds it again (two binds with the one at open), inits it and
// sets the no-error flag. The text then goes on with the next write, and the failed line's sound
// is lost.
TEST_F(MarilaVoiceServerTest, AFailedWriteOrReadStartsTheLibraryAgainAndTheTextGoesOn) {
  struct Case {
    int failWrite, failRead;
    std::string failure;  // the call that fails, just before the close
  } cases[] = {{2, 0, "write "}, {0, 2, "failed read"}};
  for (const Case& c : cases) {
    log = LibraryLog();
    log.failWriteNumber = c.failWrite;
    log.failReadNumber = c.failRead;
    auto server = makeServer();
    ASSERT_TRUE(server->open(1, 0, 0, 3));
    size_t before = log.calls.size();
    server->speak("Bom dia.");
    EXPECT_FALSE(server->lastSpeakSucceeded()) << c.failure;
    EXPECT_EQ(log.binds, 2) << c.failure;
    std::vector<std::string> calls = callsFrom(before);
    auto close = std::find(calls.begin(), calls.end(), "close");
    ASSERT_NE(close, calls.end()) << c.failure;
    ASSERT_NE(close, calls.begin());
    EXPECT_TRUE((close - 1)->starts_with(c.failure)) << *(close - 1);
    ASSERT_LT(close + 3, calls.end());
    EXPECT_EQ(*(close + 1), "init " + fs->nativePath("c:\\ondrel\\marilatts\\br4"));
    // The new library skips unknown phonemes as the first did, and gets
    // the next line.
    EXPECT_EQ(*(close + 2), "noerror -63");
    EXPECT_TRUE((close + 3)->starts_with("write ")) << *(close + 3);
    EXPECT_EQ(calls.back(), "flush");

    // The next text succeeds again, because speak resets the success flag at its start.
    server->speak("Bom dia.");
    EXPECT_TRUE(server->lastSpeakSucceeded()) << c.failure;
  }
}

// The flags are sampled at every write, so each one must be off throughout speak and back on after
// it. The 1000 flush samples come out as 2000 bytes, not shortened.
TEST_F(MarilaVoiceServerTest, TheSpeedProfilesPlaybackTricksAreOffWhileItSpeaks) {
  speech->wave().rapidPlayback = true;
  speech->wave().periodDropping = true;
  std::vector<bool> flags;
  log.onWrite = [&] { flags.push_back(speech->wave().rapidPlayback || speech->wave().periodDropping); };
  log.samplesAtFlush = 1000;
  auto server = makeServer();
  ASSERT_TRUE(server->open(1, 0, 0, 3));
  server->speak("Sim.");
  waitWhileBusy(*server);
  EXPECT_EQ(flags, std::vector<bool>(flags.size(), false));
  EXPECT_FALSE(flags.empty());
  EXPECT_TRUE(speech->wave().rapidPlayback && speech->wave().periodDropping);
  EXPECT_EQ(capturedBytes(), 2000u);  // as made: not shortened
}

TEST_F(MarilaVoiceServerTest, OpenFailsWithoutLibraryDatabaseOrRules) {
  noLibrary = true;
  EXPECT_FALSE(makeServer()->open(1, 0, 0, 3));
  noLibrary = false;

  // A failed init drops the library before any rule file is read.
  log.initResult = -1;
  EXPECT_FALSE(makeServer()->open(1, 0, 0, 3));
  log.initResult = 0;

  // A missing rules folder makes the engine's load fail after init, so open closes the library it
  // had initialised.
  startSpeech("[MARILATTS]\nDIR=" + folder.path() + "/nowhere\n");
  log.calls.clear();
  auto server = makeServer();
  EXPECT_FALSE(server->open(1, 0, 0, 3));
  EXPECT_EQ(log.calls.back(), "close");
}

TEST_F(MarilaVoiceServerTest, PitchAndRateBecomeFactorsThatNeverReachZero) {
  struct Case {
    int pitch, rate;
    double pitchFactor, durationFactor;
  } cases[] = {{0, 0, 1.0, 0.8}, {11, 3, 2.0, 0.6}, {-11, 12, 0.1, 0.1}, {-30, 100, 0.1, 0.1}};
  for (const Case& c : cases) {
    auto server = makeServer();
    ASSERT_TRUE(server->open(1, c.rate, c.pitch, 3));
    EXPECT_DOUBLE_EQ(server->pitchFactor(), c.pitchFactor) << c.pitch;
    EXPECT_DOUBLE_EQ(server->durationFactor(), c.durationFactor) << c.rate;
  }
}

TEST_F(MarilaVoiceServerTest, AKeyCutsTheRestOfTheText) {
  log.samplesPerLine = 20000;
  int writes = 0;
  // The key arrives during the third write. speak checks for a key after each line's read, clears
  // the chunk, stops playback and breaks, so there is no fourth write and nothing is left playing.
  log.onWrite = [&] {
    if (++writes == 3) console.keys.push_back('k');
  };
  auto server = makeServer();
  ASSERT_TRUE(server->open(1, 0, 0, 3));
  server->speak("Bom dia a todos os meus amigos.");
  EXPECT_EQ(writes, 3);
  EXPECT_FALSE(server->busy());
}

// Our own library and voice, bound as the runtime binds them.
TEST_F(MarilaVoiceServerTest, OurLibrarySpeaksWithOurVoice) {
  // With BIBLIOTECA set, phonemeLibraryCandidates gives only that path, so the binder loads the
  // built library.
  startSpeech(std::string("[MARILATTS]\nDIR=") + TAMIRAL_MARILATTS_SOURCE + "\nBIBLIOTECA=" + TAMIRAL_PHONEME_LIBRARY + "\n");
  MarilaVoiceServer server(*speech, console, *settings, *fs, [this] {
    return bindPhonemeLibrary(phonemeLibraryCandidates(*settings, *fs));
  });
  // The database is the committed one, in the build tree's drive c.
  ASSERT_TRUE(server.open(1, 0, 0, 3));
  Lines lines = server.engine().mbrolaLines("Bom dia.", server.pitchFactor(), server.durationFactor());
  double ms = 0;
  for (const std::string& line : lines)
    if (!line.empty() && line[0] != ';') ms += std::stod(line.substr(line.find(' ') + 1));
  server.speak("Bom dia.");
  waitWhileBusy(server);
  server.close();
  EXPECT_TRUE(server.lastSpeakSucceeded());
  EXPECT_EQ(waveFormatOf(capturePath()).rate, 16000u);
  // The wave output pads a last block below 256 bytes.
  EXPECT_GE(static_cast<double>(capturedBytes()), ms * 32);
  EXPECT_LT(static_cast<double>(capturedBytes()), ms * 32 + 256);
}

TEST_F(MarilaVoiceServerTest, ALibraryWithoutEveryEntryPointIsNotBound) {
  // A file that loads but lacks the entry points is refused, as is a missing file.
  EXPECT_EQ(bindPhonemeLibrary({TAMIRAL_CLOCK_SOUND_CARD}), nullptr);
  EXPECT_EQ(bindPhonemeLibrary({folder.path() + "/missing.so"}), nullptr);
  EXPECT_NE(bindPhonemeLibrary({TAMIRAL_PHONEME_LIBRARY}), nullptr);
}

// The library's own C entry points, as any caller of them sees them: no
// call before init or after close does anything but fail, a database that
// does not open is named, and unknown phonemes are silence only with the
// no-error flag.
TEST_F(MarilaVoiceServerTest, TheLibrarysEntryPointsFailCleanlyOutsideInitAndClose) {
  // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps them out of the global namespace.
  void* handle = dlopen(TAMIRAL_PHONEME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entry = [&](const char* name) {
    void* address = dlsym(handle, name);
    EXPECT_NE(address, nullptr) << name;
    return address;
  };
  auto init = reinterpret_cast<int (*)(char*)>(entry("init_MBR"));
  auto write = reinterpret_cast<int (*)(char*)>(entry("write_MBR"));
  auto flush = reinterpret_cast<int (*)()>(entry("flush_MBR"));
  auto read = reinterpret_cast<int (*)(short*, int)>(entry("read_MBR"));
  auto readType = reinterpret_cast<int (*)(void*, int, int)>(entry("readtype_MBR"));
  auto close = reinterpret_cast<void (*)()>(entry("close_MBR"));
  auto reset = reinterpret_cast<int (*)()>(entry("reset_MBR"));
  auto setNoError = reinterpret_cast<void (*)(int)>(entry("setNoError_MBR"));
  auto lastErrorText = reinterpret_cast<int (*)(char*, int)>(entry("lastErrorStr_MBR"));
  // The last error's text, read into a 200-byte buffer.
  auto message = [&] {
    char text[200];
    lastErrorText(text, sizeof text);
    return std::string(text);
  };
  std::vector<short> samples(32000);
  // An MBROLA line: phoneme, duration in ms, then position and pitch pairs; "zz" is not a phoneme
  // of the voice.
  std::string line = "a 100 50 200\r\n", unknown = "zz 100\r\n";
  std::string missing = folder.path() + "/missing", database = fs->nativePath("c:\\ondrel\\marilatts\\br4");

  // Before init every call fails, and the error text says why.
  EXPECT_LT(write(line.data()), 0);
  EXPECT_EQ(message(), "not initialised");
  EXPECT_LT(read(samples.data(), 32000), 0);
  EXPECT_LT(flush(), 0);
  EXPECT_LT(reset(), 0);
  EXPECT_LT(init(missing.data()), 0);
  EXPECT_EQ(message(), "cannot open the database " + missing);
  // A failed init leaves the library uninitialised, so writes still fail.
  EXPECT_LT(write(line.data()), 0);

  ASSERT_EQ(init(database.data()), 0) << message();
  setNoError(0);
  // With the no-error flag at 0, an unknown phoneme fails the write and is named in the error
  // text; reset clears it.
  EXPECT_LT(write(unknown.data()), 0);
  EXPECT_EQ(message(), "unknown phoneme: zz");
  EXPECT_EQ(reset(), 0);
  setNoError(-63);
  EXPECT_EQ(write(unknown.data()), 0);
  EXPECT_EQ(flush(), 0);
  // With -63, the 100 ms of "zz" become silence: 100 ms at 16000 Hz is 1600 samples, all zero.
  EXPECT_EQ(read(samples.data(), 32000), 1600);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 1600, [](short v) { return v == 0; }));
  EXPECT_LT(readType(samples.data(), 32000, 1), 0);

  close();
  // After close, calls fail again as they did before init.
  EXPECT_LT(write(line.data()), 0);
  EXPECT_LT(read(samples.data(), 32000), 0);
  dlclose(handle);
}

}  // namespace
}  // namespace tamiral
