# The video client's actions on a result, driven key by key in a terminal
# against the demo server and the fake downloader: playing with configured
# players (a fake that records its command line), saving as mp4 with the
# progress said on Enter, saving as mp3 with the real converter, and the
# download list.
set -u
client=$1
source_dir=$2
harness_name=clipora_video
source "$(dirname "$0")/tmux_harness.sh"
source "$(dirname "$0")/clipora_lib.sh"

# A small catalogue: titles that need cleaning before they are file names.
long_title=$(printf 'Muito longo %.0s' $(seq 25))
cat > "$work/catalogo.tsv" <<CAT
violaobati7	0:30	Aprenda Violão Já	Batidas de violão - samba e bossa nova
abtitulo01	0:10	Canal Teste	a: b?
simbolos01	0:10	Canal Teste	x <y> | "z" * w/v: fim.
longo00001	0:10	Canal Teste	$long_title
semmidia01	0:10	Canal Falho	Sem mídia
quebrado01	0:10	Canal Falho	Mídia quebrada
CAT
export FAKE_YTDL_CATALOGUE=$work/catalogo.tsv
mkdir -p "$work/media"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" \
  -ac 2 -c:a aac -b:a 64k "$work/media/violaobati7.mp4" || fail "could not make the media file"
for id in abtitulo01 simbolos01 longo00001; do cp "$work/media/violaobati7.mp4" "$work/media/$id.mp4"; done
echo "not a video" > "$work/media/quebrado01.mp4"
python3 "$source_dir/tools/demo_server.py" --port 0 --port-file "$work/port" --media "$work/media" \
  --catalogue "$work/catalogo.tsv" --log "$work/requests.log" > "$work/server.err" 2>&1 &
server_pid=$!
poll "the demo server" test -s "$work/port"
servidor=http://127.0.0.1:$(cat "$work/port")

mkdir -p "$pasta/bin"
ln -s "$source_dir/tests/clipora/fake-youtube-dl" "$pasta/bin/youtube-dl"
# The fake player writes each of its arguments on a line.
cat > "$pasta/tocador" <<PLAYER
#!/bin/sh
for a in "\$@"; do echo "\$a"; done > "$work/tocado.txt"
PLAYER
chmod +x "$pasta/tocador"
write_config quantosporbusca=3 "servidor=$servidor" mp3_channels=1 mp3_bitrate=64000 mp3_resample=22050 \
  'toc=#13,%dirambiente%\tocador -m' 'toc=1,%dirambiente%\tocador %titulovideo% --noytdl' \
  'toc=3,%dirambiente%\tocador -formato=18 -m'
item1="Batidas de violão - samba e bossa nova - 0:30 por Aprenda Violão Já"
downloads=$pasta/downloads

# search TEXT FIRST_ITEM: a new search from the question, up to its menu.
search() {
  poll "the search question" has_line "Digite o que procura"
  mark
  type_line "$1"
  poll "the first result" heard "$from" "$2"
}

# The first run: the downloader takes its time before each progress line.
EXTRA_ENV="FAKE_YTDL_PAUSE=1.0 FAKE_YTDL_LOG=$work/ytdl.log"
start
search "violao" "$item1"

# Enter: the stream address, resolved by the downloader, to the hidden player.
tmuxc send-keys Enter
poll "the player's command line" test -s "$work/tocado.txt"
[ "$(cat "$work/tocado.txt")" = "$servidor/media/violaobati7.mp4" ] || fail "Enter player got: $(cat "$work/tocado.txt")"
# "1": the page address itself, after the item's text in quotes (one word).
rm -f "$work/tocado.txt"
tmuxc send-keys 1
poll "the second player's command line" test -s "$work/tocado.txt"
printf '%s\n%s\n' "$item1" "$servidor/watch?v=violaobati7" | diff - "$work/tocado.txt" || fail "player 1 command line"
press_and_hear "Não há tocador associado a esta tecla." 2
# "3": its format goes to the downloader and leaves the command.
rm -f "$work/tocado.txt"
tmuxc send-keys 3
poll "the third player's command line" test -s "$work/tocado.txt"
[ "$(cat "$work/tocado.txt")" = "$servidor/media/violaobati7.mp4" ] || fail "player 3 got: $(cat "$work/tocado.txt")"
[ "$(tail -n 1 "$work/ytdl.log")" = "--no-warnings -f 18 -e -g $servidor/watch?v=violaobati7" ] \
  || fail "the downloader was asked: $(tail -n 1 "$work/ytdl.log")"
# Control+L copies the address, Control+C the item and the address (the
# terminal's clipboard is tmux's buffer).
clipboard_is() { [ "$(tmuxc show-buffer 2>/dev/null | tr -d '\r')" = "$1" ]; }
tmuxc send-keys C-l
poll "the address copied" clipboard_is "$servidor/watch?v=violaobati7"
tmuxc send-keys C-c
poll "the item copied" clipboard_is "$item1
$servidor/watch?v=violaobati7"

# "s": Enter before any progress line asks again; then it says the progress.
mark
tmuxc send-keys s Enter
poll "Enter before any progress" heard "$from" "Aperte enter novamente."
progress_heard() {
  tmuxc send-keys Enter
  sleep 0.3
  grep -qE "^ *[0-9.]+% de 1.00MiB velocidade 2.00MiB/s tempo estimado 00:00 $item1\$" "$work/fala.log"
}
poll "the download's progress on Enter" progress_heard
poll "the save's end" heard "$from" "Conteúdo salvo"
cmp "$work/media/violaobati7.mp4" "$downloads/Batidas de violão - samba e bossa nova.mp4" || fail "saved video differs"
press_and_see "saiu=0" Escape Escape

