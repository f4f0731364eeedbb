/*
 * Builds the media player and the MIDI outputs from the SAIDADEAUDIO setting. An output that names
 * a sound device is used as the audio device. Any other value gives the "null" device, run
 * untimed, and leaves out the sequencer MIDI output, so only the synth maker is listed.
 */
#include "speech/sound_devices.h"

#include "text/text.h"
#include "platform/midi_output.h"
#include "speech/media_interpreter.h"
#include "speech/midi_outputs.h"
#include "speech/wave_capture.h"

namespace tamiral {

MediaOptions mediaOptionsFor(const std::string& audioOutput) {
  MediaOptions options;
  if (namesSoundDevice(audioOutput)) {
    options.audioDevice = audioOutput;
  } else {
    options.audioDevice = "null";
    options.untimed = true;
  }
  return options;
}

void attachSoundDevices(Runtime& rt, Speech& speech, const Settings& settings, FileSystem& fs) {
  std::string audioOutput = settings.read("TRADUTOR", "SAIDADEAUDIO");
  rt.media = std::make_unique<MediaInterpreter>(fs, makeMpvPlayers(mediaOptionsFor(audioOutput), rt.loop, rt.processes));
  std::vector<FirstMidiOutput::Maker> outputs;
  if (namesSoundDevice(audioOutput)) outputs.emplace_back(makeSequencerMidiOutput);
  // speech and fs are captured by reference, so they must outlive rt.midi. The soft synth and its
  // wave sink are made only inside the makers.
  outputs.emplace_back([&speech, &fs, synthOutput = midiWaveSetting(audioOutput)] {
    return std::make_unique<SynthMidiOutput>(
        speech, [] { return loadSoftSynth(SynthMidiOutput::kSampleRate, soundFontCandidates()); },
        [&fs, synthOutput] { return makeWaveSink(synthOutput, fs); });
  });
  rt.midi = std::make_unique<FirstMidiOutput>(std::move(outputs));
}

}  // namespace tamiral
