# The video client's search against the demo server, driven key by key in
# a terminal: the request sent, the page files built, the results spoken,
# page turning; then the same search through the video downloader (a fake
# that answers from the demo catalogue) when no server is configured.
set -u
client=$1
source_dir=$2
harness_name=clipora_search
source "$(dirname "$0")/tmux_harness.sh"
source "$(dirname "$0")/clipora_lib.sh"

requests() { wc -l < "$work/requests.log"; }
requested() { grep -qxF -- "GET /zorvak/search.php?$1 HTTP/1.1" "$work/requests.log"; }

start_server
write_config quantosporbusca=2 "servidor=$servidor"
start
poll "the search question" has_line "Digite o que procura"

# Two words: the request carries them with "+", asking for one page.
mark
type_line "violao samba"
poll "the first result spoken" heard "$from" "Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já"
heard "$from" "2" || fail "the count of results was not spoken"
requested "q=violao+samba&limite=2" || fail "request for page 1"
# Three lines per result: menu line, name to save under, watch address. A
# title holding " - " or ": " is the name alone.
diff <(client_file temp/pag1) - <<PAGE || fail "page 1 file"
Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já
Batidas de violão - samba e bossa nova
$servidor/watch?v=violaobati7
Aula de violão: acordes básicos para iniciantes - 8:40 por Aprenda Violão Já
Aula de violão: acordes básicos para iniciantes
$servidor/watch?v=violaocord6
PAGE

# Backspace on page 1 changes nothing: no page said, no request, and the
# menu is still on its first item.
mark
tmuxc send-keys BSpace
press_and_hear "Aula de violão: acordes básicos para iniciantes - 8:40 por Aprenda Violão Já" Down
heard "$from" "1" && fail "Backspace on page 1 announced a page"
[ "$(requests)" = 1 ] || fail "Backspace on page 1 sent a request"

# Tab: page 2 asks for twice as many and skips the first page's lines; a
# title without " - " or ": " is saved under the author's name first.
press_and_hear "Samba de roda ao vivo na praça - 5:05 por Roda de Samba São Jorge" Tab
heard "$from" "2" || fail "page number not spoken"
requested "q=violao+samba&limite=4" || fail "request for page 2"
diff <(client_file temp/pag2) - <<PAGE || fail "page 2 file"
Samba de roda ao vivo na praça - 5:05 por Roda de Samba São Jorge
Roda de Samba São Jorge - Samba de roda ao vivo na praça
$servidor/watch?v=sambaderod8
PAGE
# Past the last result the page stays.
press_and_hear "Nenhum resultado foi encontrado." Tab
requested "q=violao+samba&limite=6" || fail "request for page 3"
poll "page 2 again" heard "$from" "Samba de roda ao vivo na praça - 5:05 por Roda de Samba São Jorge"
# Back and forth again: the page files are reused, nothing is asked.
press_and_hear "Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já" BSpace
heard "$from" "1" || fail "page 1 not spoken"
press_and_hear "Samba de roda ao vivo na praça - 5:05 por Roda de Samba São Jorge" Tab
[ "$(requests)" = 3 ] || fail "a page already fetched was asked for again"

# Esc: back to the history, the search kept as its newest line.
press_and_hear "Nova pesquisa" Escape
press_and_hear "Apagar histórico de pesquisa" Down
press_and_hear "violao samba" Down
press_and_see "saiu=0" Escape

# No server: the downloader searches and the page file is built the same
# way, with the video service's own watch addresses.
stop_server
mkdir -p "$pasta/bin"
ln -s "$source_dir/tests/clipora/fake-youtube-dl" "$pasta/bin/youtube-dl"
write_config quantosporbusca=2
rm -f "$pasta/cppsq"
start
poll "the search question" has_line "Digite o que procura"
mark
type_line "samba"
poll "the first result spoken" heard "$from" "Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já"
diff <(client_file temp/pag1) - <<PAGE || fail "page 1 file from the downloader"
Batidas de violão - samba e bossa nova - 7:25 por Aprenda Violão Já
Batidas de violão - samba e bossa nova
https://www.youtube.com/watch?v=violaobati7
Samba de roda ao vivo na praça - 5:05 por Roda de Samba São Jorge
Roda de Samba São Jorge - Samba de roda ao vivo na praça
https://www.youtube.com/watch?v=sambaderod8
PAGE
press_and_hear "Nova pesquisa" Escape
press_and_see "saiu=0" Escape
echo "clipora_search: requests, page files, page turning and the downloader's search checked"
