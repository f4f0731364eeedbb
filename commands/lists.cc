/*
 * Runs the LISTA command: reads a list name, then an operation word. CRIA and APAGA are handled
 * before any lookup. The other words come from kOperations, need an existing list, and get the
 * text after the word. Every helper returns false on bad input; only create prints a message.
 */
#include "commands/lists.h"

#include <optional>
#include <string>

#include "console/talking_console.h"
#include "text/cp1252.h"
#include "engine/lists.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

bool create(Runtime& rt, const std::string& name, std::string_view rest) {
  if (!rest.empty()) return false;
  // A duplicate name is reported and fails.
  if (rt.lists.find(name)) {
    rt.console.writeLineAndSpeak("A lista especificada já existe"_cp);
    return false;
  }
  // A failed create is reported as too many lists.
  if (!rt.lists.create(name)) {
    rt.console.writeLineAndSpeak("Muitas listas no programa (máximo 20)"_cp);
    return false;
  }
  return true;
}

bool erase(Runtime& rt, const std::string& name, std::string_view rest) {
  // Fails with no message when text follows APAGA or the remove fails.
  return rest.empty() && rt.lists.remove(name);
}

bool size(Runtime& rt, NamedList& list, std::string_view rest) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, rest);
  if (!slot) return false;
  rt.vars.set(*slot, decimal(static_cast<int64_t>(list.items.size())));
  return true;
}

bool item(Runtime& rt, NamedList& list, std::string_view rest) {
  std::optional<std::string> indexText = takeValue(rt.vars, rest);
  std::optional<int32_t> index = indexText ? toInt(*indexText) : std::nullopt;
  std::optional<VarSlot> slot = index ? takeVariable(rt.vars, rest) : std::nullopt;
  // Indexes start at zero: a list of 3 items accepts 0 to 2.
  if (!slot || *index < 0 || static_cast<size_t>(*index) >= list.items.size()) return false;
  rt.vars.set(*slot, list.items[static_cast<size_t>(*index)]);
  return true;
}

bool add(Runtime& rt, NamedList& list, std::string_view rest) {
  std::optional<std::string> value = takeValue(rt.vars, rest);
  if (!value) return false;
  // Appended at the end; duplicates are allowed.
  list.items.push_back(std::move(*value));
  return true;
}

// Removes the first item equal to the value, letter case ignored.
bool remove(Runtime& rt, NamedList& list, std::string_view rest) {
  std::optional<std::string> value = takeValue(rt.vars, rest);
  if (!value) return false;
  std::string wanted = upperPt(*value);
  for (auto it = list.items.begin(); it != list.items.end(); ++it) {
    // Both sides are uppercased, so "abc" removes "ABC". Only the first match is removed, and no
    // match fails the command.
    if (upperPt(*it) == wanted) {
      list.items.erase(it);
      return true;
    }
  }
  return false;
}

struct ListOperation {
  std::string_view word;
  bool (*run)(Runtime& rt, NamedList& list, std::string_view rest);
};

constexpr ListOperation kOperations[] = {
    {"TAMANHO", size}, {"ITEM", item}, {"ADICIONA", add}, {"DELETA", remove}};

}  // namespace

bool cmdLista(Runtime& rt, std::string_view args) {
  std::optional<std::string> name = takeListName(args);
  if (!name) return false;
  args = trimBlanks(args);
  // Each word is compared over its own length: "CRIAR" is CRIA followed by R.
  if (startsWithKeyword(args, "CRIA")) return create(rt, *name, trimBlanks(args.substr(4)));
  if (startsWithKeyword(args, "APAGA")) return erase(rt, *name, trimBlanks(args.substr(5)));
  for (const ListOperation& operation : kOperations) {
    if (!startsWithKeyword(args, operation.word)) continue;
    // An unknown list fails with no message.
    NamedList* list = rt.lists.find(*name);
    return list && operation.run(rt, *list, args.substr(operation.word.size()));
  }
  return false;
}

}  // namespace tamiral
