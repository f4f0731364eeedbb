/*
 * Plays PCM WAVE data through a WaveSink in queued blocks. playWaveFile and playWaveImage walk the
 * RIFF chunks, refuse anything but 8- or 16-bit mono or stereo PCM, and pass the data to
 * playSamples, which configures the sink, can shorten each block by dropping pitch periods, and
 * hands blocks to writeBlock. queued_ counts blocks given to the sink; collectFinishedBlocks
 * lowers it from the sink's report when busy or stop is polled or, for real-time sinks, from a
 * timer set at the oldest block's end. A key press cuts playback by resetting the sink.
 */
#include "speech/wave_playback.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/talking_console.h"
#include "text/text.h"

namespace tamiral {

namespace {

// writeBlock waits at most 40 times 50 ms, two seconds, for room in a full queue.
constexpr int kFullQueueTries = 40;
constexpr int kFullQueueDelayMs = 50;

void put16(std::string& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

uint32_t get16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8);
}

uint32_t get32(std::string_view bytes, size_t at) { return get16(bytes, at) | (get16(bytes, at + 2) << 16); }

bool sameTag(std::string_view bytes, size_t at, std::string_view tag) {
  return bytes.size() >= at + tag.size() && equalsKeyword(bytes.substr(at, tag.size()), tag);
}

// Position of the largest sample in [from, to] (the first on ties).
size_t peakBetween(const uint8_t* samples, size_t from, size_t to) {
  size_t peak = from;
  for (size_t i = from + 1; i <= to; ++i) {
    if (samples[i] > samples[peak]) peak = i;
  }
  return peak;
}

constexpr uint32_t kPcmTag = 1;
constexpr uint32_t kExtensibleTag = 0xFFFE;

struct FormatChunk {
  bool pcm = false;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

// The extensible form carries its real format tag as the first two bytes of
// the sub-format at offset 24.
FormatChunk readFormat(std::string_view body) {
  FormatChunk format;
  if (body.size() < 16) return format;
  uint32_t tag = get16(body, 0);
  // A body under 16 bytes leaves pcm false; the extensible tag counts only with its full 40-byte
  // body.
  format.pcm = tag == kPcmTag || (tag == kExtensibleTag && body.size() >= 40 && get16(body, 24) == kPcmTag);
  format.channels = static_cast<uint16_t>(get16(body, 2));
  format.rate = get32(body, 4);
  format.bits = static_cast<uint16_t>(get16(body, 14));
  return format;
}

bool playableFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0 &&
         rate <= WavePlayback::kMaxRate;
}

// Compressed sound (mu-law, ADPCM...) would play as noise, and a header without
// channels or whole bytes per sample gives no rate to time it by.
bool playable(const FormatChunk& format) {
  return format.pcm && playableFormat(format.rate, format.channels, format.bits);
}

// RIFF chunks of odd size are followed by one pad byte.
size_t paddedSize(size_t size) { return size + (size & 1); }

// The size of the next piece of a data chunk: 8192 bytes, except that the
// last piece is kept at 256 bytes or more.
size_t nextPieceSize(size_t remaining) {
  // Between 8192 and 8448 bytes a full piece would leave under 256, so 7936 is taken: 8300 splits
  // into 7936 and 364.
  if (remaining > 8192 && remaining < 8448) return 7936;
  return std::min<size_t>(remaining, 8192);
}

}  // namespace

std::string buildWaveHeader(size_t dataLength, uint32_t rate, uint16_t bits, uint16_t channels) {
  std::string header = "RIFF----WAVEfmt ";
  header.resize(44, '\0');
  put32(header, 4, static_cast<uint32_t>(dataLength + 36));
  put32(header, 16, 16);
  put16(header, 20, 1);
  put16(header, 22, channels);
  put32(header, 24, rate);
  // The byte rate is rate times channels times bytes per sample: 11025 for 8-bit mono at 11025 Hz.
  put32(header, 28, rate * channels * (bits / 8u));
  put16(header, 32, 1);
  put16(header, 34, bits);
  header.replace(36, 4, "data");
  put32(header, 40, static_cast<uint32_t>(dataLength));
  return header;
}

