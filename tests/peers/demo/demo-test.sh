#!/usr/bin/env bash
# The test of `scripts/run --demo`: starts the demo (headless), waits until the
# console has every demo Mac online, ends it as Ctrl+C does, and checks that
# nothing it started is left running.
#   demo-test.sh <run-demo.sh> <vintrel-remote> <vintrel-demo-peers>
set -euo pipefail

run=$1
console=$2
peers=$3
online_bound=${VINTREL_DEMO_TEST_BOUND:-120}

work=$(mktemp -d)
# Every process the demo starts inherits this mark, whatever it calls itself.
mark="vintrel-demo-test-$$-$RANDOM$RANDOM"
export VINTREL_DEMO_TEST_MARK=$mark QT_QPA_PLATFORM=offscreen

marked() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if grep -qaF "VINTREL_DEMO_TEST_MARK=$mark" "$environ" 2>/dev/null; then
      local pid=${environ#/proc/}
      pid=${pid%/environ}
      echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    fi
  done
}

demo=""
finish() {
  local status=$?
  if [ -n "$demo" ]; then kill -KILL -- "-$demo" 2>/dev/null || true; fi
  if [ "$status" -ne 0 ]; then
    echo "---- demo output"; cat "$work/out" || true
    echo "---- demo errors (last 80 lines)"; tail -n 80 "$work/err" || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# A process group of its own, as a terminal's foreground job has, with
# Ctrl+C not ignored (job control keeps background jobs from ignoring it).
set -m
"$run" "$console" "$peers" >"$work/out" 2>"$work/err" &
demo=$!
set +m

fail() {
  echo "demo-test: $*" >&2
  exit 1
}

names=()
online=0
started=$SECONDS
while [ $((SECONDS - started)) -lt "$online_bound" ]; do
  kill -0 "$demo" 2>/dev/null || fail "the demo ended by itself"
  mapfile -t names < <(sed -n 's/^run-demo: demo Mac: //p' "$work/out")
  online=0
  for name in "${names[@]}"; do
    if grep -qF "$name: Connected through the relay" "$work/err"; then online=$((online + 1)); fi
  done
  if [ "${#names[@]}" -ge 5 ] && [ "$online" -eq "${#names[@]}" ]; then break; fi
  sleep 0.5
done
[ "${#names[@]}" -ge 5 ] || fail "the demo listed ${#names[@]} Macs, not 5 to 8"
[ "$online" -eq "${#names[@]}" ] || fail "$online of ${#names[@]} demo Macs came online within $online_bound s"
echo "demo-test: ${#names[@]} demo Macs online after $((SECONDS - started)) s"

kill -INT -- "-$demo"
stopped=$SECONDS
while kill -0 "$demo" 2>/dev/null; do
  [ $((SECONDS - stopped)) -lt 30 ] || fail "the demo did not end within 30 s of Ctrl+C"
  sleep 0.2
done
wait "$demo" 2>/dev/null || true
demo=""

# The bus and keyring daemons end with the session, a moment after it.
left=""
while true; do
  left=$(marked)
  [ -z "$left" ] && break
  [ $((SECONDS - stopped)) -lt 30 ] || fail "left running after the demo ended:
$left"
  sleep 0.2
done
echo "demo-test: everything the demo started has ended"
