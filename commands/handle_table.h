// The ten handles #0 to #9 a script reads and writes lines through: each a
// text file or a network connection, behind one small interface.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "commands/text_file.h"

namespace tamiral {

class ConnectionStream;

// What a handle holds. Codes are the ioStatus values scripts see.
class HandleStream {
 public:
  virtual ~HandleStream() = default;
  // The next line, without its line end; line is emptied first.
  virtual int readLine(std::string& line) = 0;
  // The text with a CR LF line end, or alone and sent on at once.
  virtual int writeLine(std::string_view text, bool lineEnd) = 0;
  // False when data was lost.
  virtual bool close() = 0;
  // Bytes wait to be read (only a connection ever says so).
  virtual bool hasData() { return false; }
  // Writes out what is buffered, leaving the stream open.
  virtual void flush() {}
  virtual ConnectionStream* connection() { return nullptr; }
};

// A text file on a handle.
class TextFileStream : public HandleStream {
 public:
  explicit TextFileStream(std::unique_ptr<TextFile> file) : file_(std::move(file)) {}
  int readLine(std::string& line) override { return file_->readLine(line); }
  int writeLine(std::string_view text, bool lineEnd) override;
  bool close() override { return file_->close(); }
  void flush() override { file_->flush(); }

 private:
  std::unique_ptr<TextFile> file_;
};

struct HandleRecord {
  bool open = false;
  bool isConnection = false;
  std::unique_ptr<HandleStream> stream;
};

class HandleTable {
 public:
  static constexpr int kHandles = 10;

  HandleRecord& at(int handle) { return records_[static_cast<size_t>(handle)]; }
  // Puts a stream on the handle (whatever was there must be closed first).
  void put(int handle, std::unique_ptr<HandleStream> stream, bool isConnection);
  // Closes whatever is open on the handle; false when data was lost.
  bool close(int handle);
  void closeAll();
  // Writes out what files hold in their buffers, leaving them open.
  void flushAll();

 private:
  std::array<HandleRecord, kHandles> records_;
};

}  // namespace tamiral
