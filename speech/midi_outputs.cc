/*
 * Drives MIDI output two ways: a chooser that tries a list of makers in order and keeps the first
 * output that opens, and a synthesizer output that decodes packed MIDI messages into synthesizer
 * calls and streams its rendered 16-bit stereo samples into a wave sink. The synthesizer output
 * registers itself with the host as a background sound while open, so its pump keeps a fixed
 * number of blocks queued ahead until close unregisters it. A helper derives the wave setting MIDI
 * should use from the speech setting.
 */
#include "speech/midi_outputs.h"

#include "text/text.h"

namespace tamiral {

bool FirstMidiOutput::open() {
  // Closing first means a second open releases the previous output before any maker runs.
  close();
  for (const Maker& make : makers_) {
    std::unique_ptr<MidiOutput> output = make();
    if (output && output->open()) {
      opened_ = std::move(output);
      return true;
    }
  }
  return false;
}

void FirstMidiOutput::close() {
  if (opened_) opened_->close();
  opened_.reset();
}

bool FirstMidiOutput::send(uint32_t message) { return opened_ && opened_->send(message); }

bool SynthMidiOutput::open() {
  close();
  synth_ = loadSynth_();
  std::unique_ptr<WaveSink> sink = synth_ ? makeSink_() : nullptr;
  // A failed sink also drops the synthesizer, so send keeps returning false.
  if (!sink || sink->open(WaveFormat{kSampleRate, 16, 2}) != 0) {
    synth_.reset();
    return false;
  }
  sink_ = std::move(sink);
  queuedBlocks_ = 0;
  host_.addBackgroundSound(*this);
  // Queues the first blocks at once instead of waiting for the host's next turn.
  pump(0);
  return true;
}

void SynthMidiOutput::close() {
  if (!sink_) return;
  host_.removeBackgroundSound(*this);
  sink_->close();
  sink_.reset();
  synth_.reset();
}

bool SynthMidiOutput::send(uint32_t message) {
  if (!synth_) return false;
  deliver(message);
  return true;
}

// Status bytes the synthesizer has no use for are ignored.
void SynthMidiOutput::deliver(uint32_t message) {
  // Status is the low byte, then two 7-bit data bytes: 0x403C90 is note on, channel 0, key 0x3C,
  // velocity 0x40.
  int status = message & 0xFF;
  int channel = status & 0x0F;
  int data1 = (message >> 8) & 0x7F;
  int data2 = (message >> 16) & 0x7F;
  switch (status & 0xF0) {
    case 0x80: synth_->noteOff(channel, data1); break;
    case 0x90:
      // A note on with velocity 0 counts as a note off.
      if (data2 == 0)
        synth_->noteOff(channel, data1);
      else
        synth_->noteOn(channel, data1, data2);
      break;
    case 0xB0: synth_->controlChange(channel, data1, data2); break;
    case 0xC0: synth_->programChange(channel, data1); break;
    default:
      if (status == 0xFF) synth_->reset();
  }
}

void SynthMidiOutput::pump(int milliseconds) {
  if (!sink_) return;
  sink_->advance(milliseconds);
  // Held at 0 if the sink reports more finished blocks than were counted.
  queuedBlocks_ = std::max(queuedBlocks_ - sink_->takeFinishedBlocks(), 0);
  int16_t block[kBlockFrames * 2];
  for (; queuedBlocks_ < kBlocksAhead; ++queuedBlocks_) {
    synth_->render(block, kBlockFrames);
    if (!sink_->write(reinterpret_cast<const uint8_t*>(block), sizeof block)) break;
  }
}

std::string midiWaveSetting(const std::string& speechSetting) {
  if (!startsWithKeyword(speechSetting, "ARQUIVO:")) return speechSetting;
  size_t dot = speechSetting.find_last_of('.');
  size_t slash = speechSetting.find_last_of("/\\");
  // The dot must come after the 8-byte "ARQUIVO:" prefix and after the last slash:
  // "ARQUIVO:fala.wav" becomes "ARQUIVO:fala-midi.wav", and "ARQUIVO:fala" becomes
  // "ARQUIVO:fala-midi".
  bool hasExtension = dot != std::string::npos && dot > 8 && (slash == std::string::npos || dot > slash);
  if (!hasExtension) return speechSetting + "-midi";
  return speechSetting.substr(0, dot) + "-midi" + speechSetting.substr(dot);
}

}  // namespace tamiral
