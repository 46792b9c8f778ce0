#!/usr/bin/env bash
# Runs a command against a private bus standing in for the system bus, on
# which python3-dbusmock serves its logind and BlueZ templates, so that tests
# read sleep inhibitors and Bluetooth devices without touching the machine's
# own services. Needs no root.
#   tests/support/with-mock-system-bus.sh <program> [arguments...]
set -euo pipefail

folder=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" >/dev/null 2>&1 || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$folder"
}
trap cleanup EXIT

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$folder/system_bus_socket"
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SYSTEM_BUS_ADDRESS" 2>"$folder/bus.log" &
pids+=($!)

wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 200); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "with-mock-system-bus: $what did not come up" >&2
  exit 1
}

has_name() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q "boolean true"
}

wait_for "the private bus" test -S "$folder/system_bus_socket"
# The interpreter that has python3-dbusmock, not a user's own python3 first on PATH.
/usr/bin/python3 -m dbusmock --system --template logind >"$folder/logind.log" 2>&1 &
pids+=($!)
/usr/bin/python3 -m dbusmock --system --template bluez5 >"$folder/bluez.log" 2>&1 &
pids+=($!)
wait_for "the logind template" has_name org.freedesktop.login1
wait_for "the BlueZ template" has_name org.bluez

export VINTREL_MOCK_SYSTEM_BUS=1
status=0
"$@" || status=$?
exit "$status"
