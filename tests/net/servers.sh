# Sourced by the network script tests' set-ups, in the scratch folder: each
# helper starts a loopback server in the background, records its process id
# in a .pid file (stop_servers ends them) and writes its port to a file.
NET_TESTS=$SRC/tests/net

wait_for_file() {  # FILE
  for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  echo "no $1"; return 1
}

start_line_server() {  # PORTFILE
  python3 "$NET_TESTS/line_server.py" serve "$1" > "$1.log" 2>&1 &
  echo $! > "$1.pid"
  wait_for_file "$1"
}

# A test authority (ca.pem) and a server certificate it signed for
# localhost (server.pem, server.key); a self-signed certificate for
# localhost that no one trusts (stranger.pem, stranger.key).
make_certificates() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -keyout ca.key -out ca.pem -subj /CN=Autoridade-de-teste \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2> certificates.log &&
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout server.key -out server.csr -subj /CN=localhost 2>> certificates.log &&
  printf 'subjectAltName=DNS:localhost\n' > server.ext &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>> certificates.log &&
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -keyout stranger.key -out stranger.pem -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost 2>> certificates.log
}

# openssl's test server answering each line with the line reversed.
start_tls_server() {  # PORTFILE CERTIFICATE KEY
  timeout 60 openssl s_server -4 -accept 127.0.0.1:0 -cert "$2" -key "$3" -rev \
    > "$1.log" 2>&1 < /dev/null &
  echo $! > "$1.pid"
  for _ in $(seq 100); do
    if grep -q '^ACCEPT' "$1.log"; then
      sed -n 's/^ACCEPT .*:\([0-9]*\)$/\1/p' "$1.log" > "$1"
      return 0
    fi
    sleep 0.1
  done
  echo "no TLS server for $1"; return 1
}

# tests/net/http_server.py serving the scratch folder's "site" folder; its
# requests go to PORTFILE.log. With a certificate and key, over TLS.
start_http_server() {  # PORTFILE [CERTIFICATE KEY]
  local tls=()
  if [ $# -ge 3 ]; then tls=(--tls "$2" "$3"); fi
  python3 "$NET_TESTS/http_server.py" site "$1" --log "$1.requests" --lifetime 60 "${tls[@]}" \
    > "$1.log" 2>&1 &
  echo $! > "$1.pid"
  wait_for_file "$1"
}
