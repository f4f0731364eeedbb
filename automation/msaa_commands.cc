/*
 * Implements the MSAA command. Its keywords start and stop event recording, take recorded events
 * one at a time, read the object under a point, and copy the last properties read into script
 * variables. While recording, each focus or foreground event from rt.accessibility goes into
 * rt.msaa.ring as a slot holding the object number. A timer chain on rt.loop calls serve every 20
 * ms so that events arrive while the script waits. CHECA and CAPTURA refresh rt.msaa.info. NOME,
 * CODIGO, TIPO, ESTADO, VALOR and AREA only read it, so they give whatever the last successful
 * read left.
 */
#include "automation/msaa_commands.h"

#include <optional>
#include <string>

#include "console/talking_console.h"
#include "engine/readers.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Codes written into each ring slot. Focus events get kFocusEvent and every other kind gets
// kForegroundEvent.
constexpr uint32_t kForegroundEvent = 3, kFocusEvent = 0x8005;
// Events come only while the script waits; the service is asked this often.
constexpr int64_t kServeIntervalMs = 20;

void serveAccessibility(Runtime& rt) {
  rt.accessibility->serve();
  // Each run schedules the next one and stores its timer id, so stopRecording can remove the
  // pending timer.
  rt.msaa.serving = rt.loop.addTimer(kServeIntervalMs, [&rt] { serveAccessibility(rt); });
}

void startRecording(Runtime& rt) {
  // The callback is replaced on every MONITORA, so a repeated MONITORA does not record events
  // twice.
  rt.accessibility->startEvents([&rt](AccessibleEventKind kind, uint32_t object) {
    rt.msaa.ring.record({kind == AccessibleEventKind::kFocus ? kFocusEvent : kForegroundEvent, 0, object, 0});
  });
  // A non-zero serving means the timer chain is already running, so no second chain is started.
  if (rt.msaa.serving) return;
  rt.msaa.loop = &rt.loop;
  serveAccessibility(rt);
}

void stopRecording(Runtime& rt) {
  rt.accessibility->stopEvents();
  // Zeroing serving lets a later MONITORA start the chain again.
  if (rt.msaa.serving) rt.loop.remove(rt.msaa.serving);
  rt.msaa.serving = 0;
}

// A role of 0 leaves everything else cleared.
void readAccessibleInfo(AccessibleInfo& info, const AccessibleProperties& properties) {
  // Resets every field first, so nothing from an earlier object survives. For example, stateText
  // stays empty when neither flag is set.
  info = AccessibleInfo{};
  info.roleCode = properties.roleCode;
  if (properties.roleCode == 0) return;
  info.roleText = utf8ToCp1252(properties.roleText);
  info.left = properties.left;
  info.top = properties.top;
  info.width = properties.width;
  info.height = properties.height;
  info.name = utf8ToCp1252(properties.name);
  if (properties.checked) info.stateText = "marcado";
  // Written after "marcado", so an object that is both checked and unavailable reads
  // "indisponível".
  if (properties.unavailable) info.stateText = "indisponível"_cp;
  info.value = utf8ToCp1252(properties.value);
}

bool takeNextEvent(Runtime& rt) {
  if (rt.msaa.ring.empty()) return false;
  // The slot is removed before its object is looked up. An event whose object is gone is still
  // used up, and info keeps the earlier object.
  EventRing::Slot slot = rt.msaa.ring.take();
  rt.console.processAllMessages();
  std::optional<AccessibleProperties> properties = rt.accessibility->eventObject(slot.object);
  if (!properties) return false;
  readAccessibleInfo(rt.msaa.info, *properties);
  rt.console.processAllMessages();
  return true;
}

// The text is taken by value and moved into the variable.
bool storeInto(Runtime& rt, std::string_view args, std::string text) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  rt.vars.set(*slot, std::move(text));
  return true;
}

std::optional<int32_t> takeNumber(Runtime& rt, std::string_view& args) {
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value) return std::nullopt;
  return toInt(*value);
}

bool captureAt(Runtime& rt, std::string_view args) {
  std::optional<int32_t> x = takeNumber(rt, args);
  if (!x) return false;
  std::optional<int32_t> y = takeNumber(rt, args);
  if (!y) return false;
  // A miss keeps the previous info and still succeeds.
  if (std::optional<AccessibleProperties> properties = rt.accessibility->objectAt(*x, *y))
    readAccessibleInfo(rt.msaa.info, *properties);
  return true;
}

bool storeArea(Runtime& rt, std::string_view args) {
  const AccessibleInfo& info = rt.msaa.info;
  // Sets left, top, width and height in that order, each before the next variable is read. If a
  // later variable is missing, the command fails with the earlier ones already set.
  for (int32_t value : {info.left, info.top, info.width, info.height}) {
    std::optional<VarSlot> slot = takeVariable(rt.vars, args);
    if (!slot) return false;
    rt.vars.set(*slot, decimal(value));
  }
  return true;
}

bool takeKeyword(std::string_view& args, std::string_view keyword) {
  if (!startsWithKeyword(args, keyword)) return false;
  // Consumes the keyword and the blanks after it only when startsWithKeyword matches.
  args = trimBlanks(args.substr(keyword.size()));
  return true;
}

}  // namespace

bool cmdMsaa(Runtime& rt, std::string_view args) {
  const AccessibleInfo& info = rt.msaa.info;
  // MONITORA and FIM ignore anything after them.
  if (takeKeyword(args, "MONITORA")) {
    startRecording(rt);
    return true;
  }
  if (takeKeyword(args, "FIM")) {
    stopRecording(rt);
    return true;
  }
  // takeNextEvent runs as an argument before storeInto checks the variable, so an event is used up
  // even when the variable is missing.
  if (takeKeyword(args, "CHECA")) return storeInto(rt, args, takeNextEvent(rt) ? "1" : "0");
  if (takeKeyword(args, "CAPTURA")) return captureAt(rt, args);
  if (takeKeyword(args, "AREA")) return storeArea(rt, args);
  if (takeKeyword(args, "NOME")) return storeInto(rt, args, info.name);
  // Both spellings are accepted; the accented one is built in CP1252.
  if (takeKeyword(args, "CODIGO") || takeKeyword(args, "CÓDIGO"_cp)) return storeInto(rt, args, decimal(info.roleCode));
  if (takeKeyword(args, "TIPO")) return storeInto(rt, args, info.roleText);
  if (takeKeyword(args, "ESTADO")) return storeInto(rt, args, info.stateText);
  if (takeKeyword(args, "VALOR")) return storeInto(rt, args, info.value);
  // A bare MSAA or an unknown keyword fails.
  return false;
}

}  // namespace tamiral
