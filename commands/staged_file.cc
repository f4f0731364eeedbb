/*
 * A file is written under a temporary name next to its destination and then put in the
 * destination's place. create picks the first free name of the form destination.~N with N from 0
 * to 99. write and commit go through file_, so create must have succeeded first. The destructor
 * closes any open file and removes the temporary unless commit succeeded.
 */
#include "commands/staged_file.h"

#include "text/text.h"

namespace tamiral {

namespace {

constexpr int kTemporaryNames = 100;

}  // namespace

StagedFile::~StagedFile() {
  if (file_) file_->close();
  if (!temporary_.empty() && !committed_) fs_.removeFile(temporary_);
}

// Names taken (left by an earlier failure, in use, or planted) are passed over.
bool StagedFile::create() {
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    std::string candidate = destination_ + ".~" + decimal(attempt);
    file_ = fs_.open(candidate, OpenMode::kCreateNew);
    if (!file_) continue;
    temporary_ = std::move(candidate);
    return true;
  }
  return false;
}

bool StagedFile::write(std::string_view bytes) {
  if (bytes.empty()) return true;
  return file_->write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

bool StagedFile::commit() {
  bool closed = file_->close();
  file_.reset();
  // A close that fails skips the replace and leaves committed_ false, so the destructor removes
  // the temporary.
  committed_ = closed && fs_.replace(temporary_, destination_);
  return committed_;
}

}  // namespace tamiral
