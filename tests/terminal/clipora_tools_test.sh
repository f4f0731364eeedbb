# The video client's details, comments and list editing in the text reader,
# and the downloader's update against releases served on 127.0.0.1 (a good
# and a bad checksum), driven key by key in a terminal with the demo server
# and the fake downloader.
set -u
client=$1
source_dir=$2
harness_name=clipora_tools
source "$(dirname "$0")/tmux_harness.sh"
source "$(dirname "$0")/clipora_lib.sh"

# Releases of the downloader: the latest is 2099.01.01.
releases=$work/releases
mkdir -p "$releases/releases/download/2099.01.01"
echo '<a href="/yt-dlp/yt-dlp/releases/tag/2099.01.01" class="Link">2099.01.01</a>' > "$releases/releases/latest"
printf '#!/bin/sh\necho 2099.01.01\n' > "$releases/releases/download/2099.01.01/yt-dlp"
good_sum=$(sha256sum "$releases/releases/download/2099.01.01/yt-dlp" | cut -d' ' -f1)
sums=$releases/releases/download/2099.01.01/SHA2-256SUMS
printf '%s  yt-dlp.exe\n%s  yt-dlp\n' "$good_sum" "$(echo "$good_sum" | tr 0-9a-f 1-9a-f0)" > "$sums"

# A page that carries its details, as the service's pages once did.
mkdir -p "$releases/pagina"
cat > "$releases/pagina/watch" <<'PAGE'
<html><head>
<meta itemprop="name" content="Título da página">
<meta itemprop="duration" content="PT4M3S">
<span itemprop="author" itemscope><link itemprop="url" href="/c/x"><link itemprop="name" content="Autor da página"></span>
<meta itemprop="interactionCount" content="987">
<meta itemprop="datePublished" content="2023-05-06">
</head><body><script>var d = {"shortDescription":"Primeira linha\nSegunda com \"aspas\" \u0026 mais","isLive":false};</script>
</body></html>
PAGE
start_server "" "$releases"
mkdir -p "$pasta/bin"
ln -s "$source_dir/tests/clipora/fake-youtube-dl" "$pasta/bin/youtube-dl"
write_config "servidor=$servidor" "repositorio_ytdl=$servidor"
item1="Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já"
start
poll "the search question" has_line "Digite o que procura"
mark
type_line "batidas"
poll "the first result" heard "$from" "$item1"

# "i": the demo page has no details, so they come from the downloader's
# JSON (its escapes undone); the reader opens them read-only.
press_and_hear "Título: Batidas de violão - samba e bossa nova" i
diff <(client_file temp/desc) - <<DESC || fail "details file"
Título: Batidas de violão - samba e bossa nova
Autor: Aprenda Violão Já
Duração: 7:25
Visualizações: 1234
Likes: 56
Data de publicação: 31/01/2024
Descrição:
Demonstração: "Batidas de violão - samba e bossa nova".
Por Aprenda Violão Já.
DESC
press_and_hear "Autor: Aprenda Violão Já" Down
# Asked again, the same details (the downloader is asked again too).
press_and_hear "$item1" Escape
rm "$pasta/temp/desc"
press_and_hear "Título: Batidas de violão - samba e bossa nova" i
client_file temp/desc | grep -qxF "Duração: 7:25" || fail "details asked twice lose their fields"
press_and_hear "$item1" Escape

# "c": the comments, author and date, then the text line by line.
press_and_hear "@Leitora Atenta,há 2 dias:" c
diff <(client_file temp/comentarios.txt) - <<'COMMENTS' || fail "comments file"
@Leitora Atenta,há 2 dias:
Muito bom, obrigado!
Aprendi com "calma".

@João,há 1 semana:
Ótimo vídeo

COMMENTS
press_and_hear "$item1" Escape

# "e": the list in the reader, for editing; then counted again.
press_and_hear "1" k
press_and_hear "Batidas de violão - samba e bossa nova" e
press_and_hear "$item1" Escape

# A watch address typed as the search is the one result, titled by the
# downloader; its details come from the page where it has them.
press_and_hear "Nova pesquisa" Escape
tmuxc send-keys n
poll "the search question" has_line "Digite o que procura"
mark
type_line "$servidor/pagina/watch?v=violaobati7"
poll "the link's title" heard "$from" "Batidas de violão - samba e bossa nova"
press_and_hear "Título: Título da página" i
diff <(client_file temp/desc) - <<DESC || fail "details from the page"
Título: Título da página
Autor: Autor da página
Duração: 4M3S
Visualizações: 987
Likes: 56
Data de publicação: 06/05/2023
Descrição:
Primeira linha
Segunda com "aspas" & mais
DESC
press_and_hear "Batidas de violão - samba e bossa nova" Escape

# "y": a newer release whose sum does not match is refused and the old
# downloader stays.
press_and_hear "Deseja atualizar o youtube-dl agora?" y
heard "$from" "Versão presente na sua máquina: 2023.03.04" || fail "local version not said"
heard "$from" "Última versão disponível no repositório do youtube-dl: 2099.01.01" || fail "latest version not said"
press_and_hear "Verifique sua conexão com a internet e tente outra vez." s
heard "$from" "Não foi possível atualizar o youtube-dl." || fail "failed update not said"
[ "$(readlink "$pasta/bin/youtube-dl")" = "$source_dir/tests/clipora/fake-youtube-dl" ] || fail "a bad download replaced the downloader"
[ -e "$pasta/temp/ytdltmp" ] && fail "the refused download was left behind"
# With the right sum it takes the old one's place.
printf '%s  yt-dlp\n' "$good_sum" > "$sums"
press_and_hear "Deseja atualizar o youtube-dl agora?" y
press_and_hear "Youtube-dl atualizado." s
cmp "$pasta/bin/youtube-dl" "$releases/releases/download/2099.01.01/yt-dlp" || fail "the new downloader is not in bin"
[ -x "$pasta/bin/youtube-dl" ] || fail "the new downloader cannot run"
press_and_hear "Youtube-dl versão 2099.01.01" y
heard "$from" "Sua versão do youtube-dl já está atualizada." || fail "up to date not said"
press_and_see "saiu=0" Escape Escape

# At start, with the check on: "0" answers no and turns the check off.
mkdir -p "$releases/releases/download/2099.02.02"
echo '<a href="/yt-dlp/yt-dlp/releases/tag/2099.02.02">' > "$releases/releases/latest"
write_config "servidor=$servidor" "repositorio_ytdl=$servidor" disableupdateytdlinic=0
start
poll "the start-up offer" heard 1 "Digite s para sim, n para não ou 0 para não atualizar e não perguntar novamente."
heard 1 "Última versão disponível no repositório do youtube-dl: 2099.02.02" || fail "start-up offer without the version"
press_and_hear "Nova pesquisa" 0
[ "$(client_file clipora-light.cfg | grep '^disableupdateytdlinic=')" = "disableupdateytdlinic=1" ] || fail "0 did not turn the check off"
press_and_see "saiu=0" Escape
echo "clipora_tools: details, comments, the list in the reader and the downloader's update checked"
