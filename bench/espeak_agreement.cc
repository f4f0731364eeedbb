/*
 * Compares our phonetic readings of words with espeak-ng's transcriptions, read from
 * word-tab-transcription lines. The transcription is split into tokens and turned into the same
 * Phone list our reading uses; both lists then pass through the same three normalizations so that
 * differences only of notation don't count. Words are scored on identical phonemes and, where
 * those agree, on the stressed nucleus; each remaining difference is tallied by kind with
 * examples, and a summary is printed.
 */
#include "bench/espeak_agreement.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace tamiral {

namespace {

// Index of the stressed nucleus, -1 when none is marked.
int stressedNucleus(const Reading& reading) {
  // Nuclei are counted as vowel phones in order: for "k a 'z a" the result is 1.
  int nucleus = 0;
  for (const Phone& p : reading.phones) {
    if (!p.vowel) continue;
    if (p.stressed) return nucleus;
    ++nucleus;
  }
  return -1;
}

int nucleusCount(const Reading& reading) {
  return static_cast<int>(std::count_if(reading.phones.begin(), reading.phones.end(),
                                        [](const Phone& p) { return p.vowel; }));
}

// espeak-ng's -x notation for pt-br, token by token.
std::vector<std::string> espeakTokens(std::string_view text) {
  // Two-character tokens are tried before single characters, so "tS" stays one token rather than t
  // and S.
  static const char* const kMulti[] = {"tS", "dZ", "l^", "n^", "&~", "a~", "e~", "E~", "i~", "o~", "O~", "u~", "U~", "I~"};
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    bool matched = false;
    for (const char* multi : kMulti) {
      if (text.substr(i, 2) == multi) {
        tokens.emplace_back(multi);
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    char c = text[i++];
    // These characters are dropped; "'" is not, and becomes a token of its own.
    if (std::string_view(",;:-_#@!|").find(c) != std::string_view::npos) continue;
    tokens.emplace_back(1, c);
  }
  return tokens;
}

Reading readEspeakNotation(std::string_view transcription) {
  // Several espeak vowels fold into one of ours: & into a, E~ into e~, O~ into o~.
  static const std::map<std::string, std::string> kVowels = {
      {"a", "a"}, {"&", "a"}, {"e", "e"}, {"E", "E"}, {"i", "i"}, {"o", "o"}, {"O", "O"}, {"u", "u"},
      {"&~", "a~"}, {"a~", "a~"}, {"e~", "e~"}, {"E~", "e~"}, {"i~", "i~"}, {"o~", "o~"}, {"O~", "o~"},
      {"u~", "u~"}};
  // All three r spellings become r and x becomes R; a token in neither table is kept as written.
  static const std::map<std::string, std::string> kConsonants = {
      {"*", "r"}, {"R", "r"}, {"r", "r"}, {"x", "R"}, {"S", "S"}, {"Z", "Z"}, {"tS", "tS"}, {"dZ", "dZ"},
      {"l^", "L"}, {"n^", "J"}, {"N", "N"}};
  std::vector<std::string> tokens = espeakTokens(transcription);
  Reading reading;
  bool stressNext = false;
  for (const std::string& token : tokens) {
    if (token == "'") {
      stressNext = true;
      continue;
    }
    bool afterVowel = !reading.phones.empty() && reading.phones.back().vowel;
    bool reducible = token == "I" || token == "U" || token == "y" || token == "I~" || token == "U~";
    // An unstressed I, U, y, I~ or U~ right after a vowel is a glide: "e I~" becomes "e~ j".
    if (reducible && afterVowel && !stressNext) {
      // A glide; a nasal one nasalizes its vowel.
      std::string glide = token[0] == 'U' ? "w" : "j";
      if (token.size() == 2 && reading.phones.back().symbol.back() != '~') reading.phones.back().symbol += '~';
      reading.phones.push_back({glide, false});
      continue;
    }
    std::string vowel;
    if (auto found = kVowels.find(token); found != kVowels.end()) vowel = found->second;
    // Otherwise a reducible token is a full vowel, i or u, and a nasal one loses its nasality
    // here.
    if (reducible) vowel = token[0] == 'U' ? "u" : "i";
    if (!vowel.empty()) {
      // A pending stress mark goes to this vowel and is used up.
      reading.phones.push_back({vowel, true, stressNext});
      stressNext = false;
      continue;
    }
    auto consonant = kConsonants.find(token);
    reading.phones.push_back({consonant != kConsonants.end() ? consonant->second : token, false});
  }
  return reading;
}

// The glides j and w count as neither vowel nor consonant here.
bool isConsonantPhone(const Phone& p) { return !p.vowel && p.symbol != "j" && p.symbol != "w"; }

// Nasal codas: the vowel takes the nasality, the nasal consonant goes; a
// glide between them goes too before a consonant (e I N s -> e~ s).
void foldNasalCodas(Reading& reading) {
  auto& phones = reading.phones;
  for (size_t i = 1; i < phones.size(); ++i) {
    const std::string& s = phones[i].symbol;
    bool last = i + 1 == phones.size();
    bool beforeConsonant = !last && isConsonantPhone(phones[i + 1]);
    // N is always a coda; m and n only before a consonant, so a nasal that starts the next
    // syllable is kept.
    if (!(s == "N" || ((s == "m" || s == "n") && beforeConsonant))) continue;
    size_t vowel = i - 1;
    // Traced: in "e j N s t", i is 2 and the glide moves vowel back to e, which becomes e~; s is
    // not a final plural, so j and N go, giving "e~ s t". In "e j N s" at the word's end only N
    // goes, giving "e~ j s".
    bool glide = phones[vowel].symbol == "j" && vowel > 0 && phones[vowel - 1].vowel;
    if (glide) --vowel;
    // A nasal after a consonant is left as it is.
    if (!phones[vowel].vowel) continue;
    if (phones[vowel].symbol.back() != '~') phones[vowel].symbol += '~';
    bool finalPlural = i + 2 == phones.size() && phones[i + 1].symbol == "s";
    if (glide && beforeConsonant && !finalPlural) {
      phones.erase(phones.begin() + static_cast<long>(vowel) + 1, phones.begin() + static_cast<long>(i) + 1);
      // The index steps back so that after the loop's increment it points at the phone that
      // followed the removed ones.
      i = vowel;
    } else {
      phones.erase(phones.begin() + static_cast<long>(i));
      --i;
    }
  }
}

// Rising glides written as glides by one side and as hiatus by the other:
// both become vowels (but not the w of kw and gw).
void risingGlidesAsVowels(Reading& reading) {
  auto& phones = reading.phones;
  for (size_t i = 0; i < phones.size(); ++i) {
    Phone& p = phones[i];
    if (p.symbol != "j" && p.symbol != "w") continue;
    bool beforeVowel = i + 1 < phones.size() && phones[i + 1].vowel;
    bool afterVowel = i > 0 && phones[i - 1].vowel;
    bool afterVelar = i > 0 && (phones[i - 1].symbol == "k" || phones[i - 1].symbol == "g");
    if (!beforeVowel || afterVowel || (p.symbol == "w" && afterVelar)) continue;
    // "p j a" becomes "p i a", while "k w a" keeps its glide.
    p = {p.symbol == "j" ? "i" : "u", true, false};
  }
}

// "l j" before a vowel is espeak's lh.
void foldLj(Reading& reading) {
  auto& phones = reading.phones;
  // "l j a" becomes "L a".
  for (size_t i = 0; i + 2 < phones.size(); ++i) {
    if (phones[i].symbol == "l" && phones[i + 1].symbol == "j" && phones[i + 2].vowel) {
      phones[i].symbol = "L";
      phones.erase(phones.begin() + static_cast<long>(i) + 1);
    }
  }
}

// Stress marks are left out, so equal strings mean equal phonemes only.
std::string joined(const std::vector<Phone>& phones) {
  std::string text;
  for (const Phone& p : phones) text += p.symbol + " ";
  if (!text.empty()) text.pop_back();
  return text;
}

// The phoneme changes from ours to theirs, by edit distance.
std::vector<std::string> differences(const std::vector<Phone>& ours, const std::vector<Phone>& theirs) {
  size_t n = ours.size(), m = theirs.size();
  // cost[i][j] is the edit distance between the first i phones of ours and the first j of theirs.
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
  for (size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      int same = ours[i - 1].symbol == theirs[j - 1].symbol ? 0 : 1;
      cost[i][j] = std::min({cost[i - 1][j - 1] + same, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
    }
  }
  std::vector<std::string> changes;
  size_t i = n, j = m;
  while (i > 0 || j > 0) {
    // The backtrace prefers a match or substitution, then a deletion from ours, then an insertion
    // of theirs; ours "a b" against theirs "a c" yields "b>c".
    if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (ours[i - 1].symbol == theirs[j - 1].symbol ? 0 : 1)) {
      if (ours[i - 1].symbol != theirs[j - 1].symbol) changes.push_back(ours[i - 1].symbol + ">" + theirs[j - 1].symbol);
      --i, --j;
    } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
      changes.push_back(ours[i - 1].symbol + ">-");
      --i;
    } else {
      changes.push_back("->" + theirs[j - 1].symbol);
      --j;
    }
  }
  // The changes were collected from the end, so they are reversed into word order.
  std::reverse(changes.begin(), changes.end());
  return changes;
}


std::string shownReading(const Reading& reading) {
  std::string text;
  for (const Phone& p : reading.phones) {
    if (p.stressed) text += "'";
    text += p.symbol + " ";
  }
  if (!text.empty()) text.pop_back();
  return text;
}

struct ClassTally {
  int words = 0;
  std::vector<std::string> examples;
};

int compareAll(const char* pairsPath, size_t exampleCount,
               const std::function<OurReading(const std::string& word)>& readWord) {
  // A file that cannot be opened reads as empty, giving a report of zeros.
  std::ifstream pairs(pairsPath);
  std::string line;
  int total = 0, identical = 0, phonesEqual = 0, stressCompared = 0, stressEqual = 0;
  std::map<std::string, ClassTally> classes;
  auto tally = [&](const std::string& name, const std::string& example) {
    ClassTally& t = classes[name];
    ++t.words;
    if (t.examples.size() < exampleCount) t.examples.push_back(example);
  };
  while (std::getline(pairs, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string word = line.substr(0, tab);
    OurReading mine = readWord(word);
    Reading& ours = mine.reading;
    Reading theirs = readEspeakNotation(line.substr(tab + 1));
    // foldLj must run before risingGlidesAsVowels, which would otherwise turn the j of "l j a"
    // into the vowel i and leave nothing to fold.
    for (Reading* r : {&ours, &theirs}) {
      foldNasalCodas(*r);
      foldLj(*r);
      risingGlidesAsVowels(*r);
    }
    ++total;
    bool samePhones = joined(ours.phones) == joined(theirs.phones);
    // Stress is compared only when the phonemes agree, the word has more than one nucleus and
    // espeak marked one; other words count as matching stress.
    bool stressApplies = samePhones && nucleusCount(ours) > 1 && stressedNucleus(theirs) >= 0;
    bool sameStress = !stressApplies || stressedNucleus(ours) == stressedNucleus(theirs);
    phonesEqual += samePhones;
    stressCompared += stressApplies;
    stressEqual += stressApplies && sameStress;
    if (samePhones && sameStress) {
      ++identical;
      continue;
    }
    std::string example = word + " " + mine.shown + " [" + shownReading(ours) + "] espeak [" +
                          shownReading(theirs) + "]";
    if (!samePhones) {
      std::vector<std::string> changes = differences(ours.phones, theirs.phones);
      std::sort(changes.begin(), changes.end());
      // Duplicates are removed so a word counts once per kind of change.
      changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
      for (const std::string& change : changes) tally(change, example);
    } else {
      tally("stress", example);
    }
  }
  // max(total, 1) keeps the percentages defined when no word was read.
  std::printf("words: %d\nidentical: %d (%.1f %%)\nsame phonemes: %d (%.1f %%)\nsame stress where compared: %d of %d\n",
              total, identical, 100.0 * identical / std::max(total, 1), phonesEqual,
              100.0 * phonesEqual / std::max(total, 1), stressEqual, stressCompared);
  std::vector<std::pair<std::string, ClassTally>> sorted(classes.begin(), classes.end());
  // Kinds are ordered by how many words show them; std::sort is not stable, so kinds with equal
  // counts come in no set order.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.words > b.second.words; });
  std::printf("\ndifferences (ours>espeak; a word counts once per kind), by words:\n");
  for (const auto& [name, t] : sorted) {
    std::printf("%5d  %s\n", t.words, name.c_str());
    for (const std::string& example : t.examples) std::printf("         %s\n", example.c_str());
  }
  return 0;
}

}  // namespace

// Parses the notation alone, without the normalizations compareAll applies.
Reading readEspeak(std::string_view transcription) { return readEspeakNotation(transcription); }

int compareWithEspeak(const char* pairsPath, size_t exampleCount,
                      const std::function<OurReading(const std::string& word)>& readWord) {
  return compareAll(pairsPath, exampleCount, readWord);
}

}  // namespace tamiral
