// Linux has no SAPI: the voice server types that name it are served by
// espeak-ng (speech/platform_voices.h).
#include "platform/sapi_voice.h"

namespace tamiral {

SapiConnection connectSapiVoice() { return {nullptr, "SAPI voices exist only on Windows"}; }

bool platformHasSapi() { return false; }

}  // namespace tamiral
