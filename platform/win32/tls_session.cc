// Client TLS on a WinSock socket. OpenSSL does not read the system's root
// store by itself, so its authorities are copied into the context. WinSock
// raises no signal on a dead peer: nothing is held back around the calls.
#include "platform/win32/tls_session.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/openssl_client.h"

namespace tamiral {

namespace {

class WinSockSocket : public OpenSslSocket {
 public:
  explicit WinSockSocket(SOCKET socket) : socket_(socket) {}
  // OpenSSL takes a WinSock socket where it asks for a descriptor.
  int descriptor() const override { return static_cast<int>(socket_); }

  void trustSystemAuthorities(SSL_CTX* context) override {
    HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
    if (!roots) return;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(roots, nullptr); certificate;
         certificate = CertEnumCertificatesInStore(roots, certificate)) {
      const unsigned char* der = certificate->pbCertEncoded;
      if (X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded))) {
        X509_STORE_add_cert(store, x509);
        X509_free(x509);
      }
    }
    CertCloseStore(roots, 0);
    ERR_clear_error();  // duplicates read as errors
  }

  void boundReceives(int milliseconds) override {
    DWORD limit = static_cast<DWORD>(milliseconds);
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  }

 private:
  SOCKET socket_;
};

}  // namespace

std::unique_ptr<TlsSession> startTlsOnSocket(SocketHandle socket, std::string_view host, const TlsSettings& settings,
                                             std::string& failure) {
  return startOpenSslSession(std::make_unique<WinSockSocket>(static_cast<SOCKET>(socket)), host, settings, failure);
}

}  // namespace tamiral
