// marila_agreement FOLDER PAIRS [EXAMPLES]
// marila_agreement FOLDER --show WORD...
// marila_agreement FOLDER --coverage WORDS
//
// The Portuguese engine's reading of words (its exceptions, stress and
// letter rules from FOLDER/portug.*) against espeak-ng's pt-br
// transcriptions (bench/espeak_agreement.h). --show prints our phoneme
// lines for words; --coverage reads a word list (UTF-8, one a line) and
// counts the words that yield no phoneme and the letters no rule reads.
//
// Our phonemes in the common alphabet: a ax -> a, e -> e, eh -> E, i ix -> i,
// o -> o, oh -> O, u ux -> u, an en in on un -> a~ e~ i~ o~ u~, y yn -> j,
// w wn -> w (yn and wn nasalize their vowel), sh -> S, zh -> Z, ts -> tS,
// dz -> dZ, lh -> L, nh -> J, r r2 -> r, rr -> R, s2 -> s. The stressed
// vowel is the first vowel at or after the phoneme marked ">".
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/espeak_agreement.h"
#include "platform/file_system.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "tts/marila_engine.h"
#include "tts/marila_stress.h"

namespace tamiral {
namespace {

struct Symbol {
  const char* common;
  bool vowel;
  bool nasalizes = false;
};

const std::map<std::string, Symbol>& symbols() {
  static const std::map<std::string, Symbol> table = {
      {"a", {"a", true}},     {"ax", {"a", true}},   {"e", {"e", true}},    {"eh", {"E", true}},
      {"i", {"i", true}},     {"ix", {"i", true}},   {"o", {"o", true}},    {"oh", {"O", true}},
      {"u", {"u", true}},     {"ux", {"u", true}},   {"an", {"a~", true}},  {"en", {"e~", true}},
      {"in", {"i~", true}},   {"on", {"o~", true}},  {"un", {"u~", true}},  {"y", {"j", false}},
      {"w", {"w", false}},    {"yn", {"j", false, true}}, {"wn", {"w", false, true}}, {"sh", {"S", false}},
      {"zh", {"Z", false}},   {"ts", {"tS", false}}, {"dz", {"dZ", false}}, {"lh", {"L", false}},
      {"nh", {"J", false}},   {"r2", {"r", false}},  {"rr", {"R", false}},  {"s2", {"s", false}}};
  return table;
}

// The phoneme lines of one word, through the transcription stage itself.
Lines wordLines(const MarilaEngine& engine, const std::string& cp1252Word) {
  Lines lines = transcribeTokens({"555|" + cp1252Word}, engine.rules, engine.exceptions);
  Lines phonemes;
  for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) phonemes.push_back(lines[i]);
  return phonemes;
}

OurReading readWord(const MarilaEngine& engine, const std::string& word) {
  OurReading ours;
  bool stressPending = false;
  for (const std::string& line : wordLines(engine, utf8ToCp1252(word))) {
    std::string_view name = line;
    if (!name.empty() && name[0] == '>') {
      stressPending = true;
      name.remove_prefix(1);
      ours.shown += "'";
    }
    if (!name.empty() && name[0] == '\xA8') name.remove_prefix(1);
    ours.shown += std::string(name) + " ";
    auto found = symbols().find(std::string(name));
    Symbol symbol = found != symbols().end() ? found->second : Symbol{nullptr, false};
    std::vector<Phone>& phones = ours.reading.phones;
    if (symbol.nasalizes && !phones.empty() && phones.back().vowel && phones.back().symbol.back() != '~') {
      phones.back().symbol += '~';
    }
    phones.push_back({symbol.common ? symbol.common : std::string(name), symbol.vowel, stressPending && symbol.vowel});
    if (symbol.vowel) stressPending = false;
  }
  if (!ours.shown.empty()) ours.shown.pop_back();
  return ours;
}

int coverage(const MarilaEngine& engine, const char* listPath) {
  std::ifstream list(listPath);
  std::string word;
  int words = 0, silent = 0, withUnread = 0;
  std::map<std::string, int> unreadExamples;
  while (std::getline(list, word)) {
    if (word.empty()) continue;
    ++words;
    std::string upper = upperPt(utf8ToCp1252(word));
    std::string respelled = engine.exceptions.find(upper);
    Lines lines;
    size_t unread = engine.rules.apply(respelled, isUnstressedWord(respelled) ? 0 : stressPosition(respelled), lines);
    if (lines.size() <= 1) ++silent;
    if (unread > 0) {
      ++withUnread;
      if (unreadExamples.size() < 20) unreadExamples[word] = static_cast<int>(unread);
    }
  }
  std::printf("coverage: %d words, %d without phonemes, %d with letters no rule reads\n", words, silent, withUnread);
  for (const auto& [example, count] : unreadExamples) std::printf("  %s (%d)\n", example.c_str(), count);
  return silent == 0 && withUnread == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) {
  using namespace tamiral;
  if (argc < 3) {
    std::fprintf(stderr, "usage: marila_agreement FOLDER PAIRS [EXAMPLES] | --show WORD... | --coverage WORDS\n");
    return 2;
  }
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string stem = std::string(argv[1]) + "/portug.";
  MarilaEngine engine;
  if (!engine.load(*fs, {stem + "nrl", stem + "exc", stem + "abr", stem + "pro", stem + "dfn"})) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(engine.engineMessage()).c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu rules, %zu exceptions\n", engine.rules.size(), engine.exceptions.size());
  std::string_view mode = argv[2];
  if (mode == "--show") {
    for (int i = 3; i < argc; ++i) std::printf("%s\t%s\n", argv[i], readWord(engine, argv[i]).shown.c_str());
    return 0;
  }
  if (mode == "--coverage" && argc > 3) return coverage(engine, argv[3]);
  return compareWithEspeak(argv[2], argc > 3 ? std::stoul(argv[3]) : 6,
                           [&](const std::string& word) { return readWord(engine, word); });
}
