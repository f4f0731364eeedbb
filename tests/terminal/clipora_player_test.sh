# The video client's internal player, driven key by key in a terminal: a
# media file from the demo server plays in mpv on a sound card that keeps
# time (a test plugin), and the player's own state is read through its IPC
# socket after each key: volume, seeking, pause and resume, F7 and F6, Esc;
# then the shortening server asked for the address when the player is "*".
set -u
client=$1
source_dir=$2
clock_card=$3
harness_name=clipora_player
source "$(dirname "$0")/tmux_harness.sh"
SAIDA=clockcard
source "$(dirname "$0")/clipora_lib.sh"

printf 'pcm_type.clockcard { lib "%s" }\npcm.clockcard { type clockcard }\npcm.!default { type clockcard }\n' \
  "$clock_card" > "$work/asound.conf"
mkdir -p "$work/path" "$work/media" "$work/files"
# The runtime removes its socket's name once connected; mpv is started
# through a wrapper that gives it a socket the test keeps, reached from the
# runtime's name through a link.
cat > "$work/path/mpv" <<WRAPPER
#!/bin/sh
for a in "\$@"; do
  case "\$a" in --input-ipc-server=*) ln -sf "$work/mpv.sock" "\${a#--input-ipc-server=}" ;; esac
done
exec $(command -v mpv) "\$@" --input-ipc-server="$work/mpv.sock"
WRAPPER
chmod +x "$work/path/mpv"
EXTRA_ENV="ALSA_CONFIG_PATH=$work/asound.conf PATH=$work/path:$PATH"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=40" \
  -ac 1 -c:a aac -b:a 24k "$work/media/violaobati7.mp4" || fail "could not make the media file"
cp "$work/media/violaobati7.mp4" "$work/media/cafezinho01.mp4"
start_server "$work/media" "$work/files"
mkdir -p "$pasta/bin"
ln -s "$source_dir/tests/clipora/fake-youtube-dl" "$pasta/bin/youtube-dl"
item1="Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já"

# mpv PROPERTY: the player's property as JSON, through its socket.
mpv() {
  python3 - "$work/mpv.sock" "$1" 2>/dev/null <<'PY'
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(2)
s.connect(sys.argv[1])
s.sendall((json.dumps({"command": ["get_property", sys.argv[2]], "request_id": 7}) + "\n").encode())
buffer = b""
while True:
    chunk = s.recv(65536)
    if not chunk:
        sys.exit(1)
    buffer += chunk
    while b"\n" in buffer:
        line, buffer = buffer.split(b"\n", 1)
        answer = json.loads(line)
        if answer.get("request_id") == 7:
            if answer.get("error") != "success":
                sys.exit(1)
            print(json.dumps(answer.get("data")))
            sys.exit(0)
PY
}
position_over() { local p; p=$(mpv time-pos) && awk -v p="$p" -v x="$1" 'BEGIN { exit !(p > x) }'; }
position_under() { local p; p=$(mpv time-pos) && awk -v p="$p" -v x="$1" 'BEGIN { exit !(p < x) }'; }
property_is() { [ "$(mpv "$1")" = "$2" ]; }
filter_has() { mpv af | grep -qF -- "$1"; }
no_player() { ! mpv pause > /dev/null; }

write_config "servidor=$servidor" 'toc=5,*'
start
poll "the search question" has_line "Digite o que procura"
mark
type_line "batidas"
poll "the first result" heard "$from" "$item1"

tmuxc send-keys 5
poll "the video playing" position_over 0.2
property_is pause false || fail "not playing"
# Up at full volume stays there, so Down then lowers it by 20.
tmuxc send-keys Up Down
poll "the volume at 980" filter_has "c0=0.98"
# Left near the start goes back to the start.
poll "two seconds played" position_over 2
tmuxc send-keys Left
poll "back at the start" position_under 1
# Space pauses; Space again goes on from where it paused.
poll "two seconds played again" position_over 2
tmuxc send-keys Space
poll "paused" property_is pause true
kept=$(mpv time-pos)
resumed_at=$(date +%s.%N)
tmuxc send-keys Space
poll "playing again" property_is pause false
now=$(mpv time-pos)
# From the kept place: not before it, and no further on than the time since.
awk -v p="$now" -v k="$kept" -v t0="$resumed_at" -v t1="$(date +%s.%N)" \
  'BEGIN { exit !(p >= k - 0.3 && p <= k + (t1 - t0) + 0.5) }' || fail "resumed at $now, paused at $kept"
# "d" saves what plays, and the player goes on.
press_and_hear "Conteúdo salvo" d
cmp "$work/media/violaobati7.mp4" "$pasta/downloads/Batidas de violão - samba e bossa nova.mp4" || fail "d did not save the video"
property_is pause false || fail "saving stopped the video"
# F7 leaves the video loaded and the menu back; F6 returns to it.
press_and_hear "$item1" F7
property_is pause false || fail "F7 did not keep the video"
tmuxc send-keys F6 Space
poll "paused after F6" property_is pause true
# Esc closes it.
press_and_hear "$item1" Escape
poll "the player closed" no_player
press_and_see "saiu=0" Escape Escape

# The rest needs no clock: sound goes to a file, as fast as it is made.
printf '[TRADUTOR]\r\nSAIDADEAUDIO=arquivo:%s\r\nREGISTRODAFALA=%s\r\n' "$work/saida.wav" "$work/fala.log" \
  > "$work/config/Tamiral/Tamiral.ini"
# A stream that cannot be loaded is said, and the menu comes back.
start
poll "the history" heard 1 "Nova pesquisa"
tmuxc send-keys n
poll "the search question" has_line "Digite o que procura"
mark
type_line "queijo"
poll "the result" heard "$from" "Pão de queijo mineiro: receita tradicional - 4:03 por Cozinha da Vó Lúcia"
press_and_hear "Não consegui carregar o conteúdo solicitado: $servidor/media/paodequeij2.mp4" 5
press_and_see "saiu=0" Escape Escape

# "*" with a shortening server: the address it answers is played.
cat > "$work/files/create.php" <<PAGE
<html><body><div class="indent"><b>$servidor/media/cafezinho01.mp4</b></div></body></html>
PAGE
write_config "servidor=$servidor" 'toc=5,*' "encurtador=127.0.0.1:${servidor##*:}"
start
poll "the history" heard 1 "Nova pesquisa"
press_and_hear "batidas" Down Down Down
press_and_hear "$item1" Enter
long_before=$(grep -c "GET /media/violaobati7.mp4" "$work/requests.log")
tmuxc send-keys 5
poll "the short address played" grep -qF "GET /media/cafezinho01.mp4" "$work/requests.log"
grep -qF "GET /create.php?source=index&url=http%3A%2F%2F127.0.0.1%3A${servidor##*:}%2Fmedia%2Fviolaobati7.mp4&alias= HTTP/1.1" \
  "$work/requests.log" || fail "the shortening request"
[ "$(grep -c "GET /media/violaobati7.mp4" "$work/requests.log")" = "$long_before" ] || fail "the long address was played"
press_and_hear "$item1" Escape
press_and_see "saiu=0" Escape Escape
echo "clipora_player: volume, seeking, pause and resume, F7 and F6, Esc and the shortened address checked"
