#!/bin/sh
# What a user reads first: the programs' --version and --help (the window program answers them
# without a window system), the help texts filled as paragraphs, and the manual pages made from
# them (one for each program and command, each usage line in one piece).
#   scripts/check-manuals.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-manuals: $*" >&2; exit 1; }
cli="$build/tessara-cli"

# The window program answers before it opens a window: no display is needed, nothing waits.
for option in --version --help; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$build/tessara" "$option" >"$work/out" 2>&1 \
    || fail "tessara $option did not answer and end (status $?): $(head -3 "$work/out")"
done
env -u DISPLAY timeout 20 "$build/tessara" --version >"$work/out"
[ "$(cat "$work/out")" = "TESSARA 4.5.1.6" ] || fail "tessara --version printed: $(cat "$work/out")"
env -u DISPLAY timeout 20 "$build/tessara" --help | head -1 | grep -q '^usage: tessara \[FILE\]$' \
  || fail "tessara --help does not begin with its usage"

# --version is the version command.
[ "$("$cli" --version)" = "$("$cli" version)" ] || fail "tessara-cli --version differs from tessara-cli version"
"$build/kestrum" --version | grep -q '4\.5\.1\.6' || fail "kestrum --version"

# Help texts are paragraphs filled to about 90 columns: a short line in the middle of one is a
# stray line break ("links longer than\nabout four median links are\ndrawn shortened ...").
"$cli" --help >"$work/help.cli"
for command in $("$cli" --help | awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'); do
  "$cli" "$command" --help >"$work/help.$command" || fail "tessara-cli $command --help failed"
done
"$build/kestrum" --help >"$work/help.kestrum"
env -u DISPLAY "$build/tessara" --help >"$work/help.tessara"
for help in "$work"/help.*; do
  awk -v name="$(basename "$help")" '
    prose && /^[^ ]/ && length(previous) < 50 && previous !~ /[.:;]$/ {
      printf "%s, line %d: \"%s\" ends a line early\n", name, NR - 1, previous; bad = 1 }
    { prose = /^[^ ]/ && NR > 1; previous = $0 }
    END { exit bad }' "$help" || fail "a help text breaks a line early"
done

# The manual pages, when help2man made them.
if [ -d "$build/man" ]; then
  for page in tessara tessara-cli tessara-cli-mj tessara-cli-draw kestrum; do
    [ -f "$build/man/$page.1" ] || fail "there is no manual page $page.1"
  done
  for page in "$build"/man/*.1; do
    # A usage line continued on an indented line became a paragraph of its own after an empty line.
    awk '/^usage:/ { usage = NR } usage && NR == usage + 1 && /^\.(IP|PP)$/ { split_at = NR }
         split_at && NR == split_at + 1 && /^\[/ { exit 1 }' "$page" \
      || fail "the usage line of $(basename "$page") is split into two paragraphs"
  done
fi
echo "manuals: checked"
