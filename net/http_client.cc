/*
 * Fetches web resources with HTTP/1.0 GET requests built by hand on the runtime's Network, over
 * TLS when the scheme is https. httpDownload runs one round per redirection: splitUrl, connectTo,
 * a request with a Range when the target exists, readAnswer, then receiveBody writes blocks of
 * 4096 bytes while handleKey serves the keyboard between them. An answer of 200 with no length
 * that is not audio is fetched again by httpGetText as text lines. Each request's socket and
 * socket-layer start live in a RequestConnection, so leaving a round by any return closes both.
 */
#include "net/http_client.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "console/talking_console.h"
#include "net/line_reader.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "runtime/runtime.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Each read asks for at most this many bytes, and with ticks on one click plays per block read.
constexpr size_t kBlockSize = 4096;
constexpr int kOk = 200;
constexpr int kPartialContent = 206;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kSpace = 32;

// One request's connection: the socket layer started for it, the socket and
// its reader, all let go when the request is done with it.
class RequestConnection {
 public:
  RequestConnection(Network& net, SocketHandle socket) : net_(net), reader_(net, socket) {}
  // Closes the socket, then undoes the startup that connectTo made before connecting, so the
  // starts stay balanced on every path.
  ~RequestConnection() {
    net_.closeConnection(reader_.socket());
    net_.cleanup();
  }
  // Not copyable: a copy would close the same socket and clean up the layer a second time.
  RequestConnection(const RequestConnection&) = delete;
  RequestConnection& operator=(const RequestConnection&) = delete;
  LineReader& reader() { return reader_; }
  bool send(const std::string& request) { return net_.sendText(reader_.socket(), request); }

 private:
  Network& net_;
  LineReader reader_;
};

// Null when the port is not a number or the connection fails; on a failed connect the startup is
// undone here, since no RequestConnection exists yet to do it.
std::unique_ptr<RequestConnection> connectTo(Runtime& rt, const UrlParts& parts) {
  std::optional<int32_t> port = toInt(parts.port);
  if (!port) return nullptr;
  // Only the low 16 bits of the port are kept: 65616 (65536 + 80) connects to port 80.
  auto port16 = static_cast<uint16_t>(static_cast<uint32_t>(*port) & 0xFFFF);
  rt.net.startup();
  SocketHandle socket = parts.tls ? rt.net.connectTls(parts.host, port16) : rt.net.connectTcp(parts.host, port16);
  if (socket == kNoSocket) {
    // Only a TLS attempt whose layer left a failure text reports it, converted from UTF-8 to code
    // page 1252 for the console.
    if (parts.tls && !rt.net.tlsFailure().empty()) rt.console.writeLine("TLS: " + utf8ToCp1252(rt.net.tlsFailure()));
    rt.net.cleanup();
    return nullptr;
  }
  return std::make_unique<RequestConnection>(rt.net, socket);
}

// Every header line, and the blank line that ends the head, ends in CR LF.
void addLine(std::string& request, std::string_view line) {
  request += line;
  request += "\r\n";
}

// The lines go out in one send: the same bytes as a send per line, without
// waiting on the peer's acknowledgements between them.
std::string downloadRequest(const UrlParts& parts, const DownloadRequest& request, std::optional<int64_t> resumeAt) {
  std::string text;
  addLine(text, "GET " + parts.path + " HTTP/1.0");
  addLine(text, "User-Agent: " + request.agent);
  addLine(text, "Accept: */*");
  addLine(text, "Accept-Encoding: identity");
  addLine(text, "Host: " + parts.host);
  addLine(text, "Connection: Close");
  if (resumeAt) addLine(text, "Range: bytes=" + decimal(*resumeAt) + "-");
  if (!request.cookie.empty()) addLine(text, "Cookie: " + request.cookie);
  addLine(text, "");
  return text;
}

