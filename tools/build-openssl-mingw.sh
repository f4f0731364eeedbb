#!/usr/bin/env bash
# build-openssl-mingw.sh PREFIX
# OpenSSL for the Windows build, from Debian's own source package (Debian
# ships no mingw build of it): static libraries and headers in PREFIX.
# Nothing is done when PREFIX already holds them, so CI keeps it in the
# build folder between runs. apt's own configuration is left alone: the
# source list is a private one.
set -euo pipefail
prefix=$1
if [ -f "$prefix/lib64/libssl.a" ] || [ -f "$prefix/lib/libssl.a" ]; then exit 0; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$work/parts/bookworm-src.list"
apt_options=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$work/parts"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update -qq
(cd "$work" && apt-get "${apt_options[@]}" source --download-only -qq openssl)
tar -xf "$work"/openssl_*.orig.tar.gz -C "$work"
cd "$work"/openssl-*/
# The library's own warnings are not ours to mend: the log is shown only
# when the build fails.
log=$work/build.log
if ! { ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" no-shared no-tests &&
       make -j2 build_libs && make install_dev; } > "$log" 2>&1; then
  tail -n 40 "$log"
  echo "OpenSSL for mingw did not build" >&2
  exit 1
fi
