#!/bin/sh
# Installs, with apt-get, whatever this project needs that a Debian 12 machine is missing:
# compilers and libraries, the asset-pack tools, the JDK for the JNI test, SDL2 and Xvfb for
# the desktop build and its tests (with jwm, a small window manager, for fullscreen and the
# minimum size, and xprop to read the window's properties), Emscripten and Chromium for the
# browser build, clang and its libFuzzer runtime for the fuzz targets. (npm comes with the
# machine's Node.js; Debian's npm package conflicts with it.)
set -eu

packages="
  build-essential cmake pkg-config git clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev nlohmann-json3-dev librapidxml-dev libcurl4-openssl-dev
  python3 python3-cairo python3-numpy python3-fonttools fonts-dejavu-core librsvg2-bin
  flite lame sox libsox-fmt-mp3 pngquant optipng zopfli
  default-jdk-headless
  libsdl2-dev libsdl2-mixer-dev libgl1-mesa-dri libegl1 libgles2
  xvfb xauth xdotool imagemagick x11-utils jwm
  emscripten nodejs chromium
"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
  echo "setup-debian: installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
