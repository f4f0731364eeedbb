/*
 * Implements the script commands that act on whole files and folders: deleting, renaming, copying,
 * making, removing or entering folders, walking a folder listing, and reporting file sizes. Each
 * command parses its arguments with takeValue or takeVariable, calls the Runtime's FileSystem, and
 * returns false when parsing or the file operation fails. Most take a trailing mark that turns a
 * failure into silent success. BUSCA keeps its listing in rt.folderSearch between calls, so a
 * pattern search is continued by later PRÓXIMO calls and ends with FIM or when the entries run
 * out.
 */
#include "commands/folder_commands.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "commands/staged_file.h"
#include "console/talking_console.h"
#include "text/cp1252.h"
#include "engine/readers.h"
#include "text/text.h"
#include "platform/environment.h"

namespace tamiral {

namespace {

// Copy buffer size: a 70000-byte file is read as 30000, 30000 and 10000 bytes, and a fourth read
// returning 0 ends the loop.
constexpr size_t kCopyBlock = 30000;

// Always returns false, so a caller can both tell the user and fail the command with one return.
// Message and name are joined with nothing between them, so every message ends with its own space.
bool report(Runtime& rt, std::string_view message, std::string_view name) {
  rt.console.writeLineAndSpeak(std::string(message) + std::string(name));
  return false;
}

// Two names and nothing after them.
bool takeTwoNames(Runtime& rt, std::string_view& args, std::string& first, std::string& second) {
  std::optional<std::string> a = takeValue(rt.vars, args);
  // The second name is read only when the first was parsed, and the out parameters stay untouched
  // on any failure.
  std::optional<std::string> b = a ? takeValue(rt.vars, args) : std::nullopt;
  if (!b || !args.empty()) return false;
  first = std::move(*a);
  second = std::move(*b);
  return true;
}

// Lets cmdReplica name the source for a read error and the destination for a write error, and stay
// silent otherwise.
enum class CopyResult { kDone, kSourceUnopened, kDestinationUnopened, kReadError, kWriteError };

// Copies in blocks to a temporary file beside the destination, which takes
// the destination's place only when complete: a failed copy leaves the old
// destination as it was and nothing half-written.
CopyResult copyFile(FileSystem& fs, const std::string& source, const std::string& destination) {
  std::unique_ptr<File> in = fs.open(source, OpenMode::kRead);
  if (!in) return CopyResult::kSourceUnopened;
  StagedFile out(fs, destination);
  if (!out.create()) return CopyResult::kDestinationUnopened;
  std::string block(kCopyBlock, '\0');
  CopyResult result = CopyResult::kDone;
  for (;;) {
    // read returns a byte count, 0 at the end of the file and a negative value on error.
    int64_t got = in->read(block.data(), block.size());
    if (got == 0) break;
    if (got < 0) {
      result = CopyResult::kReadError;
      break;
    }
    if (!out.write(std::string_view(block.data(), static_cast<size_t>(got)))) {
      result = CopyResult::kWriteError;
      break;
    }
  }
  in->close();
  // Commit is tried only when every block was written, and a failed commit counts as a write error
  // so the destination is named.
  if (result == CopyResult::kDone && !out.commit()) result = CopyResult::kWriteError;
  return result;
}

// Opens the file only to ask its size; nullopt when it cannot be opened or when size() itself
// gives none.
std::optional<uint64_t> fileSize(Runtime& rt, const std::string& name) {
  std::unique_ptr<File> file = rt.fs.open(name, OpenMode::kRead);
  if (!file) return std::nullopt;
  std::optional<uint64_t> size = file->size();
  file->close();
  return size;
}

// A size into v; a file that cannot be opened is reported and fails.
bool sizeCommand(Runtime& rt, std::string_view args, bool readable) {
  std::optional<std::string> name = takeValue(rt.vars, args);
  // The variable is read only after a name was parsed; any text left after it is ignored.
  std::optional<VarSlot> slot = name ? takeVariable(rt.vars, args) : std::nullopt;
  if (!slot) return false;
  std::optional<uint64_t> size = fileSize(rt, *name);
  if (!size) return report(rt, "Erro na abertura do arquivo ", *name);
  // For 1536 bytes this stores "1536", or "1,50KB" under a comma separator.
  rt.vars.set(*slot, readable ? readableSize(*size, userDecimalSeparator()) : decimal(static_cast<int64_t>(*size)));
  return true;
}

// Assigning a fresh object clears active and drops the listing, so later PRÓXIMO calls give an
// empty name.
void endSearch(FolderSearch& search) { search = FolderSearch(); }

bool hasSearchedAttribute(const FolderSearch& search, const DirectoryEntry& entry) {
  return search.forFolders ? entry.isFolder : !entry.isFolder;
}

// An empty result means the search is over; the search is also cleared, so further calls keep
// giving empty. Unlike startSearch, this does not test isHidden.
std::string nextFound(FolderSearch& search) {
  while (search.active && search.next < search.entries.size()) {
    const DirectoryEntry& entry = search.entries[search.next++];
    if (hasSearchedAttribute(search, entry)) return entry.name;
  }
  endSearch(search);
  return {};
}

// The first entry is neither hidden nor, for a file search, a folder; a
// folder search may start on a file.
std::string startSearch(Runtime& rt, std::string_view pattern, bool forFolders) {
  FolderSearch& search = rt.folderSearch;
  // Any earlier search is dropped first, so a listing that fails leaves no search active.
  endSearch(search);
  std::optional<std::vector<DirectoryEntry>> entries = rt.fs.list(pattern);
  if (!entries) return {};
  search.active = true;
  search.forFolders = forFolders;
  search.entries = std::move(*entries);
  for (; search.next < search.entries.size(); ++search.next) {
    const DirectoryEntry& entry = search.entries[search.next];
    // The post-increment leaves next just past the returned entry, which is where nextFound
    // resumes.
    if (!entry.isHidden && (forFolders || !entry.isFolder)) return search.entries[search.next++].name;
  }
  endSearch(search);
  return {};
}

}  // namespace

std::string readableSize(uint64_t bytes, char decimalSeparator) {
  // Indexed by the number of divisions by 1024.
  static constexpr std::string_view kUnits[] = {" B", "KB", " MB", "GB", " TB"};
  double x = static_cast<double>(bytes);
  size_t divisions = 0;
  // For 1536, one division leaves 1.5, which prints as "1.50" and becomes "1,50KB" with a comma.
  while (x >= 1024) {
    x /= 1024;
    ++divisions;
  }
  char number[64];
  std::snprintf(number, sizeof number, "%.2f", x);
  std::string text = number;
  if (size_t point = text.find('.'); point != std::string::npos) text[point] = decimalSeparator;
  // After five or more divisions (3 << 50 bytes gives 3.00) no unit is appended.
  if (divisions < std::size(kUnits)) text += kUnits[divisions];
  return text;
}

bool cmdRemove(Runtime& rt, std::string_view args) {
  bool quiet = takeTrailingMark(args);  // errors not reported; success anyway
  std::optional<std::string> name = takeValue(rt.vars, args);
  // An empty name fails without any message and without calling the file system.
  if (!name || name->empty()) return false;
  if (rt.fs.removeFile(*name) || quiet) return true;
  return report(rt, "Erro no apagamento do arquivo ", *name);
}

bool cmdRenomeia(Runtime& rt, std::string_view args) {
  bool quiet = takeTrailingMark(args);  // errors not reported; success anyway
  std::string from, to;
  if (!takeTwoNames(rt, args, from, to)) return false;
  // A failed rename is never reported; it only fails the command.
  return rt.fs.rename(from, to) || quiet;
}

bool cmdReplica(Runtime& rt, std::string_view args) {
  bool quiet = takeTrailingMark(args);  // errors not reported; success anyway
  std::string source, destination;
  if (!takeTwoNames(rt, args, source, destination)) return false;
  CopyResult result = copyFile(rt.fs, source, destination);
  if (result == CopyResult::kDone || quiet) return true;
  if (result == CopyResult::kReadError) return report(rt, "Erro no processamento de arquivo ", source);
  if (result == CopyResult::kWriteError) return report(rt, "Erro na escrita de arquivo ", destination);
  // A source or destination that cannot be opened fails with no message.
  return false;
}

bool cmdDir(Runtime& rt, std::string_view args) {
  bool quiet = takeTrailingMark(args);  // errors not reported; success anyway
  bool (FileSystem::*action)(std::string_view) = nullptr;
  // Each keyword includes its trailing space, so a bare "DIR CRIA" matches none and fails.
  if (startsWithKeyword(args, "CRIA ")) action = &FileSystem::makeFolder;
  if (startsWithKeyword(args, "REMOVE ")) action = &FileSystem::removeFolder;
  if (startsWithKeyword(args, "TROCA ")) action = &FileSystem::changeFolder;
  if (!action) return false;
  // The keyword ends at its first space: for "CRIA x", find gives 4 and " x" remains.
  args.remove_prefix(args.find(' '));
  std::optional<std::string> path = takeValue(rt.vars, args);
  if (!path || !args.empty()) return false;
  if ((rt.fs.*action)(*path) || quiet) return true;
  return report(rt, "Erro no processamento do diretório "_cp, *path);
}

bool cmdBusca(Runtime& rt, std::string_view args) {
  // "BUSCA v" alone gives the working folder, like "BUSCA v DIR".
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  bool forFolders = startsWithKeyword(args, "DIR");
  // Drops "DIR" and the character after it; the min keeps substr in range when args is exactly
  // "DIR".
  if (forFolders) args = trimLeadingBlanks(args.substr(std::min<size_t>(4, args.size())));
  if (startsWithKeyword(args, "FIM")) {
    // FIM leaves the variable unchanged.
    endSearch(rt.folderSearch);
    return true;
  }
  std::string found;
  if (startsWithKeyword(args, "PRÓXIMO"_cp) || startsWithKeyword(args, "PROXIMO")) {
    // Both spellings are seven characters long, so any text after the word fails the command.
    if (args.size() > 7) return false;
    found = nextFound(rt.folderSearch);
  } else if (!args.empty()) {
    std::optional<std::string> pattern = takeValue(rt.vars, args);
    if (!pattern || !args.empty()) return false;
    // DIR only matters here; a continued search keeps the kind it was started with.
    found = startSearch(rt, *pattern, forFolders);
  } else {
    found = rt.fs.workingFolder();
  }
  rt.vars.set(*slot, std::string(trimBlanks(found)));
  return true;
}

bool cmdTamarq(Runtime& rt, std::string_view args) { return sizeCommand(rt, args, false); }
// Same as TAMARQ, but the size is given in readable units.
bool cmdHtamarq(Runtime& rt, std::string_view args) { return sizeCommand(rt, args, true); }

}  // namespace tamiral
