// The Portuguese engine's databases and its text side as one call: a text
// goes in, MBROLA lines come out (phoneme, duration in ms, pitch points).
// Sound is made from those lines by the phoneme engine, elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/marila_prosody.h"
#include "tts/marila_rules.h"
#include "tts/marila_text.h"

namespace tamiral {

class FileSystem;
class Settings;
class TalkingConsole;

// The five rule files, as script paths.
struct MarilaFiles {
  std::string rules, exceptions, abbreviations, prosody, diphones;
};

// [MARILATTS] DIR (default c:\ondrel\marilatts\, a final "\" added) and
// BASE (default "portug") with each extension.
MarilaFiles marilaFiles(const Settings& settings);

// Every intermediate form, for tools and tests.
struct MarilaStages {
  std::string normalized;
  Lines tokens, patterns, phonemes, mbrola;
};

class MarilaEngine {
 public:
  // Loads rules and exceptions, abbreviations, prosody and the diphone list
  // in that order; an empty name means "portug" + the extension in the
  // working folder. False at the first failure, with engineMessage() and,
  // for the prosody file, messages() for the user.
  bool load(FileSystem& fs, MarilaFiles files);

  const std::string& engineMessage() const { return engineMessage_; }
  const std::vector<std::string>& messages() const { return messages_; }

  // The text trimmed and taken through every stage; nothing for a blank text.
  MarilaStages stages(std::string_view text, double pitchFactor = 1.0, double durationFactor = 1.0) const;
  Lines mbrolaLines(std::string_view text, double pitchFactor = 1.0, double durationFactor = 1.0) const {
    return stages(text, pitchFactor, durationFactor).mbrola;
  }

  // The loaded tables, for tests and benchmarks that feed them text.
  SoundRules rules;
  ExceptionWords exceptions;
  Abbreviations abbreviations;
  ProsodyTables prosody;
  DiphoneList diphones;

 private:
  bool fail(std::string_view message);
  std::string engineMessage_;
  std::vector<std::string> messages_;
};

// The prosody file's messages of the last load, each written and spoken on
// the console (a window would show each in a message box).
void showLoadMessages(const MarilaEngine& engine, TalkingConsole& console);

}  // namespace tamiral
