# The video client in a terminal, driven key by key: start-up, the
# configuration file it creates, the search history menu, the new search
# question and the configuration panel. Reads the screen and the speech
# log after each key.
set -u
client=$1
fixtures=$2

harness_name=clipora
source "$(dirname "$0")/tmux_harness.sh"
pasta=$work/pasta
drive=$(dirname "$client")/drive_c
mkdir -p "$work/config/Tamiral" "$pasta"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=arquivo:%s\r\nREGISTRODAFALA=%s\r\n' "$work/saida.wav" "$work/fala.log" \
  > "$work/config/Tamiral/Tamiral.ini"
cfg=$pasta/clipora-light.cfg

describe_failure() {
  echo "--- speech log:"
  cat "$work/fala.log"
  echo "--- configuration:"
  iconv -f cp1252 -t utf-8 "$cfg" 2>/dev/null
}
heard() { tail -n +"$1" "$work/fala.log" | grep -qxF -- "$2"; }
lines() { wc -l < "$work/fala.log"; }
press_and_hear() {
  local text=$1 from
  shift
  from=$(($(lines) + 1))
  for key in "$@"; do tmuxc send-keys "$key"; done
  poll "to hear \"$text\" after $*" heard "$from" "$text"
}
press_and_see() {
  local text=$1
  shift
  for key in "$@"; do tmuxc send-keys "$key"; done
  poll "to see \"$text\" after $*" has_line "$text"
}
# start PARAMETERS...: a fresh run of the client. HOME is the scratch
# folder: the user's drive folder starts empty, c:\ondrel\clipora-light is
# the build tree's, and what the client writes there lands in the user's.
start() {
  : > "$work/fala.log"
  printf 'clear; cd %q && TAMIRAL_DRIVE_C=%q HOME=%q XDG_CONFIG_HOME=%q %q' "$work" "${DRIVE_C:-}" "$work" "$work/config" "$client" > "$work/run.sh"
  [ $# -gt 0 ] && printf ' %q' "$@" >> "$work/run.sh"
  printf '; echo "saiu=$?"; exec sleep 600\n' >> "$work/run.sh"
  # One pane for every run: the next run replaces the ended one in it.
  if tmuxc has-session 2>/dev/null; then
    tmuxc respawn-pane -k "bash $work/run.sh"
  else
    tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"
  fi
}
# Configuration lines as UTF-8 with LF, to compare with the fixture.
cfg_text() { iconv -f cp1252 -t utf-8 "$cfg" | tr -d '\r'; }

# No working folder (a drive c holding only the voice): the client says
# why and waits for Enter.
mkdir -p "$work/semclip/ondrel"
ln -s "$drive/ondrel/som" "$work/semclip/ondrel/som"
DRIVE_C=$work/semclip start
poll "the missing folder message" has_line "O diretório padrão c:\\ondrel\\clipora-light não foi encontrado."
poll "the Enter prompt" heard 1 "Tecle enter para fechar."
press_and_see "saiu=0" Enter

# First start, in the default folder (the updater's OK marker present): the
# configuration is created with the default lines, then the search question
# comes, since there is no history yet. The marker is used up.
pasta=$work/.local/share/tamiral/drive_c/ondrel/clipora-light
cfg=$pasta/clipora-light.cfg
mkdir -p "$pasta"
touch "$pasta/OK"
start
poll "the version spoken" heard 1 "19.2"
poll "the search question" has_line "Digite o que procura"
[ -e "$pasta/OK" ] && fail "the OK marker was not removed"
diff <(cfg_text | head -n 47) "$fixtures/config_padrao.cfg" || fail "default configuration differs"
[ "$(cfg_text | sed -n 49p)" = "servidor=" ] || fail "no servidor= line after the defaults"
# An empty search ends the program ("Até logo." is written unspoken, and
# the terminal is given back at the end, so the status is what is left).
press_and_see "saiu=0" Enter

# Without OK, with renclip=0, start-up goes straight on; the history menu
# offers the past searches, newest first.
sed -i 's/^renclip=1/renclip=0/' "$cfg"
printf 'segunda busca\r\nprimeira busca\r\n' > "$pasta/cppsq"
start
poll "the first history item" heard 1 "Nova pesquisa"
press_and_hear "Apagar histórico de pesquisa" Down
press_and_hear "segunda busca" Down
press_and_hear "primeira busca" Down

# F4: the panel; the second item is the page size; Enter edits it.
press_and_hear "Painel de configuração." F4
poll "the first panel item" heard 1 "Diretório padrão de download: %dirambiente%\\downloads"
press_and_hear "limite de resultados por pesquisa:20" Down
press_and_hear "Edite o valor" Enter
before=$(cfg_text)
press_and_hear "Valor alterado." End BSpace BSpace 7 Enter
diff <(echo "$before") <(cfg_text) | grep '^[<>]' > "$work/diff"
printf '< quantosporbusca=20\n> quantosporbusca=7\n' | diff - "$work/diff" || fail "the panel changed more than one line"
press_and_hear "limite de resultados por pesquisa:7" Down Up
# Esc leaves the panel for the history menu; Enter on "Apagar" removes the
# history and asks for a new search at once.
press_and_hear "Nova pesquisa" Escape
press_and_hear "Apagar histórico de pesquisa" Down
press_and_see "Digite o que procura" Enter
[ -e "$pasta/cppsq" ] && fail "history not removed"
# The text typed becomes the history; the search itself needs the network.
press_and_see "saiu=0" Enter

# Esc on the history menu ends the program too.
printf 'alguma coisa\r\n' > "$pasta/cppsq"
start
poll "the first history item" heard 1 "Nova pesquisa"
press_and_see "saiu=0" Escape
echo "clipora: start-up, history and panel checked"
