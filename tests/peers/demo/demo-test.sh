#!/usr/bin/env bash
# The test of `scripts/run --demo`: starts the demo, waits until the console
# has every demo Mac online, ends it and checks that nothing it started is
# left running.
#   demo-test.sh [--x11] <run-demo.sh> <vintrel-remote> <vintrel-demo-peers>
# Headless (Qt's offscreen platform) it ends the demo as Ctrl+C does. With
# --x11, run on an X server (tests/support/on-x-server.sh), it uses the
# window as a person does, with real X input, checks each step in a grab of
# the window, and quits with Ctrl+Q: the console ends with 0 and has written
# every Mac's history.
set -euo pipefail

x11=0
if [ "${1:-}" = "--x11" ]; then
  x11=1
  shift
fi
run=$1
console=$2
peers=$3
online_bound=${VINTREL_DEMO_TEST_BOUND:-120}

work=$(mktemp -d)
# Every process the demo starts inherits this mark, whatever it calls itself.
mark="vintrel-demo-test-$$-$RANDOM$RANDOM"
export VINTREL_DEMO_TEST_MARK=$mark
if [ "$x11" -eq 1 ]; then
  [ -n "${DISPLAY:-}" ] || { echo "demo-test: --x11 needs an X server (tests/support/on-x-server.sh)" >&2; exit 2; }
  export QT_QPA_PLATFORM=xcb VINTREL_PRIVATE_HOME="$work/home"
else
  export QT_QPA_PLATFORM=offscreen
fi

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

# ---- the window on the X server, used by hand

window=""
grabs=0
last=""
# Grabs the window into a new picture and names it in $last.
grab() {
  grabs=$((grabs + 1))
  last="$work/grab-$grabs.png"
  import -window "$window" "$last" 2>/dev/null || fail "could not grab the window"
}
# The share of pixels, in percent, that differ between two pictures of the
# same size (a small fuzz ignores the rounding of gradients).
differs() {
  local pixels total
  pixels=$(compare -fuzz 3% -metric AE "$1" "$2" null: 2>&1 || true)
  total=$(identify -format '%[fx:w*h]' "$1")
  echo $(( ${pixels%%.*} * 100 / total ))
}
colours() { identify -format '%k' "$1"; }
size() { identify -format '%wx%h' "$1"; }
# Each step: what the user does, then what the grab after it must show.
#   drawn          many colours, not one flat fill
#   changed N      at least N % of the window differs from the grab before
#   like REF N     at most N % differs from grab REF (its 1-based number)
#   sized WxH      the grab has that size
# Positions are the window's own, at its default size 1240 x 800: the File
# menu's title, the first Mac under "Macs" in the sidebar, the page's middle.
steps=(
  "wait 0|drawn"
  "key ctrl+k|changed 40"
  "key Escape|like 1 12"
  "click 135 12|changed 1"
  "key Escape|like 3 12"
  "click 100 180|changed 25"
  "wheel 700 500|changed 5"
  "resize 1040 680|sized 1040x680"
  "resize 1240 800|sized 1240x800"
  "key ctrl+1|drawn"
)
act() {
  local what=$1
  case $what in
    wait*) sleep "${what#wait }" ;;
    key*) xdotool windowfocus --sync "$window" key --clearmodifiers "${what#key }" ;;
    click*) xdotool mousemove --window "$window" ${what#click } click 1 ;;
    # Five notches of the wheel, down.
    wheel*) xdotool mousemove --window "$window" ${what#wheel } click --repeat 5 --delay 50 5 ;;
    resize*) xdotool windowsize --sync "$window" ${what#resize } ;;
  esac
  # Long enough for a sheet's fade and the next frames.
  sleep 1.5
}
check() {
  local expect=$1 before=$2 share=""
  case $expect in
    drawn)
      [ "$(colours "$last")" -gt 200 ] || fail "the window shows $(colours "$last") colours: not drawn" ;;
    changed*)
      share=$(differs "$before" "$last")
      [ "$share" -ge "${expect#changed }" ] || fail "only $share % of the window changed" ;;
    like*)
      local ref=${expect#like }
      share=$(differs "$work/grab-${ref%% *}.png" "$last")
      [ "$share" -le "${ref#* }" ] || fail "$share % of the window differs from grab ${ref%% *}" ;;
    sized*)
      [ "$(size "$last")" = "${expect#sized }" ] || fail "the window is $(size "$last"), not ${expect#sized }" ;;
  esac
  said=${share:+ ($share %)}
}

if [ "$x11" -eq 1 ]; then
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Vintrel Remote$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared on the X server"
  before=""
  for step in "${steps[@]}"; do
    act "${step%%|*}"
    kill -0 "$demo" 2>/dev/null || fail "the console ended after '${step%%|*}'"
    before=$last
    grab
    check "${step#*|}" "$before"
    echo "demo-test: ${step%%|*}: ${step#*|}$said"
  done

  quit_at=$(date +%s)
  xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
  stopped=$SECONDS
  status=0
  while kill -0 "$demo" 2>/dev/null; do
    [ $((SECONDS - stopped)) -lt 30 ] || fail "the console did not quit within 30 s of Ctrl+Q"
    sleep 0.2
  done
  wait "$demo" || status=$?
  demo=""
  [ "$status" -eq 0 ] || fail "the console ended with $status after Ctrl+Q"
  data="$work/home/.local/share/Vintrel Remote"
  [ -f "$data/paired-macs.json" ] || fail "no paired-macs.json in the data folder"
  written=$(find "$data/History" -type f -newermt "@$quit_at" 2>/dev/null | wc -l)
  [ "$written" -ge "${#names[@]}" ] || fail "$written histories written at quit, for ${#names[@]} Macs"
  echo "demo-test: Ctrl+Q quit with 0 and wrote $written histories"
else
  kill -INT -- "-$demo"
  stopped=$SECONDS
  while kill -0 "$demo" 2>/dev/null; do
    [ $((SECONDS - stopped)) -lt 30 ] || fail "the demo did not end within 30 s of Ctrl+C"
    sleep 0.2
  done
  wait "$demo" 2>/dev/null || true
  demo=""
fi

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
