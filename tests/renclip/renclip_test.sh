# The updater against a local HTTPS server with a test authority: a table of
# cases (modes, versions, and the faults of a download), each in a fresh
# working folder with a fake client program that records that it started.
# After every case: the marker OK exists, the client that starts is the new
# one only after a verified update, and otherwise the old client and the
# configuration are byte for byte what they were.
set -u
renclip=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
cleanup() {
  for pid_file in "$work"/*.pid; do [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
source "$SRC/tests/net/servers.sh"
make_certificates || { cat certificates.log; exit 1; }
mkdir -p site config/Tamiral sistema
start_http_server porta server.pem server.key || exit 1
port=$(cat porta)
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\n[TAMIRAL]\r\nTLS_CERTIFICADOS=%s\r\n' "$work/ca.pem" \
  > config/Tamiral/Tamiral.ini

# Fake clients: each says which it is and with what parameters, and answers
# --version as the real programs do. The padding makes them long enough
# for a download cut after 100 bytes to be incomplete.
fake_client() {  # WHICH VERSION_ANSWER
  printf '#!/bin/sh\n# %0200d\nif [ "$1" = --version ]; then %s; fi\necho "cliente %s $*" >> %q\n' \
    0 "$2" "$1" "$work/iniciado.log"
}
fake_client antigo 'echo "clipora-light 19.2"; exit 0' > antigo.exe
fake_client novo 'echo "clipora-light 19.3"; exit 0' > novo.exe
fake_client quebrado 'exit 1' > quebrado.exe
# The system's client, for a working folder that has no copy of its own.
fake_client sistema 'echo "clipora-light 19.2"; exit 0' > sistema/clipora-light
chmod +x antigo.exe novo.exe quebrado.exe sistema/clipora-light

# configuration INSTALLED MODE SERVER: lines as the client writes them
# (Windows-1252, CR LF), one with an accent.
configuration() {
  printf '%s\r\n#Clipora-light - arquivo de configura\xe7\xe3o\r\nquantosporbusca=20\r\nrenclip=%s\r\nmp3_channels=2\r\nservidor=%s\r\n' "$@"
}

failures=0
check() {  # CASE CONDITION-DESCRIPTION COMMAND...
  local name=$1 what=$2
  shift 2
  if ! "$@"; then
    echo "FAIL ($name): $what"
    echo "--- output:"; cat "$work/saida.txt"
    echo "--- started:"; cat "$work/iniciado.log" 2> /dev/null
    failures=$((failures + 1))
  fi
}
has_output() { grep -qF -- "$1" "$work/saida.txt"; }
started() { [ "$(cat "$work/iniciado.log" 2> /dev/null)" = "$1" ]; }
requested() { grep -q "^GET $1 " porta.requests; }
not_requested() { ! requested "$1"; }
# Keys are typed only once the question is out, as a user would; before
# it, the download's own key handling would take them.
type_after_question() {  # KEYS
  for _ in $(seq 500); do
    grep -qF "Você deseja baixar a nova versão?" saida.txt 2> /dev/null && break
    sleep 0.02
  done
  printf '%s' "$1"
}

# One row per case: name, installed version, mode, server base, what the
# site publishes (version, program, checksum: good, wrong or none), keys
# typed, whether the working folder has its own client, and the outcome
# (novo: updated; antigo: the old client starts) with a line it says.
base=https://localhost:$port/arquivo
while IFS='|' read -r name installed mode server published program checksum keys copy outcome message; do
  [ -z "$name" ] && continue
  server=${server/@base/$base}
  server=${server/@port/$port}
  rm -rf pasta site/* iniciado.log porta.requests
  mkdir pasta
  configuration "$installed" "$mode" "$server" > pasta/clipora-light.cfg
  cp pasta/clipora-light.cfg configuracao.antes
  [ "$copy" = sim ] && cp antigo.exe pasta/clipora-light.exe
  [ -n "$published" ] && printf '%s\r\n' "$published" > site/renclip.txt
  cp "$program.exe" site/clipora-light.exe
  case $checksum in
    boa) (cd site && sha256sum clipora-light.exe > clipora-light.sha256) ;;
    errada) sha256sum antigo.exe > site/clipora-light.sha256 ;;
  esac
  rm -f teclas saida.txt
  typist=
  if [ -n "$keys" ]; then
    mkfifo teclas
    type_after_question "$keys" > teclas &
    typist=$!
  else
    touch teclas
  fi
  (cd pasta && PATH="$work/sistema:$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" \
    timeout 60 "$renclip" < ../teclas > ../saida.txt 2>&1)
  status=$?
  [ -n "$typist" ] && wait "$typist"
  check "$name" "exit status $status" [ "$status" = 0 ]
  check "$name" "the OK marker" [ -e pasta/OK ]
  check "$name" "says \"$message\"" has_output "$message"
  check "$name" "leaves no download behind" [ ! -e pasta/clipora-light-novo.exe ]
  if [ "$outcome" = novo ]; then
    check "$name" "the new client starts" started "cliente novo $work/pasta"
    check "$name" "the new client is in place" cmp -s pasta/clipora-light.exe novo.exe
    check "$name" "executable" [ -x pasta/clipora-light.exe ]
    check "$name" "fetched from the published version's folder" \
      requested "/arquivo/programas/clipora-light/$published/clipora-light.exe"
    check "$name" "line 1 is the published version" \
      [ "$(head -n 1 pasta/clipora-light.cfg)" = "$published"$'\r' ]
    check "$name" "the other lines unchanged" cmp -s <(tail -n +2 pasta/clipora-light.cfg) <(tail -n +2 configuracao.antes)
    if [ "$copy" = sim ]; then
      check "$name" "the old client kept" cmp -s pasta/clipora-light-anterior.exe antigo.exe
    fi
  else
    if [ "$copy" = sim ]; then
      check "$name" "the old client starts" started "cliente antigo $work/pasta"
      check "$name" "the old client intact" cmp -s pasta/clipora-light.exe antigo.exe
    else
      check "$name" "the system's client starts" started "cliente sistema $work/pasta"
    fi
    check "$name" "the configuration unchanged" cmp -s pasta/clipora-light.cfg configuracao.antes
  fi
  if [ "$mode" != 2 ] && [ "$keys" != s ] && [ "$keys" != xs ]; then
    check "$name" "no program fetched" not_requested "[^ ]*clipora-light.exe"
  fi
done <<'CASES'
atualiza_sem_perguntar|192|2|@base|193|novo|boa||sim|novo|Atualização concluída.
atualiza_sem_copia_propria|192|2|@base|193|novo|boa||nao|novo|Iniciando clipora-light em instantes.
versoes_iguais|193|2|@base|193|novo|boa||sim|antigo|Seu clipora-light está atualizado
publicada_mais_velha|193|2|@base|192|novo|boa||sim|antigo|Abrindo clipora-light em instantes
modo_3_nao_baixa|192|3|@base|193|novo|boa||sim|antigo|Clipora-light - buscando por atualização
pergunta_e_nao|192|1|@base|193|novo|boa|n|sim|antigo|Você deseja baixar a nova versão?
pergunta_outra_tecla_e_sim|192|1|@base|193|novo|boa|xs|sim|novo|Atualização concluída.
versao_nao_encontrada|192|2|@base||novo|boa||sim|antigo|Não foi possível buscar a versão publicada do clipora-light.
programa_cortado|192|2|https://localhost:@port/corta/100|193|novo|boa||sim|antigo|Não foi possível baixar a atualização.
soma_errada|192|2|@base|193|novo|errada||sim|antigo|A atualização baixada não confere com a soma SHA-256 publicada.
soma_ausente|192|2|@base|193|novo|nenhuma||sim|antigo|A atualização baixada não confere com a soma SHA-256 publicada.
programa_nao_abre|192|2|@base|193|quebrado|boa||sim|antigo|A atualização baixada não abre nesta máquina.
sem_servidor|192|2||193|novo|boa||sim|antigo|Nenhum servidor de atualização configurado
servidor_sem_tls|192|2|http://localhost:@port/arquivo|193|novo|boa||sim|antigo|O servidor de atualização precisa ser https: http://localhost:
CASES
[ "$failures" = 0 ] || exit 1
echo "renclip: every case checked"
