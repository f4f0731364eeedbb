# The Debian package: built by cpack from this build, unpacked into a
# scratch root with dpkg -x, its programs run from there and find the data
# installed with them; the programs the scripts run are declared, and each
# program has its manual page.
set -u
build=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (package): $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

depends=$(dpkg-deb -f "$deb" Depends)
for program in mpv wget ffmpeg yt-dlp p7zip-full libssl3 libasound2; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$program\b" || fail "Depends lacks $program: $depends"
done

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for program in roteiro clipora-light renclip redatix; do
  [ -x "$root/usr/bin/$program" ] || fail "$program not installed"
  zcat "$root/usr/share/man/man1/$program.1.gz" 2> /dev/null | grep -q "^\.TH ${program^^} 1" ||
    fail "no manual page for $program"
  version=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "${version%% *}" = "$program" ] || fail "$program --version said: $version"
done
[ -f "$root/usr/share/tamiral/drive_c/ondrel/som/letras/_65.wav" ] || fail "letters folder not installed"
[ -f "$root/usr/share/tamiral/drive_c/ondrel/clipora-light/som/cpinic.wav" ] ||
  fail "the video client's sounds not installed"

# The unpacked runtime reads drive c from its own installed folder: a file
# put only there is seen by a script (the user's layer is empty).
printf 'instalado' > "$root/usr/share/tamiral/drive_c/ondrel/marca.txt"
mkdir -p "$work/home" "$work/config/Tamiral"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\n' > "$work/config/Tamiral/Tamiral.ini"
printf 'TAMARQ "c:\\ondrel\\marca.txt" t\r\nESCREVE "marca: " t\r\n' > "$work/s.rot"
output=$(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$root/usr/bin/roteiro" s.rot < /dev/null) ||
  fail "roteiro from the package failed"
[ "$(printf '%s' "$output" | tr -d '\r')" = "marca: 9" ] || fail "roteiro said: $output"
echo "PASS package"
