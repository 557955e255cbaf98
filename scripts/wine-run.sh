#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own prefix for that architecture.
#   scripts/wine-run.sh win64|win32 PROGRAM [ARGS...]
#   scripts/wine-run.sh win64|win32 --init      (only create the prefix)
# ctest uses this as the cross-compiling emulator. Prefixes live in build/wine/<arch> and are
# created on first use; the program's exit code is passed through.
set -euo pipefail

arch=${1:-}
shift || true
case "$arch" in
win64) unset WINEARCH ;;
win32) export WINEARCH=win32 ;;
*)
    echo "usage: $0 win64|win32 PROGRAM [ARGS...] | --init" >&2
    exit 2
    ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$root/build/wine/$arch"
export WINEDEBUG=${WINEDEBUG:--all}

ready="$WINEPREFIX/.tarvo-ready"
if [ ! -f "$ready" ]; then
    mkdir -p "$root/build/wine"
    # Two tests may start at once on a fresh prefix: only one of them creates it.
    exec 9>"$root/build/wine/$arch.lock"
    flock 9
    if [ ! -f "$ready" ]; then
        echo "wine-run: creating the $arch wine prefix in $WINEPREFIX" >&2
        # No Mono or Gecko: they would be downloaded, and console programs need neither.
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1 || true
        wineserver --wait || true
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "wine-run: could not create the $arch wine prefix" >&2
            exit 1
        fi
        touch "$ready"
    fi
    flock -u 9
    exec 9>&-
fi

if [ "${1:-}" = "--init" ]; then
    exit 0
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 win64|win32 PROGRAM [ARGS...] | --init" >&2
    exit 2
fi
exec wine "$@"
