#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), as a program runs on a
# desktop's display: Qt's X11 platform, real window-system events. The server
# takes the first free display number and ends with the command.
#   tests/support/on-x-server.sh <program> [arguments...]
# VINTREL_X_SCREEN sets the screen's size (default 1600x1000x24).
set -euo pipefail

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${VINTREL_X_SCREEN:-1600x1000x24}" -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$ready"' EXIT

for _ in $(seq 1 200); do
  [ -s "$ready" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "on-x-server: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$ready" ] || { echo "on-x-server: Xvfb did not get ready within 10 s" >&2; exit 1; }

export DISPLAY=":$(head -n 1 "$ready")" QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
