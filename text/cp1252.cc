/*
 * Converts between Windows-1252 bytes and UTF-8, and checks UTF-8 text, using the header's byte
 * table, codePointToCp1252 and decodeUtf8. cp1252ToUtf8 maps each byte to its code point and has
 * appendUtf8 write it out. utf8ToCp1252 and isValidUtf8 skip runs of ASCII with asciiRunEnd and
 * decode the rest one sequence at a time.
 */
#include "text/cp1252.h"

namespace tamiral {

// Only the one- to three-byte forms are written, and every Windows-1252 code point fits in them:
// U+20AC (euro) gives 0xE0|2 = E2, then 0x80|0x02 = 82, then 0x80|0x2C = AC.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Bytes 0x80 and above grow to two or three bytes, so the extra quarter only spares some
  // regrowth and does not bound the size.
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Where the run of ASCII bytes starting at pos ends.
size_t asciiRunEnd(std::string_view text, size_t pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace

std::string utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // ASCII stays as it is: copied a run at a time.
    if (size_t end = asciiRunEnd(text, pos); end != pos) {
      out.append(text, pos, end - pos);
      pos = end;
      continue;
    }
    char32_t code = 0;
    size_t used = decodeUtf8(text, pos, code);
    // A byte that starts no valid sequence is copied as it is, taken as Windows-1252 already. Only
    // that one byte is consumed, so decoding resumes at the next byte.
    if (used == 0) {
      out += text[pos++];
      continue;
    }
    int converted = codePointToCp1252(code);
    // A result of -1 means Windows-1252 has no byte for the character.
    out += converted < 0 ? '?' : static_cast<char>(converted);
    pos += used;
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  // Starts past any leading ASCII, and after each decoded sequence jumps over the next ASCII run,
  // so only non-ASCII bytes reach decodeUtf8; empty text is valid.
  for (size_t pos = asciiRunEnd(text, 0); pos < text.size(); pos = asciiRunEnd(text, pos)) {
    char32_t code = 0;
    size_t used = decodeUtf8(text, pos, code);
    if (used == 0) return false;
    pos += used;
  }
  return true;
}

bool hasNonAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace tamiral
