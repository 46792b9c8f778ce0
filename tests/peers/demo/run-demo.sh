#!/usr/bin/env bash
# The demo console, on this machine alone: the demo peers (test account
# service, test relay, a fleet of test agents, all on loopback) and a console
# that starts signed in to the seeded account and watches the fleet live. It
# runs on a private session bus with its own Secret Service and a home of its
# own (tests/support/in-private-session.sh), so the console's settings and
# data folders are private too: the user's own identity, account, settings
# and data are never read or touched. Everything it starts ends with the
# console or on Ctrl+C.
# The fleet is reached through the relay: a Mac whose page is not on screen
# is read once a minute, on the minute, so its CPU and network figures (two
# readings each) show first at the whole minute after the console connects.
#   tests/peers/demo/run-demo.sh <vintrel-remote> <vintrel-demo-peers> [console arguments...]
# VINTREL_DEMO_MACS (5 to 8, default 6) sets the size of the fleet.
set -euo pipefail

if [ "${VINTREL_IN_PRIVATE_SESSION:-}" != "1" ]; then
  exec "$(cd "$(dirname "$0")" && pwd)/../../support/in-private-session.sh" "$0" "$@"
fi

console=$1
peers=$2
shift 2

data="$XDG_DATA_HOME/Vintrel Remote"
mkdir -p -m 0700 "$data"
said="$HOME/demo-peers.out"

peers_pid=""
console_pid=""
stop() {
  trap - EXIT INT TERM
  if [ -n "$console_pid" ]; then kill "$console_pid" 2>/dev/null || true; fi
  if [ -n "$peers_pid" ]; then kill "$peers_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

"$peers" --data "$data" --macs "${VINTREL_DEMO_MACS:-6}" >"$said" &
peers_pid=$!
for _ in $(seq 1 600); do
  if grep -qx ready "$said"; then break; fi
  if ! kill -0 "$peers_pid" 2>/dev/null; then
    echo "run-demo: the demo peers did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -qx ready "$said"; then
  echo "run-demo: the demo peers did not get ready within a minute" >&2
  exit 1
fi

VINTREL_API_URL=$(sed -n 's/^VINTREL_API_URL=//p' "$said")
export VINTREL_API_URL VINTREL_ACCOUNT_URL="$VINTREL_API_URL/account/"
echo "run-demo: account service and relay at $VINTREL_API_URL (signed in as demo@example.com)"
sed -n 's/^mac /run-demo: demo Mac: /p' "$said"

"$console" "$@" &
console_pid=$!
status=0
wait "$console_pid" || status=$?
console_pid=""
exit "$status"
