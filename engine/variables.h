// The variable store: 26 letter variables and $name variables created the
// first time any reader meets their name, kept for the whole process.
//
// A variable set from an integer keeps the integer and writes its text only
// when something reads it, so a counting loop neither formats nor parses.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamiral {

using VarSlot = size_t;

class VariableStore {
 public:
  VariableStore();

  static VarSlot letterSlot(char letter) {  // letter in either case
    return static_cast<VarSlot>((letter >= 'a' && letter <= 'z' ? letter - 0x20 : letter) - 'A');
  }
  // The slot of a name already folded to upper case; registers it when new.
  VarSlot namedSlot(std::string_view foldedName);

  const std::string& get(VarSlot slot) const {
    Slot& s = slots_[slot];
    if (s.state == State::kNumberOnly) writeText(s);
    return s.text;
  }
  void set(VarSlot slot, std::string text) {
    slots_[slot].text = std::move(text);
    slots_[slot].state = State::kUnknown;
  }
  // For changes in place, such as appending, that must not copy the text.
  std::string& text(VarSlot slot) {
    get(slot);
    slots_[slot].state = State::kUnknown;
    return slots_[slot].text;
  }

  // The value when the text is an integer written plainly ("0", "42", "-7";
  // not "007", "+5", "-0" or " 1"), so that the text is decimal(value).
  std::optional<int32_t> number(VarSlot slot) const {
    Slot& s = slots_[slot];
    if (s.state == State::kUnknown) classify(s);
    if (s.state == State::kNotANumber) return std::nullopt;
    return s.number;
  }
  // Sets the variable to decimal(value) without writing the text yet.
  void setNumber(VarSlot slot, int32_t value) {
    slots_[slot].number = value;
    slots_[slot].state = State::kNumberOnly;
  }

  // Names in the order they were first met.
  const std::vector<std::string>& registeredNames() const { return names_; }

  void clear();

 private:
  enum class State : uint8_t { kUnknown, kNotANumber, kTextAndNumber, kNumberOnly };
  struct Slot {
    std::string text;
    int32_t number = 0;
    State state = State::kUnknown;
  };
  static void writeText(Slot& slot);
  static void classify(Slot& slot);

  // Transparent, so looking a name up builds no string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };

  static constexpr size_t kLetters = 26;
  // A deque, so registering a name never moves the texts of the others:
  // readers may hold a view of a variable's text while reading on.
  mutable std::deque<Slot> slots_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, VarSlot, NameHash, std::equal_to<>> slotByName_;
};

}  // namespace tamiral