// Shortens a block in place and returns its new length in 8-bit unsigned samples. From a peak near
// sample 200 (800 at rates other than 11025), it finds two further peaks 80 to 130 samples apart
// (four times that elsewhere) and keeps only the span between them, so every other pitch period is
// skipped.
size_t dropPitchPeriods(uint8_t* samples, size_t length, uint16_t bits, uint32_t rate) {
  size_t n = length;
  if (bits == 16) {
    n = length / 2;
    // 16-bit input keeps each high byte with its sign bit flipped, halving the length.
    for (size_t i = 0; i < n; ++i) samples[i] = static_cast<uint8_t>(samples[2 * i + 1] ^ 0x80);
  }
  // Short blocks are returned unchanged apart from that narrowing.
  if (n < 1000) return n;
  const size_t scale = rate == 11025 ? 1 : 4;
  const size_t start = 200 * scale, minimum = 80 * scale, width = 50 * scale;
  if (n < start + minimum + width + 1) return n;
  size_t read = peakBetween(samples, start, start + minimum + width);
  size_t write = read;
  // Stops while two more search windows still fit before n, so peakBetween never reads past the
  // block.
  while (n > 2 * (minimum + width) + read) {
    size_t p1 = peakBetween(samples, read + minimum, read + minimum + width);
    size_t p2 = peakBetween(samples, p1 + minimum, p1 + minimum + width);
    std::memmove(samples + write, samples + p1, p2 - p1 + 1);
    write += p2 - p1 + 1;
    read = p2;
  }
  // Copying goes on until a sample within 20 of silence, so the block ends near a zero crossing
  // rather than mid-wave.
  while (read < n && write < n && std::abs(static_cast<int>(samples[write]) - 128) > 20) {
    samples[write++] = samples[read++];
  }
  return write;
}

bool WavePlayback::keyPressed() { return host_.keyPressed(); }

WavePlayback::~WavePlayback() {
  // The pending timer's callback holds this, so it must not outlive the object.
  if (completionTimer_ != 0) host_.eventLoop().remove(completionTimer_);
}

// A real-time output that knows its position is looked at when its oldest
// block ends, not every few milliseconds. The timer is at least 2 ms away,
// so a device a little behind its own estimate is not asked in a busy loop.
void WavePlayback::armCompletionTimer() {
  // One timer at a time and none with an empty queue; a negative estimate leaves the sink to
  // polling.
  if (completionTimer_ != 0 || queued_ == 0 || !sink_->realTime()) return;
  int untilEnd = sink_->millisecondsToNextBlockEnd();
  if (untilEnd < 0) return;
  completionTimer_ = host_.eventLoop().addTimer(std::max(untilEnd, 2), [this] {
    // Cleared first so collectFinishedBlocks can arm the timer for the next block.
    completionTimer_ = 0;
    collectFinishedBlocks();
  });
}

int WavePlayback::configure(const WaveFormat& format) {
  if (open_ && format == format_) return 0;
  // Changing format waits until the queued blocks finish, or a key cuts them, before closing the
  // sink.
  if (open_) {
    while (busy()) host_.delayMs(10);
    sink_->close();
    open_ = false;
  }
  format_ = format;
  int result = sink_->open(format);
  open_ = result == 0;
  // The callback is cleared before it runs, so it sees only the first open's result.
  if (onFirstOpen) std::exchange(onFirstOpen, nullptr)(result);
  return result;
}

bool WavePlayback::writeBlock(const uint8_t* data, size_t length) {
  for (int tries = 0; queued_ >= kQueueLimit && tries < kFullQueueTries; ++tries) {
    host_.processMessages();
    host_.delayMs(kFullQueueDelayMs);
  }
  if (queued_ >= kQueueLimit || !open_) return false;
  // Anything past one block is not queued.
  length = std::min(length, kBlockSize);
  // A trailing part of a frame cannot be played.
  length -= length % std::max(1u, format_.channels * (format_.bits / 8u));
  if (length == 0) return true;
  bool byteMono = format_.bits == 8 && format_.channels == 1;
  char silence = format_.bits == 8 ? static_cast<char>(128) : '\0';
  block_.assign(reinterpret_cast<const char*>(data), length);
  // Short blocks are padded with silence: 128 for 8-bit, zero for 16-bit.
  if (block_.size() < kMinimumBlock) block_.resize(kMinimumBlock, silence);
  // A block that is not full ends on silence, so consecutive pieces do not click.
  if (byteMono && length > 0 && length != kBlockSize) block_[length - 1] = static_cast<char>(128);
  if (!sink_->write(reinterpret_cast<const uint8_t*>(block_.data()), block_.size())) return false;
  ++queued_;
  armCompletionTimer();
  return true;
}

void WavePlayback::collectFinishedBlocks() {
  int finished = sink_->takeFinishedBlocks();
  // Clamped so a sink reporting more blocks than were counted leaves zero, not a negative count.
  queued_ = std::max(0, queued_ - finished);
  armCompletionTimer();
}

bool WavePlayback::busy() {
  host_.processMessages();
  // An empty queue also goes through stop, which still pumps messages.
  if (keyPressed() || queued_ == 0) stop();
  return queued_ > 0;
}

void WavePlayback::stop() {
  if (open_ && queued_ > 0) {
    // The sink discards its queued audio; the count is then taken back from the sink's report.
    sink_->reset();
    collectFinishedBlocks();
  }
  host_.processMessages();
}

