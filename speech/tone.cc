/*
 * Builds a whole WAVE file in memory for a sine tone: a 44-byte PCM header written little-endian
 * by put16 and put32, then 16-bit mono samples at 22050 Hz that fade in and out over 5 ms.
 */
#include "speech/tone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tamiral {

namespace {

constexpr int kRate = 22050;
constexpr double kAmplitude = 0.4 * 32767;
constexpr int kFadeSamples = kRate / 200;  // 5 ms

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

std::string toneWaveImage(int frequencyHz, int milliseconds) {
  // Negative durations give no samples, and the 64-bit product keeps the rate times milliseconds
  // from overflowing; 100 ms gives 2205 samples.
  uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(kRate) * std::max(milliseconds, 0) / 1000);
  std::string out = "RIFF";
  put32(out, 36 + samples * 2);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, samples * 2);
  const double step = 2 * 3.14159265358979323846 * frequencyHz / kRate;
  for (uint32_t i = 0; i < samples; ++i) {
    // The gain is the smallest of 1 and each end's distance over 110 samples, so the first and
    // last samples are silent.
    double fade = std::min({1.0, static_cast<double>(i) / kFadeSamples,
                            static_cast<double>(samples - 1 - i) / kFadeSamples});
    auto value = static_cast<int16_t>(std::lround(kAmplitude * fade * std::sin(step * i)));
    put16(out, static_cast<uint16_t>(value));
  }
  return out;
}

}  // namespace tamiral
