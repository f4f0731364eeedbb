// SAPI 5 through COM: the SpVoice object speaks asynchronously on the
// system's audio output and signals its speak-complete event when everything
// handed to it has been spoken.
#include "platform/sapi_voice.h"

#include <windows.h>

#include <sapi.h>
#include <wrl/client.h>

#include "platform/win32/com.h"
#include "platform/win32/wide.h"

namespace tamiral {

namespace {

using Microsoft::WRL::ComPtr;

// Text as it is, never read as markup.
constexpr DWORD kSpeakFlags = SPF_ASYNC | SPF_IS_NOT_XML;

struct VoiceList {
  std::vector<ComPtr<ISpObjectToken>> tokens;
  std::vector<std::string> names;
  std::string failure;
};

std::string takeText(wchar_t* text) {
  std::string converted = text ? cp1252FromWide(text) : std::string();
  CoTaskMemFree(text);
  return converted;
}

// A voice is named by its description, or by its token's identifier where
// the description cannot be read.
std::string voiceName(ISpObjectToken& token) {
  wchar_t* text = nullptr;
  if (SUCCEEDED(token.GetStringValue(nullptr, &text)) && text) return takeText(text);
  if (SUCCEEDED(token.GetId(&text)) && text) return takeText(text);
  return "?";
}

VoiceList listVoices() {
  VoiceList list;
  ComPtr<ISpObjectTokenCategory> category;
  HRESULT result = CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&category));
  if (FAILED(result)) {
    list.failure = comFailure("SAPI voice list (SpObjectTokenCategory)", result);
    return list;
  }
  ComPtr<IEnumSpObjectTokens> tokens;
  if (FAILED(result = category->SetId(SPCAT_VOICES, FALSE)) ||
      FAILED(result = category->EnumTokens(nullptr, nullptr, &tokens))) {
    list.failure = comFailure("SAPI voice list (EnumTokens)", result);
    return list;
  }
  ULONG count = 0;
  if (FAILED(result = tokens->GetCount(&count))) {
    list.failure = comFailure("SAPI voice list (GetCount)", result);
    return list;
  }
  for (ULONG i = 0; i < count; ++i) {
    ComPtr<ISpObjectToken> token;
    if (FAILED(tokens->Item(i, &token)) || !token) continue;
    list.names.push_back(voiceName(*token.Get()));
    list.tokens.push_back(std::move(token));
  }
  return list;
}

class WindowsSapiVoice : public SapiVoice {
 public:
  WindowsSapiVoice(std::unique_ptr<ComApartment> apartment, ComPtr<ISpVoice> voice, HANDLE done, VoiceList list)
      : apartment_(std::move(apartment)), voice_(std::move(voice)), done_(done), list_(std::move(list)) {}

  std::vector<std::string> voices() override { return list_.names; }
  bool setVoice(size_t index) override {
    return index < list_.tokens.size() && SUCCEEDED(voice_->SetVoice(list_.tokens[index].Get()));
  }
  bool setRate(int rate) override { return SUCCEEDED(voice_->SetRate(rate)); }
  bool speak(std::string_view text, bool purgeFirst) override {
    std::wstring wide = wideFromCp1252(text);
    DWORD flags = kSpeakFlags | (purgeFirst ? SPF_PURGEBEFORESPEAK : 0);
    return SUCCEEDED(voice_->Speak(wide.c_str(), flags, nullptr));
  }
  // A failed wait counts as the end, so no one waits forever on a broken
  // engine.
  bool waitUntilDone(int milliseconds) override {
    return WaitForSingleObject(done_, static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
  }

 private:
  // First, so the apartment is left after every object in it is released.
  std::unique_ptr<ComApartment> apartment_;
  ComPtr<ISpVoice> voice_;
  HANDLE done_;  // the voice's own: it closes it
  VoiceList list_;
};

}  // namespace

SapiConnection connectSapiVoice() {
  auto apartment = std::make_unique<ComApartment>();
  if (!apartment->joined()) return {nullptr, comFailure("COM (CoInitializeEx)", apartment->result())};
  ComPtr<ISpVoice> voice;
  HRESULT result = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&voice));
  if (FAILED(result)) return {nullptr, comFailure("SAPI voice object (CoCreateInstance SpVoice)", result)};
  // Without events there is no speak-complete event, and so no telling when
  // speech ends.
  result = voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS);
  if (FAILED(result)) return {nullptr, comFailure("SAPI voice events (SetInterest)", result)};
  HANDLE done = voice->SpeakCompleteEvent();
  if (!done) return {nullptr, "SAPI voice gives no speak-complete event"};
  VoiceList list = listVoices();
  if (!list.failure.empty()) return {nullptr, list.failure};
  std::unique_ptr<SapiVoice> ready =
      std::make_unique<WindowsSapiVoice>(std::move(apartment), std::move(voice), done, std::move(list));
  return {std::move(ready), {}};
}

bool platformHasSapi() { return true; }

}  // namespace tamiral
