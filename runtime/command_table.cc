/*
 * Binds each word of the language to its handler in one static table, and runs a script line's
 * command through that table. The table is indexed by a hash map on the first lookup. That map
 * matches folded words exactly, so findCommandEntry and findCommand need a word already folded.
 * dispatchCommand folds the word and trims the arguments itself. runCommand takes a row already
 * looked up, as the run loop's stored lines carry it. runCommand traces the command, reports an
 * unknown word, records the running word in the run state and starts a held program before the
 * handler runs.
 */
#include "runtime/command_table.h"

#include <string>
#include <unordered_map>

#include "automation/clipboard_commands.h"
#include "automation/keyboard_commands.h"
#include "automation/msaa_commands.h"
#include "automation/picture_commands.h"
#include "automation/pointer_commands.h"
#include "automation/program_commands.h"
#include "automation/sensor_commands.h"
#include "automation/window_commands.h"
#include "commands/arithmetic.h"
#include "commands/byte_files.h"
#include "commands/encodings.h"
#include "commands/folder_commands.h"
#include "commands/lists.h"
#include "commands/strings.h"
#include "commands/text_files.h"
#include "console/menu_commands.h"
#include "console/screen_commands.h"
#include "console/talking_console.h"
#include "console/window_commands.h"
#include "engine/assignment.h"
#include "text/cp1252.h"
#include "engine/flow.h"
#include "net/http_commands.h"
#include "net/network_commands.h"
#include "text/text.h"
#include "speech/media_commands.h"
#include "speech/midi_commands.h"
#include "speech/speech_commands.h"
#include "speech/speech_config_command.h"

