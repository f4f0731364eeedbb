/*
 * Writes a text file's lines with CR LF endings, and lets the handle table store, close and flush
 * the stream on each of its ten handles.
 */
#include "commands/handle_table.h"

namespace tamiral {

int TextFileStream::writeLine(std::string_view text, bool lineEnd) {
  if (lineEnd) {
    std::string line(text);
    line += "\r\n";
    // Text and line end go out in one write.
    return file_->write(line);
  }
  int status = file_->write(text);
  // Without a line end the text is flushed at once; a failed write skips the flush and returns the
  // write's status.
  return status == kIoOk ? file_->flush() : status;
}

void HandleTable::put(int handle, std::unique_ptr<HandleStream> stream, bool isConnection) {
  HandleRecord& record = at(handle);
  record.open = true;
  record.isConnection = isConnection;
  record.stream = std::move(stream);
}

bool HandleTable::close(int handle) {
  HandleRecord& record = at(handle);
  bool ok = !record.stream || record.stream->close();
  // The record is reset even when close fails, so the handle is free either way.
  record = HandleRecord();
  return ok;
}

void HandleTable::flushAll() {
  for (HandleRecord& record : records_) {
    if (record.stream) record.stream->flush();
  }
}

void HandleTable::closeAll() {
  for (int handle = 0; handle < kHandles; ++handle) close(handle);
}

}  // namespace tamiral
