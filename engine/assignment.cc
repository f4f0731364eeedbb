/*
 * Runs SEJA, which stores into a variable a built-in word's value, a built-in function's result or
 * a value read from the arguments, tried in that order, and RANDOMIZA, which reseeds the runtime's
 * generator. Because words come first, DATA or CRLF win over a variable of that name. compileSeja
 * reads the target and a plain value ahead of time, refusing built-ins so they are evaluated when
 * the line runs, and assignCompiled later stores from that result.
 */
#include "engine/assignment.h"

#include <optional>
#include <string>

#include "engine/builtins.h"
#include "engine/readers.h"
#include "text/text.h"
#include "platform/clock.h"

namespace tamiral {

namespace {

// A word that makes up the whole value, mapped to a function that computes its text from the
// runtime each time it is used.
struct BuiltinValue {
  std::string_view word;
  std::string (*value)(Runtime& rt);
};

// Searched in order by builtinValue and isBuiltinValue; the clock-based entries read the clock
// afresh at every use.
const BuiltinValue kBuiltinValues[] = {
    {"PARAMS", [](Runtime& rt) { return paramsText(rt.params); }},
    {"DATA", [](Runtime& rt) { return dateText(rt.clock.localNow()); }},
    {"CRLF", [](Runtime&) { return std::string("\r\n"); }},
    {"HORA", [](Runtime& rt) { return timeText(rt.clock.localNow()); }},
    {"DIA", [](Runtime& rt) { return std::string(weekdayName(rt.clock.localNow().weekday)); }},
    {"TEMPO", [](Runtime& rt) { return decimal(hundredthsSince(rt.timeReference, rt.clock.localNow())); }},
};

// A function reads its own arguments; nullopt when they cannot be read.
struct BuiltinFunction {
  std::string_view keyword;  // with the space that must follow it
  // Consumes its arguments from the front of args and leaves the rest, which cmdSeja then requires
  // to be empty.
  std::optional<std::string> (*call)(Runtime& rt, std::string_view& args);
};

// Reads one value, or two when second is given, returning the first; if either read fails the
// result is nullopt and *second is not written. For POS "=" "a=b" the first is "=" and *second
// becomes "a=b".
std::optional<std::string> takeValues(Runtime& rt, std::string_view& args, std::string* second = nullptr) {
  std::optional<std::string> first = takeValue(rt.vars, args);
  if (!first || !second) return first;
  std::optional<std::string> next = takeValue(rt.vars, args);
  if (!next) return std::nullopt;
  *second = std::move(*next);
  return first;
}

const BuiltinFunction kBuiltinFunctions[] = {
    {"TAMANHO ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto t = takeValues(rt, args);
       if (!t) return std::nullopt;
       // The length counts bytes of the value, so "SEJA r TAMANHO t" with t holding a space, a
       // tab, "meio" and two spaces gives 9.
       return decimal(static_cast<int64_t>(t->size()));
     }},
    {"MAIUSC ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto t = takeValues(rt, args);
       if (!t) return std::nullopt;
       return upperPt(*t);
     }},
    {"TRIM ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto t = takeValues(rt, args);
       if (!t) return std::nullopt;
       return std::string(trimBlanks(*t));
     }},
    {"POS ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       std::string haystack;
       auto needle = takeValues(rt, args, &haystack);
       if (!needle) return std::nullopt;
       return decimal(positionOf(*needle, haystack));
     }},
    {"RAND ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto t = takeValues(rt, args);
       // The bound must parse as an integer; a word such as "dez" fails the line.
       std::optional<int32_t> bound = t ? toInt(*t) : std::nullopt;
       if (!bound) return std::nullopt;
       return decimal(drawRandom(rt.randomSeed, *bound));
     }},
    {"PALAVRA ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       std::string text;
       auto n = takeValues(rt, args, &text);
       std::optional<int32_t> index = n ? toInt(*n) : std::nullopt;
       // Word indexes start at 1; 0, negatives and non-numbers fail.
       if (!index || *index < 1) return std::nullopt;
       return wordAt(*index, text);
     }},
    {"CHR ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto k = takeValues(rt, args);
       if (!k) return std::nullopt;
       return characterOfKeyText(*k);
     }},
    {"ASC ",
     [](Runtime& rt, std::string_view& args) -> std::optional<std::string> {
       auto c = takeValues(rt, args);
       if (!c) return std::nullopt;
       return keyTextOfCharacter(*c);
     }},
};

