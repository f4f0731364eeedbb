// A sine tone as a WAVE file image (16-bit mono, 22050 Hz), with short fades
// so it starts and stops without a click.
#pragma once

#include <string>

namespace tamiral {

std::string toneWaveImage(int frequencyHz, int milliseconds);

}  // namespace tamiral
