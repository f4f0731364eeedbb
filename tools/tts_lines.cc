// tts_lines [--stages | --normalized] TEXT...: the MBROLA lines the Portuguese engine makes
// for a text (the arguments joined by spaces, UTF-8), one a line, from the
// rule files [MARILATTS] DIR and BASE name in Tamiral.ini (default
// c:\ondrel\marilatts\portug.*). --stages also prints the normalized text,
// the token, pattern and phoneme lines; --normalized only the normalized text. Exit status 1 when the files do not
// load (the messages go to standard error), 2 for a usage error.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "speech/settings.h"
#include "text/cp1252.h"
#include "tts/marila_engine.h"

namespace tamiral {
namespace {

void printLines(const char* title, const Lines& lines) {
  std::printf("== %s\n", title);
  for (const std::string& line : lines) std::printf("%s\n", cp1252ToUtf8(line).c_str());
}

}  // namespace
}  // namespace tamiral

int main(int argc, char** argv) {
  using namespace tamiral;
  int first = 1;
  std::string_view option = argc > 1 ? argv[1] : "";
  bool showStages = option == "--stages";
  bool onlyNormalized = option == "--normalized";
  if (showStages || onlyNormalized) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: tts_lines [--stages | --normalized] TEXT...\n");
    return 2;
  }
  std::string text;
  for (int i = first; i < argc; ++i) text += (i > first ? " " : "") + std::string(argv[i]);
  Settings settings(readEnvironment());
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  MarilaEngine engine;
  if (!engine.load(*fs, marilaFiles(settings))) {
    for (const std::string& message : engine.messages()) std::fprintf(stderr, "%s\n", cp1252ToUtf8(message).c_str());
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(engine.engineMessage()).c_str());
    return 1;
  }
  MarilaStages stages = engine.stages(utf8ToCp1252(text));
  if (onlyNormalized) {
    std::printf("%s\n", cp1252ToUtf8(stages.normalized).c_str());
    return 0;
  }
  if (showStages) {
    std::printf("== normalized\n%s\n", cp1252ToUtf8(stages.normalized).c_str());
    printLines("tokens", stages.tokens);
    printLines("patterns", stages.patterns);
    printLines("phonemes", stages.phonemes);
    printLines("mbrola", stages.mbrola);
    return 0;
  }
  for (const std::string& line : stages.mbrola) std::printf("%s\n", cp1252ToUtf8(line).c_str());
  return 0;
}
