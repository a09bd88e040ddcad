#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree with the
# freedesktop and Debian tools: what a packager or a desktop would read.
# Usage: check-install.sh BUILD_DIR
set -uo pipefail
build=$1
id=io.github.quillmere.Twinsweep
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli man bash file; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done
[ -r /usr/share/bash-completion/bash_completion ] || { echo "FAIL: bash-completion is missing"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
share=$prefix/share

out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -qx 'Exec=twinsweep %F' "$share/applications/$id.desktop" || fail "the desktop entry does not pass folders"
out=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"

[ -s "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," || fail "icon $png is not a $size px PNG"
done

for page in twinsweep-scan twinsweep; do
  man1=$share/man/man1/$page.1.gz
  [ -s "$man1" ] || { fail "no man page $man1"; continue; }
  text=$(MANWIDTH=80 man --warnings -l "$man1" 2>"$prefix/man.err")
  [ -s "$prefix/man.err" ] && fail "man -l $page warns: $(cat "$prefix/man.err")"
  grep -q "EXIT STATUS\|OPTIONS" <<<"$text" || fail "man page $page renders without its sections"
done
# Every option of --help is described in the manual.
manual=$(MANWIDTH=200 man -l "$share/man/man1/twinsweep-scan.1.gz" 2>/dev/null)
for option in $("$prefix/bin/twinsweep-scan" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$manual" || fail "the manual lacks $option"
done
for section in SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" <<<"$manual" || fail "the manual lacks the $section section"
done
grep -q -- "--json" <<<"$(sed -n '/^EXAMPLES/,$p' <<<"$manual")" || fail "no --json example"
grep -q -- "--dry-run" <<<"$(sed -n '/^EXAMPLES/,$p' <<<"$manual")" || fail "no --dry-run example"

completion=$share/bash-completion/completions/twinsweep-scan
bash -n "$completion" || fail "the completion does not parse"
# Completes LINE as bash would: COMP_WORDBREAKS makes "--keep=o" the three
# words "--keep", "=" and "o".
completes() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _twinsweep_scan twinsweep-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$1" 2>/dev/null
}
while IFS='|' read -r want line; do
  got=$(completes "$line")
  [ "$got" = "$want" ] || fail "completing '$line' gave '$got', not '$want'"
done <<'CASES'
newest oldest |twinsweep-scan --keep=
oldest |twinsweep-scan --keep=o
newest oldest |twinsweep-scan --keep 
alias clone delete hardlink symlink trash |twinsweep-scan --remove=
hardlink |twinsweep-scan -n --remove=h
--dry-run |twinsweep-scan --dry
created modified |twinsweep-scan --keep-by=
--cache-stats |twinsweep-scan --cache
CASES
dirs=$(cd "$prefix" && completes "twinsweep-scan --json ")
[ "$dirs" = "bin share " ] || fail "PATH completion gave '$dirs', not the folders"
dirs=$(cd "$prefix" && completes "twinsweep-scan --keep-in=")
[ "$dirs" = "bin share " ] || fail "--keep-in completion gave '$dirs', not the folders"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/twinsweep-scan" --version) || fail "twinsweep-scan --version"
grep -qE '^twinsweep-scan [0-9]' <<<"$out" || fail "twinsweep-scan --version printed '$out'"
if [ -x "$prefix/bin/twinsweep" ]; then
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/twinsweep" --version 2>&1) ||
    fail "twinsweep --version without a display: $out"
  grep -qE '^twinsweep [0-9]' <<<"$out" || fail "twinsweep --version printed '$out'"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C.UTF-8 "$prefix/bin/twinsweep" --help 2>&1) ||
    fail "twinsweep --help without a display: $out"
  grep -q -- '--version' <<<"$out" || fail "twinsweep --help printed '$out'"
fi

[ "$failures" -eq 0 ] && echo "installed tree is sound"
exit $((failures > 0))
