#include "net/http_commands.h"

#include <optional>
#include <string>

#include "engine/readers.h"
#include "net/http_client.h"

namespace tamiral {

// TRAZDAREDE url file ticks agent cookie variable: the variable gets "0"
// when the file is complete, "1" otherwise; only a malformed line fails.
bool cmdTrazDaRede(Runtime& rt, std::string_view args) {
  DownloadRequest request;
  std::optional<std::string> url = takeValue(rt.vars, args);
  std::optional<std::string> target = url ? takeValue(rt.vars, args) : std::nullopt;
  std::optional<std::string> ticks = target ? takeValue(rt.vars, args) : std::nullopt;
  std::optional<std::string> agent = ticks ? takeValue(rt.vars, args) : std::nullopt;
  if (!agent) return false;
  // A missing cookie alone does not fail the command; the variable must follow.
  std::optional<std::string> cookie = takeValue(rt.vars, args);
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot || (*ticks != "0" && *ticks != "1")) return false;
  request.url = std::move(*url);
  request.target = std::move(*target);
  request.ticks = *ticks == "1";
  request.agent = std::move(*agent);
  request.cookie = cookie.value_or("");
  rt.vars.set(*slot, httpDownload(rt, request) ? "0" : "1");
  return true;
}

bool cmdHttp(Runtime& rt, std::string_view args) {
  std::string_view first = args;
  std::optional<VarSlot> slot = takeVariable(rt.vars, first);
  std::optional<std::string> value = slot ? takeValue(rt.vars, args) : std::nullopt;
  if (!value) return false;
  rt.vars.set(*slot, urlEncode(*value));
  return true;
}

}  // namespace tamiral
