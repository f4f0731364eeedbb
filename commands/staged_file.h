// Output written under a temporary name beside its destination and renamed
// into place only once complete, so a failure part way never leaves a
// destination that looks whole. The temporary is created new (a name that
// exists, a link planted there included, is never opened, so nothing it
// points to is written), and goes when not committed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tamiral {

class StagedFile {
 public:
  StagedFile(FileSystem& fs, std::string_view destination) : fs_(fs), destination_(destination) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // Creates the temporary; fails when the destination's folder cannot take it.
  bool create();
  // A short write (a full disk) is a failure like any error.
  bool write(std::string_view bytes);
  // Closes the temporary and puts it in the destination's place.
  bool commit();

 private:
  FileSystem& fs_;
  std::string destination_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  bool committed_ = false;
};

}  // namespace tamiral
