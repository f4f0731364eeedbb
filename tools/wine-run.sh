#!/usr/bin/env bash
# Runs a Windows program of the cross-build under wine, for the tests: the
# prefix and wine's settings come from tools/ci-windows.sh (WINEPREFIX and
# the rest); alone it is at least quiet.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winealsa.drv=}
# A settings folder given as a Linux path is the same folder on wine's drive Z.
if [[ ${XDG_CONFIG_HOME:-} == /* ]]; then
  XDG_CONFIG_HOME="Z:${XDG_CONFIG_HOME//\//\\}"
fi
exec wine "$@"
