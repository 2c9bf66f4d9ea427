#!/bin/sh
# Redraws docs/girl.png (the girl of the four rooms side by side) and docs/spa-tools.png (the
# spa's tools at work): the runner draws each room at twice the size, the crops go side by
# side and are quantised. Run from the repository root after a release build.
set -eu
RUNNER=${RUNNER:-build/release/tiplow-headless}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed "s#docs/#$tmp/#" tools/demo/readme-shots.txt > "$tmp/rooms.txt"
sed "s#SHOTS/#$tmp/#" tools/demo/spa-tools-shots.txt > "$tmp/tools.txt"
"$RUNNER" --frame 1536x2048 --script "$tmp/rooms.txt" > /dev/null
"$RUNNER" --frame 1536x2048 --script "$tmp/tools.txt" > /dev/null
room() { convert "$tmp/$1.png" -crop "$2" +repage -resize 300x400 "$tmp/crop-$1.png"; }
for r in spa makeup salon tool-shower tool-steamer tool-sponge tool-talc; do
  room "$r" 1200x1600+168+0
done
room dressup 600x800+400+250
montage "$tmp/crop-spa.png" "$tmp/crop-makeup.png" "$tmp/crop-salon.png" "$tmp/crop-dressup.png" \
  -tile 4x1 -geometry +4+4 "$tmp/girl.png"
montage "$tmp/crop-tool-shower.png" "$tmp/crop-tool-steamer.png" "$tmp/crop-tool-sponge.png" \
  "$tmp/crop-tool-talc.png" -tile 4x1 -geometry +4+4 "$tmp/spa-tools.png"
for p in girl spa-tools; do
  pngquant --quality 80-95 --force --output "docs/$p.png" "$tmp/$p.png"
done
