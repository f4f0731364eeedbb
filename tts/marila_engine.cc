/*
 * Loads the Portuguese engine's five rule files and runs a text through its text stages.
 * marilaFiles builds the paths from the settings. load resets every table and then reads the files
 * in order, stopping at the first failure and leaving its message in engineMessage_. stages chains
 * normalization, tokenizing, intonation patterns, transcription and prosody, and each stage takes
 * the previous stage's output.
 */
#include "tts/marila_engine.h"

#include <optional>

#include "console/talking_console.h"
#include "platform/file_system.h"
#include "speech/settings.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

void defaultName(std::string& name, std::string_view extension) {
  if (name.empty()) name = "portug" + std::string(extension);
}

}  // namespace

MarilaFiles marilaFiles(const Settings& settings) {
  std::string folder = settings.read("MARILATTS", "DIR");
  if (folder.empty()) folder = "c:\\ondrel\\marilatts\\";
  // A separator is added only when missing: DIR "/x/dados" gives "/x/dados\\voz.pro".
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  std::string base = settings.read("MARILATTS", "BASE");
  if (base.empty()) base = "portug";
  std::string stem = folder + base;
  return {stem + ".nrl", stem + ".exc", stem + ".abr", stem + ".pro", stem + ".dfn"};
}

// It returns false so that a caller can write "return fail(...)".
bool MarilaEngine::fail(std::string_view message) {
  engineMessage_ = message;
  return false;
}

bool MarilaEngine::load(FileSystem& fs, MarilaFiles files) {
  engineMessage_.clear();
  messages_.clear();
  // Nothing of an earlier load outlives a new one, whatever fails.
  rules = SoundRules();
  exceptions = ExceptionWords();
  abbreviations = Abbreviations();
  prosody = ProsodyTables();
  diphones = DiphoneList();
  defaultName(files.rules, ".nrl");
  defaultName(files.exceptions, ".exc");
  defaultName(files.abbreviations, ".abr");
  defaultName(files.prosody, ".pro");
  defaultName(files.diphones, ".dfn");
  std::optional<std::string> rulesText = readWholeFile(fs, files.rules);
  // The exceptions file is read only when the rules file was read, so both share one message, and
  // neither table is filled unless both texts are present.
  std::optional<std::string> exceptionsText = rulesText ? readWholeFile(fs, files.exceptions) : std::nullopt;
  if (!exceptionsText) return fail("Erro na base de dados de português"_cp);
  rules.load(*rulesText);
  exceptions.load(*exceptionsText);
  std::optional<std::string> abbreviationsText = readWholeFile(fs, files.abbreviations);
  if (!abbreviationsText) return fail("Erro no arquivo de abreviaturas");
  abbreviations.load(*abbreviationsText);
  std::optional<std::string> prosodyText = readWholeFile(fs, files.prosody);
  // This message is added because prosody.load is not reached when the file is missing; when it
  // does run, it appends its own messages.
  if (!prosodyText) messages_.emplace_back("Configuração da prosódia não foi achada"_cp);
  if (!prosodyText || !prosody.load(*prosodyText, messages_)) return fail("Erro no arquivo de prosódia"_cp);
  std::optional<std::string> diphonesText = readWholeFile(fs, files.diphones);
  // The diphone list is read last, so a failure here leaves the rules, exceptions, abbreviations
  // and prosody tables already filled.
  if (!diphonesText) return fail("Erro no arquivo de prosódia"_cp);
  diphones.load(*diphonesText);
  return true;
}

void showLoadMessages(const MarilaEngine& engine, TalkingConsole& console) {
  for (const std::string& message : engine.messages()) console.writeLineAndSpeak(message);
}

MarilaStages MarilaEngine::stages(std::string_view text, double pitchFactor, double durationFactor) const {
  MarilaStages stages;
  // A blank text returns every stage empty; the test checks this with " \t ".
  text = trimBlanks(text);
  if (text.empty()) return stages;
  stages.normalized = normalizeText(text, abbreviations);
  stages.tokens = tokenizeText(stages.normalized, prosody);
  stages.patterns = assignPatterns(stages.tokens, prosody);
  stages.phonemes = transcribeTokens(stages.patterns, rules, exceptions);
  stages.mbrola = applyProsody(stages.phonemes, prosody, diphones, pitchFactor, durationFactor);
  return stages;
}

}  // namespace tamiral
