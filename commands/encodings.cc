/*
 * Text and file encodings for the runtime's commands. The six variable commands share
 * convertVariable, which reads the source value and then the target variable from the same
 * argument, and stores a result only when the converter gives one; the conversions that can grow
 * refuse results over kMaxTextLength before building them. The two file commands read the source
 * in 1024-byte blocks and write through a StagedFile, committing only when every step succeeded.
 * Base64Decoder keeps a partial group between calls, so the same decoder serves a whole text and a
 * file read block by block.
 */
#include "commands/encodings.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "commands/staged_file.h"
#include "text/cp1252.h"
#include "engine/readers.h"
#include "text/text.h"
#include "platform/file_system.h"

namespace tamiral {

namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Maps every byte to its Base64 value, 0 to 63, or to -1 for bytes outside the alphabet, which the
// decoder skips; built at compile time from the alphabet.
constexpr std::array<int8_t, 256> kBase64Values = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kBase64Alphabet.size(); ++i) values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
  return values;
}();

// Size of each read from a source file, and of each write of decoded bytes.
constexpr size_t kFileBlock = 1024;
// 48 bytes make one line of 64 Base64 characters.
constexpr size_t kBytesPerLine = 48;

// Four characters for each started group of three bytes: 4 bytes give (4+2)/3*4 = 8, matching the
// padded output.
size_t base64Length(size_t bytes) { return (bytes + 2) / 3 * 4; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool needsQuoting(unsigned char byte) { return byte <= 0x1F || byte == '=' || byte >= 0x7F; }

// Predicts the size of cp1252ToUtf8's output from each byte's code point, 1, 2 or 3 bytes, so an
// oversized result is refused before it is built.
size_t utf8Length(std::string_view cp1252) {
  size_t length = 0;
  for (char c : cp1252) {
    char32_t code = cp1252ToCodePoint(static_cast<unsigned char>(c));
    length += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
  }
  return length;
}

size_t quotedLength(std::string_view text) {
  size_t length = 0;
  for (char c : text) length += needsQuoting(static_cast<unsigned char>(c)) ? 3 : 1;
  return length;
}

// The six variable commands read their argument twice from its start: as the
// source value, then as the variable that receives the result. A convert
// that gives nothing (the result would be too long) fails the command.
template <typename Convert>
bool convertVariable(Runtime& rt, std::string_view args, Convert convert) {
  // A copy, because takeValue advances the view it gets and takeVariable must read args again from
  // its start.
  std::string_view valueText = args;
  std::optional<std::string> source = takeValue(rt.vars, valueText);
  if (!source) return false;
  // A literal, number or expression reads as a value but not as a variable, so it fails here and
  // nothing is stored.
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  std::optional<std::string> result = convert(*source);
  if (!result) return false;
  rt.vars.set(*slot, std::move(*result));
  return true;
}

// The two names of a file command, read as values; text after them is ignored.
bool takeTwoPaths(Runtime& rt, std::string_view args, std::string& source, std::string& destination) {
  std::optional<std::string> first = takeValue(rt.vars, args);
  std::optional<std::string> second = first ? takeValue(rt.vars, args) : std::nullopt;
  if (!second) return false;
  source = std::move(*first);
  destination = std::move(*second);
  return true;
}

std::unique_ptr<File> openSource(FileSystem& fs, std::string_view path) {
  // Checking isFile first makes a folder or a missing path fail before any output is created.
  return fs.isFile(path) ? fs.open(path, OpenMode::kRead) : nullptr;
}

// Carries a partial 48-byte line across reads so lines do not depend on where blocks end; the
// finished lines of each block are written with one call.
bool encodeFile(File& source, StagedFile& output) {
  char block[kFileBlock];
  std::string line;  // bytes of the line being gathered
  std::string text;
  for (;;) {
    int64_t got = source.read(block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    text.clear();
    for (std::string_view rest(block, static_cast<size_t>(got)); !rest.empty();) {
      size_t taken = std::min(rest.size(), kBytesPerLine - line.size());
      line.append(rest.substr(0, taken));
      rest.remove_prefix(taken);
      if (line.size() == kBytesPerLine) {
        text += encodeBase64(line);
        text += "\r\n";
        line.clear();
      }
    }
    if (!output.write(text)) return false;
  }
  // A short last line is encoded with its padding: 49 bytes give one 64-character line, then 4
  // characters for the last byte.
  if (line.empty()) return true;
  return output.write(encodeBase64(line) + "\r\n");
}

bool decodeFile(File& source, StagedFile& output) {
  char block[kFileBlock];
  std::string buffer;
  // One feed adds at most three bytes to a buffer that holds under 1024 before it, so this room is
  // never exceeded.
  buffer.reserve(kFileBlock + 3);
  Base64Decoder decoder;
  // Reading stops once '=' has been seen, so nothing after the fill is read.
  while (decoder.wantsMore()) {
    int64_t got = source.read(block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    for (int64_t i = 0; i < got && decoder.wantsMore(); ++i) {
      decoder.feed(block[i], buffer);
      if (buffer.size() >= kFileBlock) {
        if (!output.write(std::string_view(buffer).substr(0, kFileBlock))) return false;
        buffer.erase(0, kFileBlock);
      }
    }
  }
  // Adds the bytes of an incomplete last group, then writes what is left below a full block.
  decoder.finish(buffer);
  return output.write(buffer);
}

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve(base64Length(bytes.size()));
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  size_t i = 0;
  // Each full group of three bytes is 24 bits, cut into four 6-bit alphabet indexes from the top.
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64Alphabet[(group >> shift) & 0x3F];
  }
  size_t left = bytes.size() - i;
  // For one left byte, 'a' (0x61): group is 0x610000, group>>18 = 24 and (group>>12)&0x3F = 16,
  // giving two characters and "=="; two left bytes give three characters and one '='.
  if (left > 0) {
    uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += kBase64Alphabet[group >> 18];
    out += kBase64Alphabet[(group >> 12) & 0x3F];
    out += left == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

void Base64Decoder::feed(char c, std::string& out) {
  if (ended_) return;
  if (c == '=') {
    ended_ = true;
    return;
  }
  int value = kBase64Values[static_cast<unsigned char>(c)];
  // Skipped bytes do not count toward the group, so spaces and line ends anywhere are ignored.
  if (value < 0) return;
  bits_ = bits_ << 6 | static_cast<uint32_t>(value);
  if (++count_ < 4) return;
  // Four values make 24 bits; each cast keeps the low eight bits of its shift.
  out += static_cast<char>(bits_ >> 16);
  out += static_cast<char>(bits_ >> 8);
  out += static_cast<char>(bits_);
  bits_ = 0;
  count_ = 0;
}

// Two characters hold 12 bits, whose top 8 make one byte; three hold 18 bits, two bytes. For "YQ",
// values 24 and 16 give bits 1552, and 1552>>4 = 97. One leftover character holds 6 bits and gives
// nothing.
void Base64Decoder::finish(std::string& out) {
  if (count_ == 2) {
    out += static_cast<char>(bits_ >> 4);
  } else if (count_ == 3) {
    out += static_cast<char>(bits_ >> 10);
    out += static_cast<char>(bits_ >> 2);
  }
  bits_ = 0;
  count_ = 0;
}

std::string decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  Base64Decoder decoder;
  for (size_t i = 0; i < text.size() && decoder.wantsMore(); ++i) decoder.feed(text[i], out);
  decoder.finish(out);
  return out;
}

std::string utf8TwoByteToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Only a lead of the form 110xxxxx starts a sequence; other bytes, three- and four-byte leads
    // and stray continuations included, are copied.
    if ((lead & 0xE0) != 0xC0) {
      out += text[i];
      continue;
    }
    // A lead that ends the text reads a space after it.
    auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[++i] : ' ');
    // Only the lead's low two bits are kept, so the result is the code point's low eight bits:
    // 0xC3 0xA7 gives (3<<6)|0x27 = 0xE7. The next byte is taken without checking that it is a
    // continuation.
    out += static_cast<char>(((lead & 3) << 6) | (next & 0x3F));
  }
  return out;
}