namespace tamiral {

namespace {

// Every word of the language, grouped by family. Two words naming one
// command share its handler.
const CommandEntry kCommands[] = {
    // Assignment and random numbers.
    {"SEJA", cmdSeja},
    {"RANDOMIZA", cmdRandomiza},
    // Flow.
    {"SE", cmdSe},
    {"SENÃO"_cp, cmdSenao},
    {"SENAO", cmdSenao},
    {"ENQUANTO", cmdEnquanto},
    {"REPETE", cmdRepete},
    {"FIM", cmdFim},
    {"DESVIA", cmdDesvia},
    {"CHAMA", cmdChama},
    {"RETORNA", cmdRetorna},
    {"TERMINA", cmdTermina},
    // Strings and arithmetic.
    {"SOMA", cmdSoma},
    {"SUBTRAI", cmdSubtrai},
    {"MULTIPLICA", cmdMultiplica},
    {"DIVIDE", cmdDivide},
    {"CONCATENA", cmdConcatena},
    {"COPIA", cmdCopia},
    {"DELETA", cmdDeleta},
    {"SUBSTITUI", cmdSubstitui},
    // Text files and handles (ESCREVE and LÊ serve handles too).
    {"ABRE", cmdAbre},
    {"FECHA", cmdFecha},
    {"CHECA", cmdChecha},
    // File system.
    {"REMOVE", cmdRemove},
    {"RENOMEIA", cmdRenomeia},
    {"REPLICA", cmdReplica},
    {"DIR", cmdDir},
    {"BUSCA", cmdBusca},
    {"TAMARQ", cmdTamarq},
    {"HTAMARQ", cmdHtamarq},
    // Byte files.
    {"CRIABIN", cmdCriaBin},
    {"FECHABIN", cmdFechaBin},
    {"GRAVABYTES", cmdGravaBytes},
    {"ESCREVEBYTE", cmdEscreveByte},
    {"LEBYTE", cmdLeByte},
    {"LIMPABYTES", cmdLimpaBytes},
    // Lists.
    {"LISTA", cmdLista},
    // Encodings.
    {"CODBASE64", cmdCodBase64},
    {"DECODBASE64", cmdDecodBase64},
    {"CODARQBASE64", cmdCodArqBase64},
    {"DECODARQBASE64", cmdDecodArqBase64},
    {"ANSIPARAUTF8", cmdAnsiParaUtf8},
    {"UTF8PARAANSI", cmdUtf8ParaAnsi},
    {"REMOVEQUOTED", cmdRemoveQuoted},
    {"ADQUOTED", cmdAdQuoted},
    // Screen and keyboard.
    {"ESCREVE", cmdEscreve},
    {"LÊ"_cp, cmdLe},
    {"LE", cmdLe},
    {"TELA", cmdTela},
    {"COR", cmdCor},
    {"FUNDO", cmdFundo},
    {"TÍTULO"_cp, cmdTitulo},
    {"TITULO", cmdTitulo},
    {"DEBUG", cmdDebug},
    // Menus.
    {"MENU", cmdMenu},
    // Speech and sound.
    {"FALA", cmdFala},
    {"SOLETRA", cmdSoletra},
    {"FALAHORA", cmdFalaHora},
    {"BIPA", cmdBipa},
    {"TOCA", cmdToca},
    {"MCI", cmdMci},
    {"MIDI", cmdMidi},
    {"MENSAGEM", cmdMensagem},
    {"SINTCONFIG", cmdSintConfig},
    // Network.
    {"INTERNET", cmdInternet},
    {"CONECTA", cmdConecta},
    {"ATIVASSL", cmdAtivaSsl},
    {"SERVE", cmdServe},
    {"OBSERVA", cmdObserva},
    {"IP", cmdIp},
    {"HTTP", cmdHttp},
    {"TRAZDAREDE", cmdTrazDaRede},
    // Programs and processes.
    {"EXECUTA", cmdExecuta},
    {"EXISTEPROG", cmdExisteprog},
    {"CMD", cmdCmd},
    {"ESPERA", cmdEspera},
    {"ENVIACMD", cmdEnviacmd},
    {"ALARME", cmdAlarme},
    {"HANDLE", cmdHandle},
    // Keyboard and mouse automation.
    {"DIGITA", cmdDigita},
    {"ACIONA", cmdAciona},
    {"CLICA", cmdClica},
    {"SENSOR", cmdSensor},
    // Windows and accessibility events.
    {"JANELA", cmdJanela},
    {"CAPTURA", cmdCaptura},
    {"TRANSFERE", cmdTransfere},
    {"MSAA", cmdMsaa},
    // Screen images.
    {"IMAGEM", cmdImagem},
};

using CommandIndex = std::unordered_map<std::string_view, const CommandEntry*>;

// The index is built once, on the first lookup, and then kept: a function-local static is
// initialised a single time, even across threads. Its keys view the table's own words, so no
// string is copied. If a word appeared twice, emplace would keep the first row and the second
// would never be found.
const CommandIndex& commandIndex() {
  static const CommandIndex index = [] {
    CommandIndex built;
    for (const CommandEntry& entry : kCommands) built.emplace(entry.word, &entry);
    return built;
  }();
  return index;
}

// The trace shows the word as the line split it: upper-cased by the ASCII rule.
void echoCommand(Runtime& rt, std::string_view word, std::string_view args) {
  std::string echo;
  echo.reserve(word.size() + 1 + args.size());
  // Only a to z are raised, by 0x20, so the bytes of accented letters pass unchanged: "lê x"
  // echoes as "Lê x". This differs from upperPt, which the lookup and the invalid-command message
  // use.
  for (char c : word) echo += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
  echo += ' ';
  echo += args;
  rt.console.writeLineAndSpeak(echo);
}

}  // namespace

// A span over the whole static array, in table order, with both spellings of a word as separate
// rows.
std::span<const CommandEntry> commandTable() { return kCommands; }

// The match is exact: "escreve" gives nullptr, and only the folded "ESCREVE" finds its row.
const CommandEntry* findCommandEntry(std::string_view foldedWord) {
  auto found = commandIndex().find(foldedWord);
  return found == commandIndex().end() ? nullptr : found->second;
}

// The row's handler or nullptr; two spellings of one command give the same pointer.
CommandHandler findCommand(std::string_view foldedWord) {
  const CommandEntry* entry = findCommandEntry(foldedWord);
  return entry ? entry->handler : nullptr;
}

bool dispatchCommand(Runtime& rt, std::string_view word, std::string_view args) {
  // The folded word is used only for the lookup; the word as written goes on, so the trace and the
  // error message fold it their own ways.
  return runCommand(rt, findCommandEntry(upperPt(word)), word, trimBlanks(args));
}

bool runCommand(Runtime& rt, const CommandEntry* entry, std::string_view word, std::string_view args) {
  // The trace comes before the lookup, so an unknown word is echoed first and then reported.
  if (rt.run.debugTrace) echoCommand(rt, word, args);
  if (!entry) {
    // Cleared so the run state does not go on naming the previous command.
    rt.run.commandWord = {};
    // The word is folded for the message: "somar 1" reports "Comando inválido: SOMAR".
    rt.console.writeLineAndSpeak(std::string("Comando inválido: "_cp) + upperPt(word));
    return false;
  }
  // The table's spelling, so LE and LÊ record different words though they share a handler; the
  // view points into the static table and stays valid.
  rt.run.commandWord = entry->word;
  // Only ESPERA and TERMINA leave a held program waiting; any other command starts it first. A run
  // that has only pauses after a single-"&" start can then hand its place to that program at the
  // end.
  if (rt.heldStart && entry->word != "ESPERA" && entry->word != "TERMINA") startHeldProgram(rt);
  // The handler's result decides whether the run goes on; its arguments arrive already trimmed.
  return entry->handler(rt, args);
}

}  // namespace tamiral
