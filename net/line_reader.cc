/*
 * Buffers one connection's received bytes and hands them out as single bytes, raw chunks or lines.
 * readPos_ and fillCount_ mark the unread span of buffer_; fill replaces it with one receive, and
 * each reader uses that span before touching the socket. readLine waits through the network's
 * naps, so its time-out counts naps, not clock time.
 */
#include "net/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tamiral {

bool LineReader::hasData() { return readPos_ < fillCount_ || (socket_ >= 0 && net_.canRead(socket_)); }

bool LineReader::fill() {
  readPos_ = 0;
  int64_t got = socket_ < 0 ? -1 : net_.receiveBytes(socket_, buffer_.data(), buffer_.size());
  // A failed receive and a close both leave fillCount_ at 0, so the buffer reads as empty.
  fillCount_ = got > 0 ? static_cast<int32_t>(got) : 0;
  return got > 0;
}

bool LineReader::getByte(char& byte) {
  byte = 0;
  if (readPos_ >= fillCount_ && !fill()) return false;
  byte = buffer_[static_cast<size_t>(readPos_++)];
  return true;
}

int64_t LineReader::readBytes(char* out, size_t size) {
  if (readPos_ < fillCount_) {
    size_t take = std::min(size, static_cast<size_t>(fillCount_ - readPos_));
    std::memcpy(out, buffer_.data() + readPos_, take);
    readPos_ += static_cast<int32_t>(take);
    return static_cast<int64_t>(take);
  }
  if (socket_ < 0) return 0;
  int64_t got = net_.receiveBytes(socket_, out, size);
  return got > 0 ? got : 0;
}

bool LineReader::readLine(std::string& line, int32_t timeoutSeconds) {
  line.clear();
  if (socket_ < 0) return false;
  int64_t naps = 0;
  for (;;) {
    if (!hasData()) {
      net_.nap(socket_);
      ++naps;
      // Each nap is 100 ms, so ten make a second: with timeoutSeconds 1 the read gives up on the
      // 11th nap.
      if (timeoutSeconds != 0 && naps > int64_t{10} * timeoutSeconds) return false;
      continue;
    }
    if (readPos_ >= fillCount_ && !fill()) {
      if (line.empty()) return false;
      break;  // the peer closed after a last line without LF
    }
    const char* start = buffer_.data() + readPos_;
    size_t available = static_cast<size_t>(fillCount_ - readPos_);
    const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
    size_t take = end ? static_cast<size_t>(end - start) : available;
    // Example: with 10 bytes already in line and no LF within reach, take is cut to kMaxLineLength
    // - 10, so line stops exactly at the cap.
    if (take > kMaxLineLength - line.size()) {
      take = kMaxLineLength - line.size();
      line.append(start, take);
      readPos_ += static_cast<int32_t>(take);
      return false;
    }
    line.append(start, take);
    // Steps past the LF too, so the next read starts on the following line.
    readPos_ += static_cast<int32_t>(take + (end ? 1 : 0));
    if (end) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace tamiral
