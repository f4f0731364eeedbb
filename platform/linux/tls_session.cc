// Client TLS on a Linux socket: the system's trusted authorities are
// OpenSSL's default paths.
#include "platform/linux/tls_session.h"

#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <ctime>

#include "platform/openssl_client.h"

namespace tamiral {

namespace {

// OpenSSL writes to the socket with plain write(): SIGPIPE is held back
// while it works, and one it raised is taken away before letting go.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec none{};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool alreadyPending_ = false;
};

class LinuxSocket : public OpenSslSocket {
 public:
  explicit LinuxSocket(int fd) : fd_(fd) {}
  int descriptor() const override { return fd_; }
  void trustSystemAuthorities(SSL_CTX* context) override { SSL_CTX_set_default_verify_paths(context); }
  void boundReceives(int milliseconds) override {
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  int call(const std::function<int()>& work) override {
    SigpipeHeld held;
    return work();
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<TlsSession> startTlsOnSocket(int fd, std::string_view host, const TlsSettings& settings,
                                             std::string& failure) {
  return startOpenSslSession(std::make_unique<LinuxSocket>(fd), host, settings, failure);
}

}  // namespace tamiral
