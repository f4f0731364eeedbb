// Speech started on a scratch folder with everything played captured into
// one WAVE file, for tests of what reaches the wave output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/wave_sink.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_voice.h"

namespace tamiral {

// Rate, bits and channels from a WAVE file's header.
inline WaveFormat waveFormatOf(const std::string& path) {
  std::string header = contentsOf(path).substr(0, 44);
  auto number = [&](size_t at, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes && at + i < header.size(); ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(header[at + i])) << (8 * i);
    return value;
  };
  return {number(24, 4), static_cast<uint16_t>(number(34, 2)), static_cast<uint16_t>(number(22, 2))};
}

class CaptureSpeechTest : public ::testing::Test {
 protected:
  // moreIni: further lines of Tamiral.ini (sections included).
  void startSpeech(const std::string& moreIni = "") {
    writeTinyVoice(folder, "difones");
    std::filesystem::create_directories(folder.path() + "/letras");
    folder.write("config/Tamiral/Tamiral.ini", "[TRADUTOR]\nDIRLETRAS=" + folder.path() + "/letras\nSAIDADEAUDIO=arquivo:" +
                                                   capturePath() + "\nDIRDIFONES=" + folder.path() + "/difones\n" + moreIni);
    Environment env;
    env.configHome = folder.path() + "/config";
    env.systemFolder = folder.path() + "/etc";
    settings = std::make_unique<Settings>(env);
    speech = std::make_unique<Speech>(console, *fs, *settings);
    console.speech = speech.get();
    speech->init(0, "");
  }
  std::string capturePath() const { return folder.path() + "/saida.wav"; }
  size_t capturedBytes() const {
    std::string captured = contentsOf(capturePath());
    return captured.size() < 44 ? 0 : captured.size() - 44;
  }
  // Runs the event loop's delays until the voice server is idle.
  void waitWhileBusy(VoiceServer& server) {
    for (int i = 0; i < 100000 && server.busy(); ++i) console.delayMs(10);
  }

  TempFolder folder;
  LoopConsole console;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Speech> speech;
};

}  // namespace tamiral