int WavePlayback::playSamples(std::string samples, uint32_t rate, uint16_t channels, uint16_t bits) {
  if (!playableFormat(rate, channels, bits)) return kUnplayable;
  // Raised by half and capped at kMaxRate: 11025 becomes 16537.
  if (rapidPlayback) rate = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rate} * 3 / 2, kMaxRate));
  bool dropping = periodDropping && channels == 1;
  // Dropping narrows 16-bit mono to 8 bits, so the sink opens at 8 bits; stereo is never dropped.
  uint16_t deviceBits = dropping && bits == 16 ? 8 : bits;
  if (int result = configure({rate, deviceBits, channels}); result != 0) return result;
  auto* data = reinterpret_cast<uint8_t*>(samples.data());
  size_t length = samples.size();
  while (length > 0) {
    while (queued_ >= kQueueLimit) {
      if (keyPressed()) {
        stop();
        return 0;
      }
      host_.delayMs(10);
    }
    if (keyPressed()) {
      stop();
      break;
    }
    size_t n = std::min(length, kBlockSize);
    // The source moves on by the full n even when dropping queues fewer bytes.
    size_t queuedLength = dropping ? dropPitchPeriods(data, n, bits, rate) : n;
    writeBlock(data, queuedLength);
    data += n;
    length -= n;
  }
  return 0;
}

int WavePlayback::playWaveImage(std::string_view image) {
  if (!sameTag(image, 0, "RIFF") || !sameTag(image, 12, "FMT ") || image.size() < 20) return kUnplayable;
  size_t fmtSize = get32(image, 16);
  if (image.size() - 20 < fmtSize) return kUnplayable;
  FormatChunk format = readFormat(image.substr(20, fmtSize));
  if (!playable(format)) return kUnplayable;
  // Chunks after the format chunk are walked by padded size; a data chunk longer than the image is
  // cut at its end.
  for (size_t at = 20 + paddedSize(fmtSize); at + 8 <= image.size();) {
    size_t size = get32(image, at + 4);
    if (sameTag(image, at, "DATA")) {
      std::string_view data = image.substr(at + 8, std::min(size, image.size() - at - 8));
      return playSamples(std::string(data), format.rate, format.channels, format.bits);
    }
    at += 8 + paddedSize(size);
  }
  return kUnplayable;
}

int WavePlayback::playWaveFile(std::string_view name) {
  if (keyPressed()) {
    stop();
    return 0;
  }
  // A copy in a "rapido\" subfolder beside the file is played instead, with dropping off for that
  // call only.
  if (periodDropping) {
    size_t slash = name.find_last_of("\\/");
    std::string folder(slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1));
    std::string rapid = folder + "rapido\\" + std::string(name.substr(folder.size()));
    if (fs_.isFile(rapid)) {
      periodDropping = false;
      int result = playWaveFile(rapid);
      periodDropping = true;
      return result;
    }
  }
  std::unique_ptr<File> file = fs_.open(name, OpenMode::kRead);
  if (!file) return kUnplayable;
  // Fewer bytes come back at end of file, and none on a read error.
  auto readExactly = [&](size_t size) {
    std::string bytes(size, '\0');
    int64_t got = size ? file->read(bytes.data(), size) : 0;
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
  };
  std::string riff = readExactly(12);
  std::string fmtHeader = readExactly(8);
  if (!sameTag(riff, 0, "RIFF") || !sameTag(fmtHeader, 0, "FMT ") || fmtHeader.size() < 8) return kUnplayable;
  size_t fmtSize = get32(fmtHeader, 4);
  if (fmtSize > 1024) return kUnplayable;  // no format chunk is that long; the file is not a WAVE
  // The padded body is read to stay on the next chunk header, but only fmtSize bytes are parsed.
  FormatChunk format = readFormat(readExactly(paddedSize(fmtSize)).substr(0, fmtSize));
  if (!playable(format)) return kUnplayable;
  size_t dataLength = 0;
  for (;;) {
    std::string chunk = readExactly(8);
    if (chunk.size() < 8) return kUnplayable;
    if (sameTag(chunk, 0, "DATA")) {
      dataLength = get32(chunk, 4);
      break;
    }
    // Another chunk: skip its body in bounded reads.
    for (size_t left = paddedSize(get32(chunk, 4)); left > 0;) {
      std::string skipped = readExactly(std::min<size_t>(left, kBlockSize));
      if (skipped.empty()) return kUnplayable;
      left -= skipped.size();
    }
  }
  int result = 0;
  // Each piece is a separate playSamples call; a short read, an error result or a key ends the
  // loop.
  while (dataLength > 0 && result == 0 && !keyPressed()) {
    std::string piece = readExactly(nextPieceSize(dataLength));
    if (piece.empty()) break;
    dataLength -= piece.size();
    result = playSamples(std::move(piece), format.rate, format.channels, format.bits);
  }
  file->close();
  // Unless noWait is set, returns only once the queue drains or a key cuts it.
  if (!noWait) {
    while (busy()) host_.delayMs(10);
  }
  return result;
}

}  // namespace tamiral
