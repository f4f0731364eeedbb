// voice_agreement RULES EXCEPTIONS PAIRS [EXAMPLES]
// voice_agreement RULES EXCEPTIONS --show WORD...
// Compares the built-in voice's reading of words with an independent
// transcription (espeak-ng's pt-br, `-x`): PAIRS holds UTF-8 lines
// "word<TAB>transcription". Both sides are brought to one phoneme alphabet
// (bench/espeak_agreement.h) and compared phoneme by phoneme, and by the stressed
// vowel when a word has more than one. Prints the share of identical words
// and the disagreements grouped by the phoneme changes they contain, with
// EXAMPLES words each (default 6). --show prints our phonetic strings.
// Our notation in the common alphabet:
//   a a^ -> a   e^ -> e   e -> E   o^ -> o   o -> O   y -> j   x -> S   j -> Z
//   tch -> tS   dj -> dZ   lh -> L   nh -> J   rr -> R   upper case: stress
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/espeak_agreement.h"
#include "text/cp1252.h"
#include "tts/text_front_end.h"

namespace tamiral {
namespace {

// Our phonetic string: groups, "/" joins, upper case marks stress.
Reading readOurs(std::string_view phonetic) {
  Reading reading;
  size_t i = 0;
  auto starts = [&](std::string_view s) { return phonetic.substr(i, s.size()) == s; };
  while (i < phonetic.size()) {
    char c = phonetic[i];
    if (c == '[' || c == ']' || c == '/' || c == ' ') {
      ++i;
      continue;
    }
    if (c == '_' && i + 1 < phonetic.size()) {
      reading.phones.push_back({std::string("_") + phonetic[i + 1], false});
      i += 2;
      continue;
    }
    static const std::pair<const char*, const char*> kMulti[] = {
        {"tch", "tS"}, {"dj", "dZ"}, {"nh", "J"}, {"lh", "L"}, {"rr", "R"}};
    bool matched = false;
    for (auto [ours, common] : kMulti) {
      if (starts(ours)) {
        reading.phones.push_back({common, false});
        i += std::string_view(ours).size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    char lower = lowerAscii(c);
    if (isOneOf(lower, "aeiou")) {
      char mark = i + 1 < phonetic.size() ? phonetic[i + 1] : '\0';
      std::string symbol(1, lower);
      if (lower == 'e' || lower == 'o') symbol = mark == '^' || mark == '~' ? symbol : std::string(1, upperAscii(lower));
      if (mark == '~') symbol += '~';
      if (mark == '^' || mark == '~') ++i;
      reading.phones.push_back({symbol, true, c != lower});
    } else if (c == 'y') {
      reading.phones.push_back({"j", false});
    } else if (c == 'x') {
      reading.phones.push_back({"S", false});
    } else if (c == 'j') {
      reading.phones.push_back({"Z", false});
    } else {
      reading.phones.push_back({std::string(1, c), false});
    }
    ++i;
  }
  return reading;
}

std::string contentsOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) {
  using namespace tamiral;
  if (argc < 4) {
    std::fprintf(stderr, "usage: voice_agreement RULES EXCEPTIONS PAIRS [EXAMPLES] | --show WORD...\n");
    return 2;
  }
  TextFrontEnd frontEnd;
  frontEnd.loadRules(contentsOf(argv[1]));
  frontEnd.loadExceptions(contentsOf(argv[2]));
  std::fprintf(stderr, "%zu rules, %zu exceptions\n", frontEnd.ruleCount(), frontEnd.exceptionCount());
  if (std::string_view(argv[3]) == "--show") {
    for (int i = 4; i < argc; ++i) {
      std::printf("%s\t%s\n", argv[i], cp1252ToUtf8(frontEnd.textToPhonetic(utf8ToCp1252(argv[i]))).c_str());
    }
    return 0;
  }
  return compareWithEspeak(argv[3], argc > 4 ? std::stoul(argv[4]) : 6, [&](const std::string& word) {
    std::string phonetic = frontEnd.textToPhonetic(utf8ToCp1252(word));
    return OurReading{readOurs(phonetic), cp1252ToUtf8(phonetic)};
  });
}
