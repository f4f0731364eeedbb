/*
 * Rewrites Windows-1252 text for the Portuguese engine in one left-to-right pass. normalizeText
 * looks at the byte under a shared Reader cursor and hands off to a number, word or
 * other-character reader; each reader advances the cursor past what it consumed and appends to one
 * output string. Numbers go through readNumber, which reads up to fifteen digits and skips
 * thousands separators, and then through speakNumberWords or ordinalWords, which build words from
 * the tables below. Words of consonants only are spelled with charName, and Abbreviations, loaded
 * beforehand, supplies expansions for words followed by '.' and a space.
 */
#include "tts/marila_text.h"

#include <array>

#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr std::string_view kUnits[] = {"zero", "um",   "dois", "três"_cp, "quatro",
                                       "cinco", "seis", "sete", "oito",    "nove"};
constexpr std::string_view kTeens[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                       "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr std::string_view kTens[] = {"",         "",         "vinte",   "trinta",  "quarenta",
                                      "cinqüenta"_cp, "sessenta", "setenta", "oitenta", "noventa"};
constexpr std::string_view kHundreds[] = {"",           "cento",     "duzentos",   "trezentos",  "quatrocentos",
                                          "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Trillions, billions, millions, thousands: singular and plural.
constexpr std::string_view kScales[4][2] = {{"trilhão "_cp, "trilhões "_cp},
                                            {"bilhão "_cp, "bilhões "_cp},
                                            {"milhão "_cp, "milhões "_cp},
                                            {"mil ", "mil "}};

constexpr std::string_view kOrdinalUnits[] = {"",       "primeiro", "segundo", "terceiro", "quarto",
                                              "quinto", "sexto",    "sétimo"_cp, "oitavo", "nono"};
constexpr std::string_view kOrdinalTens[] = {"",
                                             "décimo"_cp,
                                             "vigésimo"_cp,
                                             "trigésimo"_cp,
                                             "quadragésimo"_cp,
                                             "quinquagésimo"_cp,
                                             "sexagésimo"_cp,
                                             "septuagésimo"_cp,
                                             "octagésimo"_cp,
                                             "nonagésimo"_cp};
constexpr std::string_view kOrdinalHundreds[] = {"",
                                                 "centésimo"_cp,
                                                 "ducentésimo"_cp,
                                                 "tricentésimo"_cp,
                                                 "quadrigentésimo"_cp,
                                                 "quingentésimo"_cp,
                                                 "seiscentésimo"_cp,
                                                 "septigentésimo"_cp,
                                                 "octigentésimo"_cp,
                                                 "nongentésimo"_cp};

// Names from code 32 on; codes 224..255 take the name of the code 32 lower.
constexpr std::string_view kNames32[] = {
    "espaço"_cp, "exclamação"_cp, "aspas", "sustenido", "cifrão"_cp, "porcento", "é comercial"_cp,
    "apóstrofo"_cp, "abre parênteses"_cp, "fecha parênteses"_cp, "asterisco", "mais", "vírgula"_cp,
    "traço"_cp, "ponto", "barra",
    // 48..57
    "zéro"_cp, "um", "dois", "três"_cp, "quatro", "cinco", "seis", "séte"_cp, "oito", "nóve"_cp,
    // 58..64
    "dois pontos", "ponto e vírgula"_cp, "menor que", "igual", "maior que", "interrogação"_cp, "arrôba"_cp};
// Indexed from A (or a). Two names begin with a space, and that space is carried into spelled
// output.
constexpr std::string_view kLetterNames[] = {
    "a",   "bê"_cp,  " sê"_cp, " dê"_cp, "é"_cp,  "éfe"_cp, "jê"_cp,  "agá"_cp, "i",
    "jóta"_cp, "cá"_cp,  "éle"_cp, "ême"_cp, "êne"_cp, "ó"_cp,   "pê"_cp,  "quê"_cp, "érre"_cp,
    "ésse"_cp, "tê"_cp,  "u",      "vê"_cp,  "dábliu"_cp, "xis", "ípsilon"_cp, "zê"_cp};
// Codes 91..96, from [ to the grave accent.
constexpr std::string_view kNames91[] = {"abre colchete", "raiz", "fecha colchete", "circunflexo", "sublinhado",
                                         "crase"};
constexpr std::string_view kNames123[] = {"abre chave", "barra vertical", "fecha chave", "til"};
// Codes 161..191; code 160 has no entry and so no name.
constexpr std::string_view kNames161[] = {
    "exclamação reversa"_cp, "centavos de dólar"_cp, "libras", "símbolo de moeda"_cp, "iene",
    "barra interrompida", "parágrafo"_cp, "trema", "copyright", "ordinal feminino", "Aspas esquerdas",
    "negação"_cp, "hífen"_cp, "Marca registrada", "mácron"_cp, "grau", "mais ou menos",
    "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi", "pi", "ponto no meio", "cedilha",
    "expoente um", "ordinal masculino", "aspas direitas", "um quarto", "um meio", "três quartos"_cp,
    "interrogação reversa"_cp};
// Codes 192..220. Lower-case codes 224..252 reach these names through charName's shift by 32.
constexpr std::string_view kNames192[] = {
    "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A É"_cp, "Cê cedilha"_cp,
    "É grave"_cp, "É agudo"_cp, "É circunflexo"_cp, "É com trema"_cp, "I grave", "I agudo", "I circunflexo",
    "I com trema", "Dê cortado"_cp, "N com til", "Ó grave"_cp, "Ó agudo"_cp, "Ó circunflexo"_cp,
    "Ó com til"_cp, "Ó tremado"_cp, "vezes", "Ó cortado"_cp, "U grave", "U agudo", "U circunflexo",
    "U com trema"};

// Punctuation copied to the output unchanged; any other character that is neither a letter nor a
// digit is named or dropped by appendOther.
constexpr bool isKeptPunctuation(char c) { return c != '\0' && std::string_view(" !(),.:;?").find(c) != std::string_view::npos; }

// The text with '\0' past its end, so look-ahead needs no bounds checks.
struct Reader {
  std::string_view text;
  // Cursor; every reader below advances it past what it consumed.
  size_t p = 0;
  // End of the last digit run found without a hyphen: a long run read 15
  // digits at a time is scanned once.
  size_t plainRunEnd = 0;
  char at(size_t i) const { return i < text.size() ? text[i] : '\0'; }
  char here() const { return at(p); }
};

// Words for one three-digit group, each argument 0..9; empty for 000. Example: 1,1,5 gives cento e
// quinze because tens 1 selects kTeens[5]; 1,0,0 is cem, but 1,0,1 is cento e um.
std::string groupWords(int hundreds, int tens, int units) {
  if (hundreds == 0 && tens == 0 && units == 0) return "";
  if (hundreds == 1 && tens == 0 && units == 0) return "cem";
  std::string words;
  if (hundreds != 0) {
    words += kHundreds[hundreds];
    if (tens != 0 || units != 0) words += " e ";
  }
  // Tens of 1 picks the teens word by units, so no separate units word follows.
  if (tens == 1) return words += kTeens[units];
  if (tens != 0) {
    words += kTens[tens];
    if (units != 0) words += " e ";
  }
  if (units != 0) words += kUnits[units];
  return words;
}

// A run of digits joined by hyphens ("3456-7890") is said digit by digit.
std::string spelledDigitRun(Reader& in) {
  // Each digit or hyphen adds a space and then its name; the run ends at the first other
  // character, however many digits it holds.
  std::string words;
  for (; isDigit(in.here()) || in.here() == '-'; ++in.p) {
    words += ' ';
    words += in.here() == '-' ? "traço"_cp : kUnits[in.here() - '0'];
  }
  return words;
}

// Looks ahead over digits and hyphens without moving the cursor. A hyphen-free result is cached in
// plainRunEnd. When readNumber stops after fifteen digits and the next call starts inside the same
// run, this returns at once instead of rescanning the rest.
bool runHasHyphen(Reader& in) {
  if (in.p < in.plainRunEnd) return false;
  size_t i = in.p;
  for (; isDigit(in.at(i)) || in.at(i) == '-'; ++i) {
    if (in.at(i) == '-') return true;
  }
  in.plainRunEnd = i;
  return false;
}

// Digits taken by one readNumber call. This keeps the value below 10^15, the range
// speakNumberWords covers; further digits start a new number.
constexpr int kMaxDigits = 15;

// A thousands separator: "." and exactly three digits, when they still fit
// in the number (otherwise the "." is left for the decimal reading).
bool atThousandsSeparator(const Reader& in, int digits) {
  // Example: in 1.234,5, with one digit read and the cursor on '.', the digits 2 3 4 follow and
  // then ',', so the '.' is skipped. In 3.14 only two digits follow, so the '.' stays for
  // appendNumber to read as ponto.
  return in.here() == '.' && digits > 0 && digits + 3 <= kMaxDigits && isDigit(in.at(in.p + 1)) &&
         isDigit(in.at(in.p + 2)) && isDigit(in.at(in.p + 3)) && !isDigit(in.at(in.p + 4));
}

// Returns words without surrounding spaces. Zeros that precede another digit are said one by one
// (007 gives zero zero sete) and are not counted among the fifteen digits. A trailing º or ª, o.
// or a., or os. or as. makes the value an ordinal and consumes that ending; in that case the
// leading zeros are not said.
std::string readNumber(Reader& in) {
  if (runHasHyphen(in)) return spelledDigitRun(in);
  std::string zeros;
  for (; in.here() == '0' && isDigit(in.at(in.p + 1)); ++in.p) zeros += "zero ";
  int64_t value = 0;
  int digits = 0;
  while (true) {
    if (isDigit(in.here()) && digits < kMaxDigits) {
      value = value * 10 + (in.here() - '0');
      ++digits;
      ++in.p;
    } else if (atThousandsSeparator(in, digits)) {
      ++in.p;
    } else {
      break;
    }
  }
  char ending = in.here();
  if (ending == '\xBA' || ending == '\xAA') {
    ++in.p;
    return ordinalWords(value, ending == '\xAA');
  }
  // Without the '.', an o or a after the digits is not consumed and is read later as a word.
  if ((ending == 'o' || ending == 'a') && in.at(in.p + 1) == '.') {
    in.p += 2;
    return ordinalWords(value, ending == 'a');
  }
  // Plural ordinal: 3os. gives terceiros, with the s added after the gender ending.
  if ((ending == 'o' || ending == 'a') && in.at(in.p + 1) == 's' && in.at(in.p + 2) == '.') {
    in.p += 3;
    return ordinalWords(value, ending == 'a') + "s";
  }
  return zeros + speakNumberWords(value);
}

// The longest run of letters; a hyphen right after a letter is kept and the
// run goes on.
std::string_view takeLetterRun(Reader& in) {
  size_t start = in.p;
  while (isMarilaLetter(in.here()) || (in.here() == '-' && in.p > start && isMarilaLetter(in.at(in.p - 1)))) {
    ++in.p;
  }
  return in.text.substr(start, in.p - start);
}

// Non-letters such as a kept hyphen are ignored, so x-y counts as consonants only.
bool onlyConsonants(std::string_view run) {
  for (char c : run) {
    if (isMarilaLetter(c) && !isMarilaConsonant(c)) return false;
  }
  return true;
}

// Returns the run as written unless it has no vowel; such a run is spelled letter by letter, each
// name after a space. A known abbreviation followed by '.' is never spelled, so Sr. stays Sr for
// appendWord to expand.
std::string readWord(Reader& in, const Abbreviations& abbreviations) {
  std::string_view run = takeLetterRun(in);
  bool knownAbbreviation = in.here() == '.' && !abbreviations.find(run).empty();
  if (!onlyConsonants(run) || knownAbbreviation) return std::string(run);
  std::string spelled;
  for (char c : run) {
    spelled += ' ';
    spelled += charName(static_cast<unsigned char>(c));
  }
  return spelled;
}

// Each number is wrapped in spaces. While ',' or '.' is followed by a digit, the next part is read
// as a further number after vírgula or ponto, so 12,5 gives doze vírgula cinco.
void appendNumber(Reader& in, std::string& out) {
  out += ' ';
  out += readNumber(in);
  out += ' ';
  while ((in.here() == ',' || in.here() == '.') && isDigit(in.at(in.p + 1))) {
    out += in.here() == ',' ? "vírgula "_cp : "ponto ";
    ++in.p;
    out += readNumber(in);
    out += ' ';
  }
}

// Expansion requires '.' followed by a space. The '.' is consumed and the space stays for the next
// step. At the end of the text, or before another character, the word is kept and its '.' is left
// for appendOther.
void appendWord(Reader& in, std::string& out, const Abbreviations& abbreviations) {
  size_t start = in.p;
  std::string word = readWord(in, abbreviations);
  if (in.here() == '.' && in.at(in.p + 1) == ' ') {
    // The lookup uses the raw run, not the spelled form that readWord may have built.
    std::string_view expansion = abbreviations.find(in.text.substr(start, in.p - start));
    if (!expansion.empty()) {
      out += expansion;
      ++in.p;
      return;
    }
  }
  out += word;
}

void appendOther(Reader& in, std::string& out) {
  char c = in.here();
  // Three dots are kept together and followed by a space, so a...e yields a... e.
  if (in.text.substr(in.p, 3) == "...") {
    out += "... ";
    in.p += 3;
    return;
  }
  ++in.p;
  // A full stop before a line end ends a sentence like one before a space.
  if (c == '.' && in.p < in.text.size() && !isBlank(in.here())) {
    out += " ponto ";
  } else if (isKeptPunctuation(c)) {
    out += c;
  } else if (c != '\t' && c != '\n' && c != '\r') {
    out += ' ';
    out += charName(static_cast<unsigned char>(c));
    out += ' ';
  }
}

}  // namespace

