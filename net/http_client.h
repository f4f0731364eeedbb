// The web client: HTTP/1.0 GET requests written by hand over the runtime's
// sockets, TLS for "https". A download resumes a partial target with a range
// request, follows redirections, and between blocks lets the user hear the
// progress (Enter), switch the ticks (Space) or stop (Esc, then S).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamiral {

struct Runtime;

struct UrlParts {
  bool tls = false;
  std::string host;
  std::string port;  // as written; "80" or "443" when none
  std::string path;  // always starts with "/"
};

// Only the text after the first "://" is split; a ":" anywhere in it starts
// the port (a colon in the path too), and every ":" + port is taken out.
UrlParts splitUrl(std::string_view url);

// A redirection's target as an absolute URL: kept when it has a scheme,
// otherwise resolved against the URL it came from.
std::string resolveLocation(std::string_view base, std::string_view location);

// Every byte but letters, digits and "-._~" as "%" and two upper-case hex digits.
std::string urlEncode(std::string_view text);

// The spoken progress figures: a number with 3 significant digits and the
// given decimal separator, cut before any exponent.
std::string threeDigits(double value, char decimalSeparator);

struct DownloadRequest {
  std::string url;
  std::string target;  // a script path
  bool ticks = false;
  std::string agent;
  std::string cookie;
};

inline constexpr int kMaxRedirections = 10;

// True when the resource is complete in the target. An answer that is an
// error (anything but 200 and 206 that does not redirect) leaves the target
// as it was; a transfer cut short keeps what came, for the next call to
// resume.
bool httpDownload(Runtime& rt, const DownloadRequest& request);

// The resource's body saved as text lines (CR LF), plus one empty line.
void httpGetText(Runtime& rt, std::string_view url, std::string_view target, std::string_view agent,
                 std::string_view cookie);

}  // namespace tamiral