std::string removeQuotedPrintable(std::string_view text) {
  // One trailing '=' is dropped before the scan; another '=' left at the end is copied as it is.
  if (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after '='; when either is not a hex digit the '=' is copied
    // and the scan resumes on the next character, so "=4=41" gives "=4A".
    if (text[i] == '=' && i + 2 < text.size()) {
      int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high << 4 | low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string addQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(quotedLength(text));
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (!needsQuoting(byte)) {
      out += c;
      continue;
    }
    out += '=';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
  return out;
}

bool cmdCodBase64(Runtime& rt, std::string_view args) {
  return convertVariable(rt, args, [](std::string_view text) -> std::optional<std::string> {
    // Checked before encoding, so an oversized result is never built and the variable keeps its
    // text.
    if (base64Length(text.size()) > kMaxTextLength) return std::nullopt;
    return encodeBase64(text);
  });
}

bool cmdDecodBase64(Runtime& rt, std::string_view args) {
  // Decoding, like UTF8PARAANSI and REMOVEQUOTED, never yields more bytes than it reads, so these
  // need no length check.
  return convertVariable(rt, args, [](std::string_view text) { return std::optional(decodeBase64(text)); });
}

bool cmdAnsiParaUtf8(Runtime& rt, std::string_view args) {
  return convertVariable(rt, args, [](std::string_view text) -> std::optional<std::string> {
    if (utf8Length(text) > kMaxTextLength) return std::nullopt;
    return cp1252ToUtf8(text);
  });
}

bool cmdUtf8ParaAnsi(Runtime& rt, std::string_view args) {
  return convertVariable(rt, args, [](std::string_view text) { return std::optional(utf8TwoByteToCp1252(text)); });
}

bool cmdRemoveQuoted(Runtime& rt, std::string_view args) {
  return convertVariable(rt, args, [](std::string_view text) { return std::optional(removeQuotedPrintable(text)); });
}

bool cmdAdQuoted(Runtime& rt, std::string_view args) {
  return convertVariable(rt, args, [](std::string_view text) -> std::optional<std::string> {
    if (quotedLength(text) > kMaxTextLength) return std::nullopt;
    return addQuotedPrintable(text);
  });
}

bool cmdCodArqBase64(Runtime& rt, std::string_view args) {
  std::string sourcePath, destinationPath;
  if (!takeTwoPaths(rt, args, sourcePath, destinationPath)) return false;
  std::unique_ptr<File> source = openSource(rt.fs, sourcePath);
  if (!source) return false;
  StagedFile output(rt.fs, destinationPath);
  // The source is closed however this went, and commit runs only when creating and encoding both
  // succeeded.
  bool done = output.create() && encodeFile(*source, output);
  source->close();
  return done && output.commit();
}

bool cmdDecodArqBase64(Runtime& rt, std::string_view args) {
  std::string sourcePath, destinationPath;
  if (!takeTwoPaths(rt, args, sourcePath, destinationPath)) return false;
  std::unique_ptr<File> source = openSource(rt.fs, sourcePath);
  if (!source) return false;
  StagedFile output(rt.fs, destinationPath);
  bool done = output.create() && decodeFile(*source, output);
  source->close();
  return done && output.commit();
}

}  // namespace tamiral