// Lower-case Latin-1 codes from 0xE0 are moved down by 0x20 to their upper-case codes and looked
// up in the list of accepted upper-case letters.
bool isMarilaLetter(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (isAsciiLetter(c)) return true;
  if (byte >= 0xE0) byte -= 0x20;
  return std::string_view("\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9\xDA\xDC").find(
             static_cast<char>(byte)) != std::string_view::npos &&
         byte >= 0xC0;
}

// Accented vowels fall outside 'B'..'Z'; starting the range at B excludes A.
bool isMarilaConsonant(char c) {
  char upper = upperPtChar(c);
  if (upper == '\xC7' || upper == '\xD1') return true;
  return upper >= 'B' && upper <= 'Z' && std::string_view("EIOU").find(upper) == std::string_view::npos;
}

// Each range indexes its table from the range's first code, and lower-case ASCII letters share the
// upper-case letter names.
std::string_view charName(unsigned char code) {
  if (code >= 224) code -= 32;
  if (code >= 32 && code <= 64) return kNames32[code - 32];
  if (code >= 65 && code <= 90) return kLetterNames[code - 65];
  if (code >= 91 && code <= 96) return kNames91[code - 91];
  if (code >= 97 && code <= 122) return kLetterNames[code - 97];
  if (code >= 123 && code <= 126) return kNames123[code - 123];
  if (code >= 161 && code <= 191) return kNames161[code - 161];
  if (code >= 192 && code <= 220) return kNames192[code - 192];
  return {};
}

