#!/usr/bin/env bash
# Installs the build into a fresh prefix as `cmake --install` does for a player or a packager,
# and checks what a desktop reads there: the binary, its files where it looks for them, the menu
# entry, the icons, the metadata, the manual page and the licences. Then runs the installed game
# headless from that prefix with no --assets, proving it finds its files from its own folder, and
# checks that the binary names no folder of this machine.
#
#   installed_layout.sh BUILD_DIR SOURCE_DIR WORK_DIR
#
# Exit 0 when every check holds, 1 on the first that does not, 77 (skipped) when everything
# else held but desktop-file-validate or appstreamcli is missing.
set -euo pipefail

build=${1:?usage: installed_layout.sh BUILD_DIR SOURCE_DIR WORK_DIR}
source=${2:?}
work=${3:?}
id=com.roboorchard.RoboOrchard

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
# Far from the build and source folders, so nothing there can be found by accident.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

for f in bin/robo-orchard \
  share/robo-orchard/loading/a_0.png share/robo-orchard/Fonts/Ponderosa.ttf \
  share/robo-orchard/Sounds/coin9.wav share/robo-orchard/platform/icon.png \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" share/man/man6/robo-orchard.6.gz \
  share/doc/robo-orchard/LICENSE share/doc/robo-orchard/LICENSE-assets \
  share/doc/robo-orchard/Ponderosa-LICENSE.txt share/doc/robo-orchard/copyright \
  share/doc/robo-orchard/changelog.gz; do
  [[ -f "$prefix/$f" ]] || fail "$f was not installed"
done
[[ -x "$prefix/bin/robo-orchard" ]] || fail "bin/robo-orchard is not executable"
[[ ! -e "$prefix/share/robo-orchard/README.md" ]] || fail "the assets' developer README was installed"
# The installed assets are the files themselves, not a link back into the source tree.
[[ ! -L "$prefix/share/robo-orchard" ]] || fail "share/robo-orchard is a link"
diff -r -x README.md "$source/assets" "$prefix/share/robo-orchard" >/dev/null ||
  fail "share/robo-orchard differs from assets/"

# Each PNG icon is as large as the folder it sits in says (width and height from the IHDR).
for px in 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${px}x${px}/apps/$id.png"
  [[ -f "$png" ]] || fail "no ${px}x${px} icon"
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [[ "$size" == "${px}x${px}" ]] || fail "the ${px}x${px} icon is $size"
done

# The menu entry's Exec line, run from the prefix's bin folder as a desktop would find it on
# PATH, plays headless from the installed assets.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")
[[ "$exec_line" == robo-orchard ]] || fail "the menu entry runs '$exec_line'"
printf 'wait 7.5\ntap 350 115\nwait 1.5\nstore\n' >"$work/play.script"
out=$(cd "$work" && SDL_AUDIODRIVER=dummy PATH="$prefix/bin:$PATH" \
  "$exec_line" --headless --script play.script --data-dir "$work/data" --clock 1000 2>"$work/err") ||
  fail "the installed game exited with $?: $(cat "$work/err")"
[[ ! -s "$work/err" ]] || fail "the installed game wrote on stderr: $(cat "$work/err")"
grep -q '^[0-9]* scene Level1Scene ' <<<"$out" || fail "the installed game did not reach the level select"

# Debug info and messages name the sources from the top of the tree, never this machine's folders.
for dir in "$(cd "$source" && pwd -P)" "$(cd "$build" && pwd -P)"; do
  if strings -a "$prefix/bin/robo-orchard" | grep -qF "$dir"; then
    fail "bin/robo-orchard holds the path $dir: $(strings -a "$prefix/bin/robo-orchard" | grep -F "$dir" | head -3)"
  fi
done

# The manual page tells every option --help lists, and points to nothing the package leaves
# out (the project's README is not shipped).
man_page=$(gzip -dc "$prefix/share/man/man6/robo-orchard.6.gz")
man_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' <<<"$man_page" | sed 's/\\-/-/g')
help_options=$("$prefix/bin/robo-orchard" --help | grep -oE '^ +(-[a-z],)?--[a-z-]+' | sed 's/.*--/--/')
[[ -n "$help_options" ]] || fail "--help lists no option"
for option in $help_options; do
  grep -qE "^\.B[IR]? (.* )?$option( |$)" <<<"$man_options" ||
    fail "the manual page's OPTIONS do not tell $option"
done
! grep -qi readme <<<"$man_page" || fail "the manual page points to a README the package leaves out"

# Each screenshot the metainfo names is one of packaging/screenshots/, of the size it says.
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
shots=$(grep -oE '<image [^>]*>[^<]+</image>' "$metainfo") || fail "the metainfo has no screenshots"
while read -r shot; do
  file="$source/packaging/screenshots/$(sed -E 's|.*/([^/<]+)</image>|\1|' <<<"$shot")"
  [[ -f "$file" ]] || fail "the metainfo's screenshot $file is not in packaging/screenshots/"
  size=$(od -An -tu1 -j16 -N8 "$file" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  said=$(sed -E 's/.*width="([0-9]+)" height="([0-9]+)".*/\1x\2/' <<<"$shot")
  [[ "$size" == "$said" ]] || fail "$file is $size, the metainfo says $said"
done <<<"$shots"

missing=()
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
  echo "skipped the validators: ${missing[*]} not installed (tools/install-deps.sh test)"
  exit 77
fi
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
# Not even a remark: a tag this machine's AppStream does not know is one a software centre skips.
! grep -E '^[EWI]: ' "$work/appstream.log" || fail "appstreamcli validate: $(cat "$work/appstream.log")"
echo "installed layout OK in $prefix"
