// speech-dispatcher through libspeechd. Its notices arrive on the library's
// own thread and carry no pointer of ours, only the client's number: a small
// registry finds the connection, and the notice is posted to the event loop,
// which hands it to our thread. Built only where libspeechd's headers were
// found.
#include "platform/speech_service.h"

#if TAMIRAL_HAVE_SPEECHD

#include <libspeechd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/event_loop.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tamiral {

namespace {

class ServiceConnection;

// The library calls back with plain functions, so the connections they
// belong to are found here; a connection leaves before it closes, so no
// notice reaches one that is gone.
class NoticeRegistry {
 public:
  static NoticeRegistry& instance() {
    static NoticeRegistry registry;
    return registry;
  }
  void add(size_t client, ServiceConnection* connection) {
    std::lock_guard lock(mutex_);
    connections_[client] = connection;
  }
  void remove(size_t client) {
    std::lock_guard lock(mutex_);
    connections_.erase(client);
  }
  void deliver(size_t client, ServiceNotice notice);

 private:
  std::mutex mutex_;
  std::map<size_t, ServiceConnection*> connections_;
};

void onBegin(size_t message, size_t client, SPDNotificationType) {
  NoticeRegistry::instance().deliver(client, {message, ServiceNotice::kBegin});
}
void onEnd(size_t message, size_t client, SPDNotificationType) {
  NoticeRegistry::instance().deliver(client, {message, ServiceNotice::kEnd});
}
void onCancel(size_t message, size_t client, SPDNotificationType) {
  NoticeRegistry::instance().deliver(client, {message, ServiceNotice::kCancel});
}

class ServiceConnection : public SpeechService {
 public:
  ServiceConnection(SPDConnection* connection, EventLoop& loop) : connection_(connection), loop_(loop) {
    client_ = static_cast<size_t>(spd_get_client_id(connection_));
    NoticeRegistry::instance().add(client_, this);
    connection_->callback_begin = onBegin;
    connection_->callback_end = onEnd;
    connection_->callback_cancel = onCancel;
    spd_set_notification_on(connection_, SPD_BEGIN);
    spd_set_notification_on(connection_, SPD_END);
    spd_set_notification_on(connection_, SPD_CANCEL);
  }
  ~ServiceConnection() override {
    NoticeRegistry::instance().remove(client_);
    spd_close(connection_);
  }

  std::vector<ServiceVoice> voices() override {
    std::vector<ServiceVoice> list;
    SPDVoice** voices = spd_list_synthesis_voices(connection_);
    for (SPDVoice** voice = voices; voice && *voice; ++voice) {
      auto text = [](const char* value) { return std::string(value ? value : ""); };
      list.push_back({text((*voice)->name), text((*voice)->language), text((*voice)->variant)});
    }
    if (voices) free_spd_voices(voices);
    return list;
  }
  bool setLanguage(const std::string& language) override {
    return spd_set_language(connection_, language.c_str()) == 0;
  }
  bool setVoice(const std::string& name) override { return spd_set_synthesis_voice(connection_, name.c_str()) == 0; }
  bool setRate(int rate) override { return spd_set_voice_rate(connection_, rate) == 0; }
  bool setPitch(int pitch) override { return spd_set_voice_pitch(connection_, pitch) == 0; }

  std::optional<size_t> say(std::string_view utf8) override {
    int message = spd_say(connection_, SPD_MESSAGE, std::string(utf8).c_str());
    if (message < 0) return std::nullopt;
    return static_cast<size_t>(message);
  }
  void cancel() override { spd_cancel(connection_); }

  std::vector<ServiceNotice> takeNotices() override {
    std::vector<ServiceNotice> taken;
    taken.swap(*delivered_);
    return taken;
  }
  // From the library's thread. The posted work holds the list, not the
  // connection, so it may run after the connection has closed.
  void post(ServiceNotice notice) {
    loop_.post([delivered = delivered_, notice] { delivered->push_back(notice); });
  }

 private:
  SPDConnection* connection_;
  EventLoop& loop_;
  size_t client_ = 0;
  std::shared_ptr<std::vector<ServiceNotice>> delivered_ = std::make_shared<std::vector<ServiceNotice>>();
};

void NoticeRegistry::deliver(size_t client, ServiceNotice notice) {
  std::lock_guard lock(mutex_);
  auto found = connections_.find(client);
  if (found != connections_.end()) found->second->post(notice);
}

}  // namespace

std::unique_ptr<SpeechService> connectSpeechService(const std::string& socketPath, EventLoop& loop) {
  SPDConnectionAddress address{};
  address.method = SPD_METHOD_UNIX_SOCKET;
  address.unix_socket_name = const_cast<char*>(socketPath.c_str());
  char* error = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  // The client library loses a copied name when no service answers.
  __lsan::ScopedDisabler libraryLeaks;
#endif
  SPDConnection* connection = spd_open2("tamiral", "main", nullptr, SPD_MODE_THREADED,
                                        socketPath.empty() ? nullptr : &address, 0, &error);
  std::free(error);
  if (!connection) return nullptr;
  return std::make_unique<ServiceConnection>(connection, loop);
}

}  // namespace tamiral

#else

namespace tamiral {

std::unique_ptr<SpeechService> connectSpeechService(const std::string&, EventLoop&) { return nullptr; }

}  // namespace tamiral

#endif