// Splits the value into five three-digit groups, trillions first, and names each non-zero group
// followed by its scale word, singular when the group is exactly 1. "e " goes only before the last
// non-zero group. Example: 1500 gives groups 0,0,0,1,500 and builds um mil e quinhentos.
std::string speakNumberWords(int64_t value) {
  if (value <= 0) return "zero";
  std::array<int, 5> groups{};  // trillions .. units
  for (int g = 4; g >= 0; --g, value /= 1000) groups[g] = static_cast<int>(value % 1000);
  std::string result;
  bool earlier = false;
  int last = 4;
  while (last >= 0 && groups[last] == 0) --last;
  for (int g = 0; g < 5; ++g) {
    std::string words = groupWords(groups[g] / 100, groups[g] / 10 % 10, groups[g] % 10);
    if (words.empty()) continue;
    if (g == last && earlier) result += "e ";
    result += words;
    if (g < 4) {
      result += ' ';
      result += kScales[g][groups[g] == 1 ? 0 : 1];
    }
    earlier = true;
  }
  // Only a leading um mil loses its um (1500 ends as mil e quinhentos); the milh test keeps um
  // milhão intact.
  if (result.starts_with("um mil") && !result.starts_with("um milh")) result.erase(0, 3);
  return result;
}

// Below 2000, each decimal place names its own ordinal word, and the words are joined by spaces.
// Example: 21 feminine gives vigésimo and primeiro, each with its last byte turned to a, so
// vigésima primeira.
std::string ordinalWords(int64_t value, bool feminine) {
  if (value >= 2000) return speakNumberWords(value);
  if (value <= 0) return "zero";
  std::string_view places[] = {value >= 1000 ? "milésimo"_cp : "", kOrdinalHundreds[value / 100 % 10],
                               kOrdinalTens[value / 10 % 10], kOrdinalUnits[value % 10]};
  std::string result;
  for (std::string_view word : places) {
    if (word.empty()) continue;
    if (!result.empty()) result += ' ';
    result += word;
    if (feminine) result.back() = 'a';
  }
  return result;
}

