// Interfaces the Windows runtime does not serve yet; each behaves as the
// Linux build does when the service is missing on the machine (no braille
// service, no desktop automation, no media player, no MIDI device, no
// platform voices), so scripts take their usual "not there" paths.
#include "platform/accessibility.h"
#include "platform/braille_display.h"
#include "platform/desktop.h"
#include "platform/media_control.h"
#include "platform/midi_output.h"
#include "platform/parallel_port.h"
#include "platform/speech_service.h"
#include "platform/speech_synthesizer.h"

namespace tamiral {

namespace {

class NoMediaPlayers : public MediaPlayers {
 public:
  std::unique_ptr<MediaPlayer> open(const std::string&) override { return nullptr; }
};

}  // namespace

std::unique_ptr<Accessibility> makeSystemAccessibility() { return std::make_unique<NoAccessibility>(); }
std::unique_ptr<BrailleDisplay> openBrailleDisplay(const BrailleConnection&) { return nullptr; }
std::unique_ptr<Desktop> makeSystemDesktop() { return std::make_unique<NoDesktop>(); }
std::unique_ptr<MediaPlayers> makeMpvPlayers(const MediaOptions&) { return std::make_unique<NoMediaPlayers>(); }
std::unique_ptr<MediaPlayers> makeMpvPlayers(const MediaOptions&, EventLoop&, std::shared_ptr<ProcessLauncher>) {
  return std::make_unique<NoMediaPlayers>();
}
std::unique_ptr<MidiOutput> makeSequencerMidiOutput() { return std::make_unique<NoMidiOutput>(); }
std::unique_ptr<SoftSynth> loadSoftSynth(uint32_t, const std::vector<std::string>&) { return nullptr; }
std::vector<std::string> soundFontCandidates() { return {}; }
std::unique_ptr<ParallelPort> openSystemParallelPort() { return nullptr; }
std::unique_ptr<SpeechService> connectSpeechService(const std::string&, EventLoop&) { return nullptr; }
std::unique_ptr<SpeechSynthesizer> loadSpeechSynthesizer() { return nullptr; }

}  // namespace tamiral
