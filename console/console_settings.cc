/*
 * Turns setting values into the console's colours, video options, font size and low-vision
 * magnifier settings. parseVideoSettings and parseLowVisionSettings work on values handed in by a
 * lookup function. readVideoSettings and readLowVisionSettings wrap Settings.read into such
 * lookups, and for video an empty read counts as an absent key. Numbers are read whole with toInt
 * where it accepts them, otherwise by their leading digits. The colour map's slots index the fixed
 * palette through paletteEntry.
 */
#include "console/console_settings.h"

#include <climits>

#include "text/text.h"

namespace tamiral {

namespace {

// Indexed by the value a colour map slot holds, 0 to 15; paletteEntry gives black for anything
// outside.
constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},  {255, 0, 0},     {142, 0, 142},
    {68, 34, 34},    {192, 192, 192}, {40, 40, 40},    {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

// The platform's profile reader hands back at most this many characters.
constexpr size_t kMaxVideoValue = 80;

// Only the first character decides: a value starting with S or s counts as yes, anything else, the
// empty value included, as no.
bool isYes(std::string_view value) { return !value.empty() && (value.front() == 'S' || value.front() == 's'); }

// A whole number when toInt accepts the value, otherwise its leading digits, so "12px" gives 12.
int wholeOrLeading(std::string_view value) {
  if (std::optional<int32_t> number = toInt(value)) return *number;
  return leadingNumber(value);
}

}  // namespace

// Indices below 0 or above 15 give the default Rgb, which is black.
Rgb paletteEntry(int index) { return index >= 0 && index < 16 ? kPalette[index] : Rgb{}; }

ColourMap::ColourMap() {
  // Each slot starts mapped to itself, so without TABCORES index 5 paints palette entry 5.
  for (int i = 0; i < 16; ++i) slots_[i] = static_cast<uint8_t>(i);
}

// Walks up to 16 comma-separated entries, one per slot in order. An entry that is not a whole
// number still fills its slot with its leading digits but ends the walk, as the last entry does.
// For example "1,2x,3" sets slot 0 to 1 and slot 1 to 2, and leaves slot 2 onward as they were.
void ColourMap::apply(std::string_view list) {
  for (int slot = 0; slot < 16; ++slot) {
    size_t comma = list.find(',');
    // With no comma left, substr(0, npos) takes the rest of the list as the final entry.
    std::string_view entry = trimBlanks(list.substr(0, comma));
    std::optional<int32_t> number = toInt(entry);
    // Stored as a byte, as the map holds bytes; a value past 15 paints black.
    slots_[slot] = static_cast<uint8_t>(number ? *number : leadingNumber(entry));
    if (!number || comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// slot masks the index to its low four bits, so index 17 reads slot 1.
Rgb ColourMap::colour(int index) const { return paletteEntry(slot(index)); }

// Skips leading spaces, takes one optional sign, then digits. The magnitude is capped at INT_MAX,
// so a huge negative value gives -INT_MAX, and a value with no digits gives 0.
int leadingNumber(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  int64_t magnitude = 0;
  for (; i < value.size() && isDigit(value[i]); ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    if (magnitude > INT_MAX) magnitude = INT_MAX;  // saturate rather than wrap
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// Every value is first cut to kMaxVideoValue characters, as the profile reader would hand it back.
// A key that is absent keeps the VideoSettings default.
VideoSettings parseVideoSettings(const SettingLookup& lookup) {
  auto get = [&](std::string_view section, std::string_view key) -> std::optional<std::string> {
    std::optional<std::string> value = lookup(section, key);
    if (value && value->size() > kMaxVideoValue) value->resize(kMaxVideoValue);
    return value;
  };
  VideoSettings video;
  if (auto list = get("VIDEO", "TABCORES")) video.colourMap.apply(*list);
  if (auto value = get("VIDEO", "CORESFIXAS")) video.fixedColours = isYes(*value);
  if (auto value = get("VIDEO", "LENTO")) video.fastScroll = isYes(*value);

  // Present but empty, the colour keys give grey on black, not the defaults.
  int background = 0;
  int text = 15;
  if (auto value = get("VIDEO", "CORFUNDO")) background = value->empty() ? 0 : wholeOrLeading(*value);
  if (auto value = get("VIDEO", "CORLETRA")) text = value->empty() ? 7 : wholeOrLeading(*value);
  // The two values are joined as background * 16 | text; for example background 1 and text 14 give
  // 0x1E.
  video.textAttr = static_cast<uint8_t>((background * 16) | text);

  if (auto value = get("BRAILLE", "MODO")) {
    // Only the low two bits of the first byte count, so '0' gives 0, '1' (0x31) gives 1 and '2'
    // gives 2, while '3' gives mode 3, which folds to 1.
    int mode = value->empty() ? 0 : static_cast<unsigned char>(value->front()) & 3;
    video.brailleKeyboardMode = mode == 3 ? 1 : mode;
  }
  if (auto value = get("VIDEO", "FONTE")) video.fontFace = *value;
  // An empty width or height stays unset, so consoleFontSize computes it; the weight is set
  // whenever its key is present.
  if (auto value = get("VIDEO", "LARGURALETRA"); value && !value->empty()) video.fontWidth = wholeOrLeading(*value);
  if (auto value = get("VIDEO", "ALTURALETRA"); value && !value->empty()) video.fontHeight = wholeOrLeading(*value);
  if (auto value = get("VIDEO", "PESOLETRA")) video.fontWeight = wholeOrLeading(*value);
  if (auto value = get("VIDEO", "CANTOTELA")) video.openAtComputedSize = isYes(*value);
  return video;
}

// Settings.read returns a plain string, so an empty value becomes nullopt here and the
// present-but-empty rules of parseVideoSettings never apply.
VideoSettings readVideoSettings(const Settings& settings) {
  return parseVideoSettings([&](std::string_view section, std::string_view key) -> std::optional<std::string> {
    std::string value = settings.read(section, key);
    if (value.empty()) return std::nullopt;
    return value;
  });
}

// Configured sizes win. Otherwise a 1920 x 1040 work area, for example, gives 1920 / 1024 * 13 =
// 24 wide and 1040 / 734 * 28 = 39 high, both truncated.
FontSize consoleFontSize(const VideoSettings& video, int workAreaWidth, int workAreaHeight) {
  // Scaled from the size that suits a 1024 x 734 work area.
  return {video.fontWidth.value_or(static_cast<int>(workAreaWidth / 1024.0 * 13)),
          video.fontHeight.value_or(static_cast<int>(workAreaHeight / 734.0 * 28))};
}

// A colour that is not a whole number in 0..15 falls back to that key's default. An empty
// AMPLIACAO leaves the factor at 0, the magnifier off; any other value that is not a whole number
// in 0..10 gives 3.
LowVisionSettings parseLowVisionSettings(const std::function<std::string(std::string_view key)>& value) {
  auto colour = [&](std::string_view key, int fallback) {
    std::optional<int32_t> number = toInt(value(key));
    return number && *number >= 0 && *number <= 15 ? *number : fallback;
  };
  LowVisionSettings settings;
  std::string factor = value("AMPLIACAO");
  if (!factor.empty()) {
    std::optional<int32_t> number = toInt(factor);
    settings.factor = number && *number >= 0 && *number <= 10 ? *number : 3;
  }
  settings.textColour = colour("CORLETRA", 14);
  settings.backgroundColour = colour("CORFUNDO", 6);
  settings.cursorColour = colour("CORCURSOR", 3);
  return settings;
}

LowVisionSettings readLowVisionSettings(const Settings& settings) {
  // Every key is read from the BAIXAVISAO section.
  return parseLowVisionSettings([&](std::string_view key) { return settings.read("BAIXAVISAO", key); });
}

}  // namespace tamiral