// Replaces all entries. A non-empty line without '=' still adds an entry with an empty key and
// expansion, so it counts toward size() and the cap. Keys are trimmed and upper-cased with
// upperPt; expansions keep their case.
void Abbreviations::load(std::string_view fileText) {
  entries_.clear();
  forEachLine(fileText, [&](std::string_view raw) {
    std::string_view line = trimBlanks(raw);
    if (line.empty() || line[0] == ';' || entries_.size() >= kMaxEntries) return;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      entries_.push_back({"", ""});
      return;
    }
    entries_.push_back({upperPt(trimBlanks(line.substr(0, equals))), std::string(trimBlanks(line.substr(equals + 1)))});
  });
}

// Linear search in file order, so when two keys are equal after upper-casing, the earlier line
// wins.
std::string_view Abbreviations::find(std::string_view word) const {
  std::string key = upperPt(word);
  for (const Entry& entry : entries_) {
    if (entry.key == key) return entry.expansion;
  }
  return {};
}

// A one-character text is first replaced by its name, so ? gives interrogação rather than the
// mark; single lives outside the if because text then points into it. Each branch below advances
// the cursor at least one byte, so the loop ends.
std::string normalizeText(std::string_view text, const Abbreviations& abbreviations) {
  std::string single;
  if (text.size() == 1) {
    single = charName(static_cast<unsigned char>(text[0]));
    text = single;
  }
  Reader in{text};
  std::string out;
  while (in.p < text.size()) {
    char c = in.here();
    // A hyphen between two spaces is a pause, written as a comma: a - e gives a , e.
    if (c == '-' && in.p > 0 && in.at(in.p - 1) == ' ' && in.at(in.p + 1) == ' ') {
      out += ',';
      ++in.p;
    } else if (c == '-' && isDigit(in.at(in.p + 1))) {
      out += "menos ";
      ++in.p;
    } else if (isDigit(c)) {
      appendNumber(in, out);
    } else if (isMarilaLetter(c)) {
      appendWord(in, out, abbreviations);
    } else {
      appendOther(in, out);
    }
  }
  return out;
}

}  // namespace tamiral
