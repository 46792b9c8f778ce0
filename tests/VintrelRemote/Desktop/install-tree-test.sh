#!/usr/bin/env bash
# Installs a built tree into a fresh prefix and checks that it holds exactly
# the program, its desktop entry, its AppStream file and its icons, that the
# icons are drawn at their sizes, and that the installed entry names a
# program the prefix holds.
#   install-tree-test.sh <build folder>
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "install-tree-test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

sizes=(16 24 32 48 64 128 256 512)
expected=(
  bin/vintrel-remote
  share/applications/com.vintrel.remote.desktop
  share/metainfo/com.vintrel.remote.metainfo.xml
  share/icons/hicolor/scalable/apps/com.vintrel.remote.svg
)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/com.vintrel.remote.png")
done

actual=$(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$actual" != "$wanted" ]; then
  fail "the prefix holds other files than expected:
$(diff <(echo "$wanted") <(echo "$actual") || true)"
fi

[ -x "$prefix/bin/vintrel-remote" ] || fail "bin/vintrel-remote is not executable"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in "${sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/com.vintrel.remote.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done

entry="$prefix/share/applications/com.vintrel.remote.desktop"
desktop-file-validate "$entry"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$program" ] || fail "the desktop entry starts $program, which the prefix's bin/ does not hold"
echo "install-tree-test: ${#expected[@]} files installed as expected"