// The head for the text fetch: no Range, no Accept lines, and a request for Brazilian Portuguese
// content.
std::string textRequest(const UrlParts& parts, std::string_view agent, std::string_view cookie) {
  std::string text;
  addLine(text, "GET " + parts.path + " HTTP/1.0");
  addLine(text, "Host: " + parts.host);
  addLine(text, "User-Agent: " + std::string(agent));
  addLine(text, "Connection: close");
  addLine(text, "Accept-Language: pt-br");
  addLine(text, "UA-CPU: x86");
  if (!cookie.empty()) addLine(text, "Cookie: " + std::string(cookie));
  addLine(text, "");
  return text;
}

// Digits only, after blanks are trimmed; more than 18 digits is refused, so the sum stays inside
// int64_t (18 nines is below 2^63).
std::optional<int64_t> toInt64(std::string_view text) {
  text = trimLeadingBlanks(text);
  text = trimBlanks(text);
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Empty when the target is not a file or its size cannot be read; an empty file gives 0, which
// still makes a resume request for bytes=0-.
std::optional<int64_t> fileSize(FileSystem& fs, std::string_view path) {
  if (!fs.isFile(path)) return std::nullopt;
  std::unique_ptr<File> file = fs.open(path, OpenMode::kRead);
  std::optional<uint64_t> size = file ? file->size() : std::nullopt;
  if (!size) return std::nullopt;
  return static_cast<int64_t>(*size);
}

// What the status line and the headers said.
struct Answer {
  int status = 0;
  // Set only when a Location header came; readAnswer stops reading headers at it.
  std::optional<std::string> location;
  std::string contentType;
  // 0 when the header is absent; a value that is not a number sets malformed.
  int64_t contentLength = 0;
  bool malformed = false;
};

// The text after the name and its colon, blanks trimmed: for "Content-Length: 5" and 14, skipping
// 15 characters leaves " 5", giving "5". A line no longer than the name gives an empty value.
std::string headerValue(std::string_view line, size_t nameLength) {
  return std::string(trimBlanks(line.substr(std::min(line.size(), nameLength + 1))));
}

// The headers up to the empty line, or up to the first redirection.
Answer readAnswer(LineReader& reader, Runtime& rt) {
  Answer answer;
  std::string line;
  // No status line at all, as from a connection closed at once, is malformed.
  if (!reader.readLine(line, 0)) {
    answer.malformed = true;
    return answer;
  }
  // The status is the three characters after the first blank: "HTTP/1.0 200 OK" has its blank at
  // 8, giving "200"; no blank or a non-number there is malformed.
  size_t blank = line.find(' ');
  std::optional<int32_t> status =
      blank == std::string::npos ? std::nullopt : toInt(std::string_view(line).substr(blank + 1, 3));
  if (!status) {
    answer.malformed = true;
    return answer;
  }
  answer.status = *status;
  if (answer.status == kPartialContent) rt.console.writeLineAndSpeak("Retomando download");
  if (answer.status == 400) rt.console.writeLineAndSpeak("Erro http400:Requisição http não foi bem formulada."_cp);
  if (answer.status == 404) rt.console.writeLineAndSpeak("Erro http404: Página não encontrada."_cp);
  // 400 and 404 return before any header is read, so a Location after them is never seen.
  if (answer.status == 400 || answer.status == 404) return answer;
  while (reader.readLine(line, 0) && !line.empty()) {
    // Header names match in any case, so "location:" redirects as well.
    if (startsWithKeyword(line, "LOCATION")) {
      answer.location = headerValue(line, 8);
      return answer;
    }
    if (startsWithKeyword(line, "CONTENT-TYPE")) answer.contentType = headerValue(line, 12);
    if (startsWithKeyword(line, "CONTENT-LENGTH")) {
      std::optional<int64_t> length = toInt64(headerValue(line, 14));
      if (!length) answer.malformed = true;
      answer.contentLength = length.value_or(0);
    }
  }
  return answer;
}

// Enter during a download: how much has come, spoken.
void speakProgress(Runtime& rt, int64_t written, int64_t total, bool lengthKnown, std::string_view target) {
  TalkingConsole& console = rt.console;
  char separator = userDecimalSeparator();
  if (!lengthKnown) {
    console.speak(decimal(written) + " bytes escritos em disco.");
  } else {
    console.speak("Recebidos: ");
    // total includes the resumed part, so the percent covers the whole file; a total of 0 gives 0
    // instead of dividing by zero.
    double percent = total > 0 ? static_cast<double>(written) / static_cast<double>(total) * 100.0 : 0.0;
    constexpr int64_t kGiB = int64_t{1} << 30, kMiB = int64_t{1} << 20, kKiB = 1024;
    // The size names take whole units by integer division: 3 MiB gives "3MB." and 1.5 MiB gives
    // "1MB.".
    std::string amount = total >= kGiB   ? decimal(total / kGiB) + "GB."
                         : total >= kMiB ? decimal(total / kMiB) + "MB."
                         : total < kKiB  ? decimal(total) + "Bytes."
                                         : decimal(total / kKiB) + "KB.";
    console.speak(threeDigits(percent, separator) + "% de " + amount);
  }
  // The written amount is spoken with three significant digits: 1048576 bytes gives "1 MegaBytes
  // gravados.".
  double size = static_cast<double>(written);
  if (size >= 1073741824.0) {
    console.speak(threeDigits(size / 1073741824.0, separator) + " GigaBytes gravados.");
  } else if (size >= 1048576.0) {
    console.speak(threeDigits(size / 1048576.0, separator) + " MegaBytes gravados.");
  } else if (size >= 1024.0) {
    console.speak(threeDigits(size / 1024.0, separator) + " KBytes gravados.");
  } else {
    console.speak(decimal(written) + " Bytes gravados.");
  }
  console.speak("Arquivo: " + std::string(target));
}

// A key pressed between blocks; true when the user chose to stop.
bool handleKey(Runtime& rt, bool& ticks, int64_t written, int64_t total, bool lengthKnown, std::string_view target) {
  TalkingConsole& console = rt.console;
  uint8_t key = console.readKey();
  if (key == 0) {
    console.readKey();  // an extended key's code is no key of its own
    return false;
  }
  if (key == kEnter) speakProgress(rt, written, total, lengthKnown, target);
  if (key == kSpace) ticks = !ticks;
  // Escape asks for confirmation; only S or s stops, and any other answer lets the transfer go on.
  if (key != kEscape) return false;
  console.writeLineAndSpeak("Deseja parar o download?");
  uint8_t answer = console.readKeyAndEcho();
  console.writeLine(std::string(1, static_cast<char>(answer)));
  if (answer != 'S' && answer != 's') return false;
  console.writeLineAndSpeak("O download foi interrompido.");
  return true;
}

// Fills the block from the connection; fewer bytes when the stream ended.
size_t readBlock(LineReader& reader, char* block, size_t size) {
  size_t got = 0;
  while (got < size) {
    int64_t n = reader.readBytes(block + got, size - got);
    // A read of 0 or less ends the block early, whether the peer closed or the read failed.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Progress shared by receiveBody, which updates it, and httpDownload, which judges completion from
// it.
struct BodyState {
  // Bytes still expected; with no length it starts at 999999999 and is never decreased, so only
  // the end of the stream stops the loop.
  int64_t remaining = 0;
  bool lengthKnown = true;
  int64_t written = 0;  // the target's size, resumed part included
  // The declared length plus the resumed part, used for the spoken percent.
  int64_t total = 0;
};

void receiveBody(Runtime& rt, LineReader& reader, File& target, BodyState& body, const DownloadRequest& request) {
  bool ticks = request.ticks;
  std::array<char, kBlockSize> block;
  for (;;) {
    // At most one block per round: 4097 remaining asks for 4096, then 1.
    size_t want = static_cast<size_t>(std::min<int64_t>(body.remaining, kBlockSize));
    if (want == 0) return;
    size_t got = readBlock(reader, block.data(), want);
    int64_t put = got > 0 ? target.write(block.data(), got) : 0;
    if (put > 0) body.written += put;
    // A short write (a full disk) ends the transfer as an incomplete one.
    if (got < want || put != static_cast<int64_t>(got)) return;
    // A full block subtracts what was asked, which equals what came, since a short read has
    // already returned above.
    if (body.lengthKnown) body.remaining -= static_cast<int64_t>(want);
    if (ticks) rt.console.playClick();
    // Keys are read only when one is waiting, so the transfer never waits on the keyboard.
    if (rt.console.keyPressed() &&
        handleKey(rt, ticks, body.written, body.total, body.lengthKnown, request.target)) {
      return;
    }
  }
}

std::string authorityOf(std::string_view url, size_t& pathStart) {
  size_t scheme = url.find("://");
  size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  pathStart = url.find('/', start);
  if (pathStart == std::string_view::npos) pathStart = url.size();
  return std::string(url.substr(0, pathStart));
}

}  // namespace

UrlParts splitUrl(std::string_view url) {
  UrlParts parts;
  // The scheme is matched in either case on the first five characters; without "://" the whole URL
  // is host, port and path.
  parts.tls = url.size() >= 5 && equalsKeyword(url.substr(0, 5), "HTTPS");
  size_t scheme = url.find("://");
  std::string rest(scheme == std::string_view::npos ? url : url.substr(scheme + 3));
  // The text after the scheme is cut to 999 characters before it is split.
  if (rest.size() > 999) rest.resize(999);
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    size_t slash = rest.find('/', colon + 1);
    // The port runs from the first colon to the next slash: "h:8080/x:8080y" gives "8080", and
    // removing every ":8080" leaves "h/xy".
    parts.port = rest.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
    std::string marker = ":" + parts.port;
    for (size_t at; (at = rest.find(marker)) != std::string::npos;) rest.erase(at, marker.size());
  }
  if (size_t slash = rest.find('/'); slash != std::string::npos) {
    parts.host = rest.substr(0, slash);
    parts.path = rest.substr(slash);
  } else {
    parts.host = rest;
    parts.path = "/";
  }
  if (parts.port.empty()) parts.port = parts.tls ? "443" : "80";
  return parts;
}

// With a scheme the location is returned as it is; "//host..." takes only the base's scheme;
// "/path" takes the base's authority; anything else is joined to the folder of the base's path.
std::string resolveLocation(std::string_view base, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  size_t scheme = base.find("://");
  if (location.starts_with("//")) {
    return std::string(base.substr(0, scheme == std::string_view::npos ? 0 : scheme + 1)) + std::string(location);
  }
  size_t pathStart = 0;
  std::string authority = authorityOf(base, pathStart);
  if (location.starts_with("/")) return authority + std::string(location);
  std::string_view path = base.substr(pathStart);
  // Query and fragment go before the folder is taken, so the "/" in "?q=1/2" is not a folder.
  path = path.substr(0, std::min(path.size(), path.find_first_of("?#")));
  size_t lastSlash = path.rfind('/');
  std::string folder = lastSlash == std::string_view::npos ? "/" : std::string(path.substr(0, lastSlash + 1));
  std::string joined = folder + std::string(location);
  // "." and ".." parts are walked, so servers see a plain path.
  std::vector<std::string> kept;
  // Position 1 skips the leading "/" that folder always has.
  size_t position = 1;
  while (position <= joined.size()) {
    size_t end = joined.find('/', position);
    bool last = end == std::string::npos;
    std::string part = joined.substr(position, last ? std::string::npos : end - position);
    // A ".." at the root is dropped; a final "." or ".." adds an empty part, so the result keeps a
    // trailing slash: "/x/.." resolves to "/".
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (part == ".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(part);
    }
    if (last) break;
    position = end + 1;
  }
  std::string resolved;
  for (const std::string& part : kept) resolved += "/" + part;
  return authority + (resolved.empty() ? "/" : resolved);
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Only ASCII letters pass, so a byte such as 0xE9 becomes "%E9".
    if (isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string threeDigits(double value, char decimalSeparator) {
  char number[64];
  // %.3G gives three significant digits with no trailing zeros: 100/3 gives "33.3", and 1234.5
  // gives "1.23E+03", cut to "1.23".
  std::snprintf(number, sizeof number, "%.3G", value);
  std::string text = number;
  if (size_t exponent = text.find('E'); exponent != std::string::npos) text.resize(exponent);
  if (size_t point = text.find('.'); point != std::string::npos) text[point] = decimalSeparator;
  return text;
}

bool httpDownload(Runtime& rt, const DownloadRequest& request) {
  if (request.url.empty() || request.target.empty()) return false;
  std::string url = request.url;
  // Each round opens a fresh connection and reads the target's size again.
  for (int redirections = 0;; ++redirections) {
    UrlParts parts = splitUrl(url);
    std::unique_ptr<RequestConnection> connection = connectTo(rt, parts);
    if (!connection) return false;
    std::optional<int64_t> existing = fileSize(rt.fs, request.target);
    if (!connection->send(downloadRequest(parts, request, existing))) return false;
    Answer answer = readAnswer(connection->reader(), rt);
    if (answer.location) {
      // A Location after 10 followed redirections fails, so at most 11 requests go out.
      if (redirections == kMaxRedirections) return false;
      url = resolveLocation(url, *answer.location);
      continue;
    }
    // Error answers and answers that cannot be read never touch the target.
    if (answer.malformed || (answer.status != kOk && answer.status != kPartialContent)) return false;
    // A 206 with no target to append to has nowhere to go, so it fails.
    if (answer.status == kPartialContent && !existing) return false;
    // A whole answer without a length that is not sound comes again as text
    // lines; a resumed part without one is appended until the close.
    if (answer.status == kOk && answer.contentLength == 0 && !startsWithKeyword(answer.contentType, "AUDIO")) {
      // The download's connection is closed before the text fetch opens its own.
      connection.reset();
      httpGetText(rt, url, request.target, request.cookie, request.agent);  // crossed, as ever
      return true;
    }
    BodyState body;
    body.lengthKnown = answer.contentLength > 0;
    body.remaining = body.lengthKnown ? answer.contentLength : 999999999;
    std::unique_ptr<File> target;
    if (answer.status == kOk) {
      target = rt.fs.open(request.target, OpenMode::kWrite);
    } else {
      target = rt.fs.open(request.target, OpenMode::kAppend);
      // An appended part starts the count at the resumed size, so progress and total cover the
      // whole file.
      body.written = *existing;
    }
    if (!target) return false;
    body.total = answer.contentLength + body.written;
    receiveBody(rt, connection->reader(), *target, body, request);
    bool closed = target->close();
    // A known length must have been read to its end; with no length the end of the stream is
    // enough. A transfer cut short returns false and keeps its bytes.
    return closed && (body.remaining <= 1 || !body.lengthKnown);
  }
}

// Uses its own connection; headers are skipped up to the empty line, and the target is opened only
// after them, so a failed connection leaves it untouched.
void httpGetText(Runtime& rt, std::string_view url, std::string_view target, std::string_view agent,
                 std::string_view cookie) {
  if (url.empty() || target.empty()) return;
  UrlParts parts = splitUrl(url);
  std::unique_ptr<RequestConnection> connection = connectTo(rt, parts);
  if (!connection || !connection->send(textRequest(parts, agent, cookie))) return;
  LineReader& reader = connection->reader();
  std::string line;
  while (reader.readLine(line, 0) && !line.empty()) {
  }
  std::unique_ptr<File> file = rt.fs.open(target, OpenMode::kWrite);
  if (!file) return;
  std::string out;
  // Lines gather in memory and are written every 64 KiB and once at the end.
  auto flush = [&]() {
    file->write(out.data(), out.size());
    out.clear();
  };
  while (reader.readLine(line, 0)) {
    out += line;
    out += "\r\n";
    if (out.size() >= 64 * 1024) flush();
  }
  out += "\r\n";
  flush();
  file->close();
}

}  // namespace tamiral
