#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus that has its own unlocked
# Secret Service (gnome-keyring) and a home folder of its own, so that tests
# never touch the user's keyring, settings or notifications.
#   tests/support/in-private-session.sh <program> [arguments...]
set -euo pipefail

if [ "${VINTREL_IN_PRIVATE_SESSION:-}" != "1" ]; then
  export VINTREL_IN_PRIVATE_SESSION=1
  # The bus, and the keyring daemon with it, ends with the command.
  exec dbus-run-session -- "$0" "$@"
fi

# VINTREL_PRIVATE_HOME keeps the home where a test can read it afterwards.
if [ -n "${VINTREL_PRIVATE_HOME:-}" ]; then
  home=$VINTREL_PRIVATE_HOME
  mkdir -p "$home"
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
fi
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/keyrings" "$XDG_CACHE_HOME"

# Creates the throwaway login keyring, unlocked; the password guards nothing.
printf 'private-session' | gnome-keyring-daemon --unlock --components=secrets >/dev/null

for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.05
done

"$@"
