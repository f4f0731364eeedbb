/*
 * Opens a client TLS session on a socket that is already connected. A context is built first (with
 * peer checks only when verifying), then an SSL object is bound to the socket's descriptor. That
 * object gets the SNI name and the host check, and handshakes under a receive bound.
 * OpenSslSession then owns the socket, context and SSL object together. Every library call that
 * may touch the socket goes through OpenSslSocket::call.
 */
#include "platform/openssl_client.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

namespace tamiral {

namespace {

// OpenSSL takes int lengths. A larger request moves at most INT_MAX bytes, and the count returned
// tells the caller how many.
int clampedSize(size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

class OpenSslSession : public TlsSession {
 public:
  OpenSslSession(std::unique_ptr<OpenSslSocket> socket, SSL_CTX* context, SSL* ssl)
      : socket_(std::move(socket)), context_(context), ssl_(ssl) {}
  // Sends the close notice before freeing. The SSL object is freed before its context.
  ~OpenSslSession() override {
    socket_->call([this] { return SSL_shutdown(ssl_); });
    SSL_free(ssl_);
    SSL_CTX_free(context_);
  }

  TlsResult read(char* buffer, size_t size) override {
    // SSL_get_error reads the thread's error queue, so stale entries would misclassify this call.
    ERR_clear_error();
    int n = socket_->call([&] { return SSL_read(ssl_, buffer, clampedSize(size)); });
    // A positive count is success; zero or below carries the TLS error class instead.
    return {n, n > 0 ? kTlsOk : SSL_get_error(ssl_, n)};
  }

  TlsResult write(const char* data, size_t size) override {
    ERR_clear_error();
    int n = socket_->call([&] { return SSL_write(ssl_, data, clampedSize(size)); });
    return {n, n > 0 ? kTlsOk : SSL_get_error(ssl_, n)};
  }

  // Decrypted bytes already buffered here do not show as readable on the socket.
  bool pending() override { return SSL_pending(ssl_) > 0; }

 private:
  std::unique_ptr<OpenSslSocket> socket_;
  SSL_CTX* context_;
  SSL* ssl_;
};

// Reads every PEM certificate in the text and returns true once at least one reached the store. A
// certificate the store refuses is not counted. The store keeps its own reference, so each one is
// freed here.
bool addAuthorities(SSL_CTX* context, const std::string& pem) {
  BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!input) return false;
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  int added = 0;
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, certificate) == 1) ++added;
    X509_free(certificate);
  }
  ERR_clear_error();  // the end of the text reads as an error
  BIO_free(input);
  return added > 0;
}

SSL_CTX* newContext(OpenSslSocket& socket, const TlsSettings& settings, std::string& failure) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) {
    failure = "no TLS context";
    return nullptr;
  }
  // Servers that close without the TLS close notice end the stream as a
  // close would, instead of as an error.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // Without verification there is no minimum version and no peer or host check.
  if (!settings.verify) return context;
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  socket.trustSystemAuthorities(context);
  if (!settings.extraAuthorities.empty() && !addAuthorities(context, settings.extraAuthorities)) {
    failure = "no certificate in the extra authorities file";
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

// A failed certificate check gives the clearest reason, so it comes before the latest queued
// library error.
std::string handshakeFailure(SSL* ssl) {
  long verified = SSL_get_verify_result(ssl);
  if (verified != X509_V_OK) return X509_verify_cert_error_string(verified);
  unsigned long error = ERR_peek_last_error();
  if (error == 0) return "handshake failed";
  const char* reason = ERR_reason_error_string(error);
  return reason ? reason : "handshake failed";
}

}  // namespace

std::unique_ptr<TlsSession> startOpenSslSession(std::unique_ptr<OpenSslSocket> socket, std::string_view host,
                                                const TlsSettings& settings, std::string& failure) {
  // Cleared so that handshakeFailure sees only errors from this attempt.
  ERR_clear_error();
  SSL_CTX* context = newContext(*socket, settings, failure);
  if (!context) return nullptr;
  SSL* ssl = SSL_new(context);
  std::string name(host);
  // Stops at the first failed step. SNI is always sent; the host is matched against the
  // certificate only when verifying.
  bool ready = ssl && SSL_set_fd(ssl, socket->descriptor()) == 1 && SSL_set_tlsext_host_name(ssl, name.c_str()) == 1 &&
               (!settings.verify || SSL_set1_host(ssl, name.c_str()) == 1);
  int result = -1;
  if (ready) {
    socket->boundReceives(settings.handshakeTimeoutMs);
    result = socket->call([ssl] { return SSL_connect(ssl); });
    // Restores unbounded receives for the session after the handshake.
    socket->boundReceives(0);
  }
  // Also covers a failed setup, where result stays -1. SSL_free accepts null.
  if (result <= 0) {
    failure = ssl ? handshakeFailure(ssl) : "no TLS connection object";
    SSL_free(ssl);
    SSL_CTX_free(context);
    return nullptr;
  }
  return std::make_unique<OpenSslSession>(std::move(socket), context, ssl);
}

}  // namespace tamiral
