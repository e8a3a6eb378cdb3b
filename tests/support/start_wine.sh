#!/bin/sh
# Starts the Wine server of the black-box runs of the Windows programs, in
# the prefix given, which the first start makes: the server then stays for
# five minutes after its last program (StopWine ends it sooner), so that no
# run pays for a start or sees the making of the prefix on standard error.
# A server of the prefix that still runs (one that a program started, which
# would end a few seconds after it) is ended first. What Wine shows goes to
# PREFIX/start.log; the processes that stay hold none of this script's
# streams, so that the caller need not wait for them.
#   tests/support/start_wine.sh PREFIX
set -e
WINEPREFIX="$(realpath -m "$1")"
export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -k </dev/null >"$WINEPREFIX/start.log" 2>&1 || true
wineserver -p300 </dev/null >>"$WINEPREFIX/start.log" 2>&1
wine cmd /c exit </dev/null >>"$WINEPREFIX/start.log" 2>&1
