#!/usr/bin/env bash
# Regenerates every runtime asset of Robo Orchard under assets/ from assets-src/.
#
#   tools/make-assets.sh
#
# 1. Installs what it needs when missing (Debian packages librsvg2-bin, sox, fonts-dosis,
#    fontconfig, python3), through apt-get, with sudo when not root.
# 2. Writes the SVG sources (assets-src/gen_svgs.py -> assets-src/images/**.svg) and renders
#    each to a PNG of exactly its size with rsvg-convert (assets/**.png).
# 3. Synthesises the sound effects with sox (assets-src/sounds/recipes.sh -> assets/Sounds/).
# 4. Copies the font Dosis ExtraBold from the fonts-dosis package to assets/Fonts/Ponderosa.ttf
#    with its licence beside it.
# 5. Renders the desktop icons from the window icon's SVG: PNGs of 48, 64, 128 and 256 px and
#    the SVG itself in the hicolor theme's layout (packaging/icons/hicolor/).
# 6. Verifies every output against assets-src/manifest.txt (assets-src/verify.py).
#
# The run is deterministic: running it twice writes the same bytes.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SRC="$ROOT/assets-src"
OUT="$ROOT/assets"

log() { printf '[make-assets] %s\n' "$*"; }

# --- 1. tools -------------------------------------------------------------------------
APT_UPDATED=0
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
apt_install() {
  if [ "$APT_UPDATED" -eq 0 ]; then
    as_root apt-get update -qq
    APT_UPDATED=1
  fi
  log "installing $*"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
need_cmd() {  # need_cmd COMMAND PACKAGE
  command -v "$1" >/dev/null 2>&1 || apt_install "$2"
}
need_pkg() {  # need_pkg PACKAGE
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || apt_install "$1"
}

need_cmd python3 python3
need_cmd rsvg-convert librsvg2-bin
need_cmd sox sox
need_cmd fc-list fontconfig
need_pkg fonts-dosis

FONT_SRC=$(dpkg -L fonts-dosis | grep -E '/Dosis-ExtraBold\.(otf|ttf)$' | head -n 1)
[ -n "$FONT_SRC" ] && [ -f "$FONT_SRC" ] || { echo "Dosis ExtraBold not found in fonts-dosis" >&2; exit 1; }
# Text inside the images is set in Dosis ExtraBold; make sure fontconfig sees it.
if ! fc-list ':family=Dosis:style=ExtraBold' file | grep -q .; then
  fc-cache -f >/dev/null 2>&1 || true
  fc-list ':family=Dosis:style=ExtraBold' file | grep -q . || { echo "fontconfig does not find Dosis ExtraBold" >&2; exit 1; }
fi

# --- 2. images ------------------------------------------------------------------------
# assets/ is entirely generated, apart from its README.md.
mkdir -p "$OUT"
find "$OUT" -mindepth 1 -maxdepth 1 ! -name README.md -exec rm -rf {} +
rm -rf "$SRC/images"

log "writing SVG sources"
LIST=$(python3 "$SRC/gen_svgs.py" --list)
n=0
while read -r rel w h; do
  mkdir -p "$OUT/$(dirname "$rel")"
  rsvg-convert --format=png --width="$w" --height="$h" "$SRC/images/$rel.svg" -o "$OUT/$rel.png"
  n=$((n + 1))
done <<< "$LIST"
log "rendered $n PNG images"

# --- 3. sounds ------------------------------------------------------------------------
log "synthesising sounds"
bash "$SRC/sounds/recipes.sh" "$OUT/Sounds"

# --- 4. font --------------------------------------------------------------------------
mkdir -p "$OUT/Fonts"
cp "$FONT_SRC" "$OUT/Fonts/Ponderosa.ttf"
chmod 644 "$OUT/Fonts/Ponderosa.ttf"
FONT_VER=$(dpkg-query -W -f='${Version}' fonts-dosis)
{
  cat <<EOF
Fonts/Ponderosa.ttf is the font "Dosis ExtraBold" (family Dosis, style ExtraBold),
copied byte for byte, only renamed, from the Debian package fonts-dosis
(version $FONT_VER, file $FONT_SRC).
The file holds OpenType outlines (CFF); FreeType, which SDL2_ttf uses, reads it as it is.

Designers: Edgar Tolentino, Pablo Impallari, Igino Marini.
Licence: SIL Open Font License, Version 1.1, with the Reserved Font Name "Dosis".
The font is not modified. It is bundled with the game and is not sold by itself.

The Debian copyright file of fonts-dosis follows, with the full licence text.
------------------------------------------------------------------------------
EOF
  cat /usr/share/doc/fonts-dosis/copyright
} > "$OUT/Fonts/Ponderosa-LICENSE.txt"

# --- 5. desktop icons ------------------------------------------------------------------
# The window icon, drawn as vectors, scales to every size a desktop asks for.
ICONS="$ROOT/packaging/icons/hicolor"
ICON_NAME=com.roboorchard.RoboOrchard
rm -rf "$ICONS"
for px in 48 64 128 256; do
  mkdir -p "$ICONS/${px}x${px}/apps"
  rsvg-convert --format=png --width="$px" --height="$px" "$SRC/images/platform/icon.svg" \
    -o "$ICONS/${px}x${px}/apps/$ICON_NAME.png"
done
mkdir -p "$ICONS/scalable/apps"
cp "$SRC/images/platform/icon.svg" "$ICONS/scalable/apps/$ICON_NAME.svg"
log "rendered the desktop icons"

# --- 6. verify ------------------------------------------------------------------------
python3 "$SRC/verify.py"
