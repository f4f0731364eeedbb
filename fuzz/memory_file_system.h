// Files and folders kept in memory, so fuzzed scripts can open, write, copy,
// rename and remove whatever their paths name without ever reaching the
// disk. Paths fold case like the real mapping and resolve '\', '/', "." and
// ".." against a working folder; every drive letter is an empty root. As on
// a real disk, no part of a path may be longer than 255 bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "platform/file_system.h"

namespace tamiral {

// Each file or folder is one entry in nodes_, keyed by its folded full path. Drive roots have no
// entry and are recognised by their two-character key. Because std::map keeps keys sorted, every
// entry under a folder sits in one run after "KEY/", which children scans.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(std::string_view path, OpenMode mode) override {
    Resolved where = resolve(path);
    auto found = nodes_.find(where.key);
    bool exists = found != nodes_.end() || isRoot(where.key);
    // A root or a folder cannot be opened as a file in any mode; when the path exists without
    // being a root, found is valid below.
    if (exists && (isRoot(where.key) || found->second.folder)) return nullptr;
    switch (mode) {
      case OpenMode::kRead:
        if (!exists) return nullptr;
        // Read and append handles share the node's contents, so whatever an append handle writes
        // is seen by every handle on that file.
        return std::make_unique<MemoryFile>(found->second.data, false, 0);
      case OpenMode::kAppend:
        if (!exists) return nullptr;
        return std::make_unique<MemoryFile>(found->second.data, true, found->second.data->size());
      case OpenMode::kCreateNew:
        if (exists) return nullptr;
        // kCreateNew only adds the check that nothing exists there yet.
        [[fallthrough]];
      case OpenMode::kWrite:
        // A write needs an existing parent folder; it never creates folders, and a root has no
        // parent.
        if (!parentExists(where.key)) return nullptr;
        Node& node = nodes_[where.key];
        // The name shown in listings becomes the last part as written this time.
        node.name = where.name;
        node.data = std::make_shared<std::string>();  // an open handle keeps the old contents
        return std::make_unique<MemoryFile>(node.data, true, 0);
    }
    return nullptr;
  }

  bool isFile(std::string_view path) override {
    auto found = nodes_.find(resolve(path).key);
    return found != nodes_.end() && !found->second.folder;
  }

  bool removeFile(std::string_view path) override {
    // Only a file is removed; handles still open keep its contents through their shared pointer.
    auto found = nodes_.find(resolve(path).key);
    if (found == nodes_.end() || found->second.folder) return false;
    nodes_.erase(found);
    return true;
  }

  // rename refuses any existing target; replace overwrites a file but never a folder.
  bool rename(std::string_view from, std::string_view to) override { return move(from, to, false); }
  bool replace(std::string_view from, std::string_view to) override { return move(from, to, true); }

  bool makeFolder(std::string_view path) override {
    Resolved where = resolve(path);
    // Folders are made one level at a time: the parent must already exist, and any existing file
    // or folder of that name makes this fail.
    if (isRoot(where.key) || nodes_.count(where.key) || !parentExists(where.key)) return false;
    nodes_[where.key] = Node{true, where.name, nullptr};
    return true;
  }

  bool removeFolder(std::string_view path) override {
    Resolved where = resolve(path);
    auto found = nodes_.find(where.key);
    // Only an empty folder is removed.
    if (found == nodes_.end() || !found->second.folder || !children(where.key).empty()) return false;
    nodes_.erase(found);
    return true;
  }

  bool changeFolder(std::string_view path) override {
    Resolved where = resolve(path);
    if (!isFolder(where.key)) return false;
    // The parts keep the case they were written in, and workingFolder shows them that way.
    working_ = where.parts;
    return true;
  }

  std::string workingFolder() override {
    // The root shows as the drive and a backslash; deeper folders are joined by backslashes with
    // none at the end, as in C:\Docs\Old.
    std::string shown = working_[0] + "\\";
    for (size_t i = 1; i < working_.size(); ++i) shown += (i > 1 ? "\\" : "") + working_[i];
    return shown;
  }

  std::optional<std::vector<DirectoryEntry>> list(std::string_view pattern) override {
    Resolved where = resolve(pattern);
    // The pattern is the last part. If its parent is not a folder the result is nullopt, while a
    // folder with no matches gives an empty list.
    std::string folder = parentKey(where.key);
    if (!isFolder(folder)) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    // The dot entries come first whenever the pattern matches them, even at a drive root.
    for (std::string_view dot : {".", ".."}) {
      if (matchesPattern(dot, where.name)) entries.push_back({std::string(dot), true, false});
    }
    std::vector<const Node*> found = children(folder);
    // Entries are ordered by folded name, and a name starting with '.' is flagged as hidden.
    std::sort(found.begin(), found.end(), [](const Node* a, const Node* b) { return upperPt(a->name) < upperPt(b->name); });
    for (const Node* node : found) {
      if (matchesPattern(node->name, where.name)) entries.push_back({node->name, node->folder, node->name.starts_with('.')});
    }
    return entries;
  }

  std::string nativePath(std::string_view path) override { return "/memory/" + resolve(path).key; }

  // In drive c's root, numbered past any name a script made there.
  std::unique_ptr<File> createTemporary(std::string_view suffix, std::string& path) override {
    // The counter only grows, and kCreateNew fails on a name already taken, so the loop moves on
    // to the next number; after 1000 taken names the result is nullptr.
    for (int tries = 0; tries < 1000; ++tries) {
      std::string name = "c:\\~tmp" + std::to_string(++temporaries_) + std::string(suffix);
      if (std::unique_ptr<File> file = open(name, OpenMode::kCreateNew)) {
        path = name;
        return file;
      }
    }
    return nullptr;
  }

 private:
  static constexpr size_t kMaxName = 255;
  int temporaries_ = 0;

  struct Node {
    bool folder = false;
    std::string name;  // the last part as written when created
    std::shared_ptr<std::string> data;
  };

  // A handle on a node's shared contents: it sees writes made through any other handle on the same
  // string, and keeps the string alive after the node is removed or rewritten.
  class MemoryFile : public File {
   public:
    MemoryFile(std::shared_ptr<std::string> data, bool writable, size_t position)
        : data_(std::move(data)), writable_(writable), position_(position) {}
    int64_t read(char* buffer, size_t size) override {
      if (!data_) return -1;
      // At or past the end a read gives 0; after close it gives -1.
      size_t count = position_ < data_->size() ? std::min(size, data_->size() - position_) : 0;
      if (count) std::memcpy(buffer, data_->data() + position_, count);
      position_ += count;
      return static_cast<int64_t>(count);
    }
    int64_t write(const char* data, size_t size) override {
      if (!data_ || !writable_) return -1;
      // Writing past the end grows the string; writing inside it overwrites in place.
      if (data_->size() < position_ + size) data_->resize(position_ + size);
      if (size) std::memcpy(data_->data() + position_, data, size);
      position_ += size;
      return static_cast<int64_t>(size);
    }
    // Only within the contents: a seek far past the end would make the next
    // write allocate the gap.
    bool seek(uint64_t offset) override {
      if (!data_ || offset > data_->size()) return false;
      position_ = static_cast<size_t>(offset);
      return true;
    }
    std::optional<uint64_t> size() override {
      if (!data_) return std::nullopt;
      return data_->size();
    }
    bool close() override {
      // A second close returns false.
      bool wasOpen = data_ != nullptr;
      data_.reset();
      return wasOpen;
    }

   private:
    std::shared_ptr<std::string> data_;
    bool writable_;
    size_t position_;
  };

  // key: "C:/FOLDER/FILE.TXT", folded; name: the last part as written.
  struct Resolved {
    std::string key;
    std::string name;
    std::vector<std::string> parts;
  };

  Resolved resolve(std::string_view path) const {
    std::string text(path);
    // Both separators are accepted, since every '\' becomes '/' first.
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> parts;  // the drive, then each part as written
    std::string_view rest = text;
    // A drive prefix starts from that drive's root even without a slash, so "d:x" is x in D:'s
    // root. Any other path starts from the working folder, or from the working drive's root when
    // it begins with a separator.
    if (rest.size() >= 2 && isAsciiLetter(rest[0]) && rest[1] == ':') {
      parts.emplace_back(rest.substr(0, 2));
      rest.remove_prefix(2);
    } else {
      parts = working_;
      if (!rest.empty() && rest.front() == '/') parts.resize(1);  // the working drive's root
    }
    for (std::string_view part : splitView(rest)) {
      if (part == ".") continue;
      // ".." never removes the drive, so it stops at the root.
      if (part == "..") {
        if (parts.size() > 1) parts.pop_back();
        continue;
      }
      parts.emplace_back(part);
    }
    // For example, working folder C:\Docs and "..\a\.\b.txt" give the parts C:, a and b.txt and
    // the key "C:/A/B.TXT".
    std::string key = upperPt(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) key += "/" + upperPt(parts[i]);
    bool valid = std::all_of(parts.begin(), parts.end(), [](const std::string& part) { return part.size() <= kMaxName; });
    if (!valid) return {"", "", {}};  // names no node and no folder
    // A root yields an empty name.
    return {key, parts.size() > 1 ? parts.back() : std::string(), parts};
  }

  static std::vector<std::string_view> splitView(std::string_view text) {
    std::vector<std::string_view> parts;
    // Empty parts from doubled or trailing separators are dropped, so "a//b/" gives a and b.
    for (size_t start = 0; start <= text.size();) {
      size_t end = std::min(text.find('/', start), text.size());
      if (end > start) parts.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  }

  static bool isRoot(const std::string& key) { return key.size() == 2 && key[1] == ':'; }
  static std::string parentKey(const std::string& key) {
    size_t slash = key.rfind('/');
    // A key with no slash is a root and is its own parent.
    return slash == std::string::npos ? key : key.substr(0, slash);
  }
  bool isFolder(const std::string& key) const {
    auto found = nodes_.find(key);
    return isRoot(key) || (found != nodes_.end() && found->second.folder);
  }
  // A root has no parent, so nothing can be created or moved onto a root.
  bool parentExists(const std::string& key) const { return !isRoot(key) && isFolder(parentKey(key)); }

  std::vector<const Node*> children(const std::string& folder) const {
    std::vector<const Node*> found;
    std::string prefix = folder + "/";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
      // Keys with a further '/' belong to deeper folders and are skipped.
      if (it->first.find('/', prefix.size()) == std::string::npos) found.push_back(&it->second);
    }
    return found;
  }

  bool move(std::string_view fromPath, std::string_view toPath, bool replacing) {
    Resolved from = resolve(fromPath), to = resolve(toPath);
    auto source = nodes_.find(from.key);
    if (source == nodes_.end() || source->second.folder || !parentExists(to.key)) return false;
    // Moving onto the same folded key succeeds without change, so a new name that differs only in
    // case keeps the old spelling.
    if (from.key == to.key) return true;
    auto target = nodes_.find(to.key);
    if (target != nodes_.end() && (!replacing || target->second.folder)) return false;
    // The node is moved out before its entry is erased; its data pointer goes with it, so open
    // handles follow the file to its new name.
    Node moved = std::move(source->second);
    moved.name = to.name;
    nodes_.erase(source);
    nodes_[to.key] = std::move(moved);
    return true;
  }

  std::map<std::string, Node> nodes_;
  // The working folder's parts as written, starting at drive C's root.
  std::vector<std::string> working_{"C:"};
};

}  // namespace tamiral
