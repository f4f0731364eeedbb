/*
 * Implements the slot storage behind VariableStore: named slots are appended after the 26 letter
 * slots, and writeText and classify do the lazy conversions between a slot's integer and its text.
 */
#include "engine/variables.h"

#include <charconv>

namespace tamiral {

VariableStore::VariableStore() : slots_(kLetters) {}

VarSlot VariableStore::namedSlot(std::string_view foldedName) {
  auto found = slotByName_.find(foldedName);
  if (found != slotByName_.end()) return found->second;
  // A new name takes the next index, so named slots always follow the letters and names_[slot -
  // 26] holds this name.
  VarSlot slot = slots_.size();
  slots_.emplace_back();
  names_.emplace_back(foldedName);
  slotByName_.emplace(std::string(foldedName), slot);
  return slot;
}

void VariableStore::clear() {
  slots_.clear();
  // The letter slots are emptied too, not just the names.
  slots_.resize(kLetters);
  names_.clear();
  slotByName_.clear();
}

void VariableStore::writeText(Slot& slot) {
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, slot.number);
  (void)error;  // 16 characters hold every 32-bit value
  slot.text.assign(digits, end);
  slot.state = State::kTextAndNumber;
}

void VariableStore::classify(Slot& slot) {
  std::string_view text = slot.text;
  slot.state = State::kNotANumber;
  bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = text.substr(negative ? 1 : 0);
  // Only plainly written integers pass: 1 to 10 digits, no leading zero except "0" itself, and no
  // "-0". Ten digits still fit in int64, and the range check below rejects "2147483648" while
  // keeping "-2147483648".
  if (digits.empty() || digits.size() > 10 || (digits.front() == '0' && (digits.size() > 1 || negative))) return;
  int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return;
    magnitude = magnitude * 10 + (c - '0');
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return;
  slot.number = static_cast<int32_t>(value);
  slot.state = State::kTextAndNumber;
}

}  // namespace tamiral