std::optional<std::string> builtinValue(Runtime& rt, std::string_view text) {
  for (const BuiltinValue& builtin : kBuiltinValues) {
    if (equalsKeyword(text, builtin.word)) return builtin.value(rt);
  }
  return std::nullopt;
}

bool isBuiltinValue(std::string_view text) {
  for (const BuiltinValue& builtin : kBuiltinValues) {
    if (equalsKeyword(text, builtin.word)) return true;
  }
  return false;
}

// Returns a pointer into the static table, so it stays valid for the program's whole run.
const BuiltinFunction* builtinFunction(std::string_view text) {
  for (const BuiltinFunction& function : kBuiltinFunctions) {
    if (startsWithKeyword(text, function.keyword)) return &function;
  }
  return nullptr;
}

}  // namespace

bool cmdSeja(Runtime& rt, std::string_view args) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  // An optional "=" right after the variable is dropped with the blanks after it, so "a=\"x\"" and
  // "a = \"x\"" read alike.
  if (!args.empty() && args.front() == '=') args = trimBlanks(args.substr(1));
  // A missing value fails before anything is stored.
  if (args.empty()) return false;

  if (std::optional<std::string> value = builtinValue(rt, args)) {
    rt.vars.set(*slot, std::move(*value));
    return true;
  }
  if (const BuiltinFunction* function = builtinFunction(args)) {
    // The keyword, including its trailing space, is stripped before the function reads its
    // arguments.
    args.remove_prefix(function->keyword.size());
    std::optional<std::string> result = function->call(rt, args);
    // A failed function or leftover text fails without storing, so the variable keeps its old
    // value.
    if (!result || !args.empty()) return false;
    rt.vars.set(*slot, std::move(*result));
    return true;
  }
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value) return false;
  rt.vars.set(*slot, std::move(*value));
  // The value is stored before leftovers are checked, so "SEJA x \"a\" \"b\"" sets x to "a" and
  // still fails the line.
  return args.empty();
}

std::optional<CompiledAssignment> compileSeja(std::string_view args) {
  std::optional<CompiledValue> target = compileVariable(args);
  if (!target) return std::nullopt;
  if (!args.empty() && args.front() == '=') args = trimBlanks(args.substr(1));
  // Empty values and built-ins are refused, so such lines run through cmdSeja and compute their
  // value each time the line executes.
  if (args.empty() || isBuiltinValue(args) || builtinFunction(args)) return std::nullopt;
  std::optional<CompiledValue> value = compileValue(args);
  if (!value) return std::nullopt;
  // textAfter carries the leftover-text failure so assignCompiled stores first and fails
  // afterwards, as cmdSeja does.
  return CompiledAssignment{std::move(*target), std::move(*value), !args.empty()};
}

bool assignCompiled(Runtime& rt, const CompiledAssignment& assignment) {
  VarSlot slot = slotOf(rt.vars, assignment.target);
  if (assignment.value.kind == ValueToken::Kind::kText) {
    rt.vars.set(slot, assignment.value.text);
  } else {
    // A non-text value names a variable whose slot is resolved now; the copy is skipped when
    // source and target are the same slot.
    VarSlot from = slotOf(rt.vars, assignment.value);
    if (from != slot) rt.vars.set(slot, rt.vars.get(from));
  }
  return !assignment.textAfter;
}

bool cmdRandomiza(Runtime& rt, std::string_view args) {
  if (!args.empty()) return false;
  // Any argument fails; otherwise the seed becomes the UTC time of day in milliseconds.
  rt.randomSeed = seedFromTimeOfDay(rt.clock.utcNow());
  return true;
}

}  // namespace tamiral