# The second run, quick downloads: names cleaned, mp3, the download list.
EXTRA_ENV=
start
poll "the history" heard 1 "Nova pesquisa"
tmuxc send-keys n
search "teste" "a: b? - 0:10 por Canal Teste"
press_and_hear "Conteúdo salvo" s
[ -f "$downloads/a - b .mp4" ] || fail "a: b? not saved as 'a - b .mp4'"
tmuxc send-keys Down
press_and_hear "Conteúdo salvo" s
[ -f "$downloads/x  y     -z -  w -v - fim.mp4" ] || fail "a title full of signs not cleaned"
tmuxc send-keys Down
press_and_hear "Conteúdo salvo" s
name=$(cd "$downloads" && ls | grep '^Canal Teste - Muito')
[ "${#name}" = 104 ] || fail "a long title is not cut to 100 characters: $name"
# Saving again asks first; "n" leaves the file alone, "s" saves again.
touch -d 2000-01-01 "$downloads/$name"
press_and_hear "Baixar mesmo assim?" s
press_and_hear "$long_title - 0:10 por Canal Teste" n
[ "$(stat -c %Y "$downloads/$name")" = "$(date -d 2000-01-01 +%s)" ] || fail "n did not leave the file alone"
press_and_hear "Baixar mesmo assim?" s
press_and_hear "Conteúdo salvo" s
[ "$(stat -c %Y "$downloads/$name")" = "$(date -d 2000-01-01 +%s)" ] && fail "s did not save again"

# "m": the real converter makes an mp3 as the configuration asks; the
# downloaded video is gone afterwards.
press_and_hear "a: b? - 0:10 por Canal Teste" Home
press_and_hear "Conteúdo salvo" m
mp3="$downloads/a - b .mp3"
probe() { ffprobe -v error -select_streams a:0 -show_entries "stream=$1" -of csv=p=0 "$mp3"; }
[ "$(probe codec_name),$(probe channels),$(probe sample_rate)" = "mp3,1,22050" ] \
  || fail "mp3 made as $(probe codec_name),$(probe channels),$(probe sample_rate)"
[ "$(probe bit_rate)" = 64000 ] || fail "mp3 bit rate $(probe bit_rate)"
[ -z "$(ls "$pasta/temp" | grep '^a - b')" ] || fail "the downloaded video was left in temp"

# The download list: k adds (the count said), r removes the last, d saves
# every item as video; removing the last item removes the file.
list_lines() { client_file lista/lista.txt | wc -l; }
press_and_hear "1" k
press_and_hear "x <y> | \"z\" * w/v: fim. - 0:10 por Canal Teste" Down
press_and_hear "2" k
[ "$(list_lines)" = 4 ] || fail "two items make four lines"
printf '%s\n%s\n' "x  y     -z -  w -v - fim" "$servidor/watch?v=simbolos01" | diff - <(client_file lista/lista.txt | tail -n 2) \
  || fail "the list item's lines"
press_and_hear "1" r
[ "$(list_lines)" = 2 ] || fail "r leaves the first item"
press_and_hear "2" k
rm -f "$downloads"/a*.mp4 "$downloads"/x*.mp4
press_and_hear "2 ítens processados." d
heard "$from" "Fim da execussão da lista." || fail "the list's end not said"
[ -f "$downloads/a - b .mp4" ] && [ -f "$downloads/x  y     -z -  w -v - fim.mp4" ] || fail "the list was not saved"
press_and_hear "1" r
press_and_hear "0" r
[ -e "$pasta/lista/lista.txt" ] && fail "the list file stays after its last item"
press_and_hear "Nada a ser removido." r
# z empties it at once; f says the count.
press_and_hear "1" k
press_and_hear "2" k
press_and_hear "Lista de download zerada" z
[ -e "$pasta/lista/lista.txt" ] && fail "z left the list"
press_and_hear "0" f
press_and_hear "Nada a ser baixado" d
# A list with an odd line: the pair is one item, the lone name is left.
printf 'lista impar\r\n%s\r\nsem endereço\r\n' "$servidor/watch?v=abtitulo01" > "$pasta/lista/lista.txt"
press_and_hear "1" a
press_and_hear "1 ítens processados." d
[ -f "$downloads/lista impar.mp4" ] || fail "the odd list's item was not saved"

# Failures are said: a video the downloader cannot fetch, and a file the
# converter cannot read (the file it fetched is removed all the same).
press_and_hear "Nova pesquisa" Escape
tmuxc send-keys n
search "falho" "Sem mídia - 0:10 por Canal Falho"
press_and_hear "Erro. O vídeo não foi baixado. Canal Falho - Sem mídia" s
tmuxc send-keys Down
press_and_hear "Atenção: houve algum problema no momento da conversão e o arquivo mp3 não foi gerado." m
[ -e "$downloads/Canal Falho - Mídia quebrada.mp3" ] && fail "an mp3 from a broken file"
# The client says the failure, then removes the fetched file.
broken_download_gone() { [ -z "$(ls "$pasta/temp" | grep 'Mídia')" ]; }
poll "the broken download removed from temp" broken_download_gone
press_and_see "saiu=0" Escape Escape
echo "clipora_video: players, saving as mp4 and mp3, file names and the download list checked"
