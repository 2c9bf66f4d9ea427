#!/usr/bin/env bash
# The browser test's two ctest steps: `build SRC DIR` builds the web preset into DIR (and the
# npm packages when missing); `test SRC DIR` runs the playwright-core tests against DIR/web
# (the game, updates, the installed app, the camera).
# Outside CI a machine without Emscripten, Chromium or npm skips (status 77) and says why;
# under CI (CI=true) a missing tool is a failure, so a green run never hides a missing install.
set -euo pipefail
step=$1 src=$2 dir=$3

missing() {
  echo "browser test: $1" >&2
  if [[ "${CI:-}" == "true" ]]; then exit 1; fi
  echo "browser test skipped (not under CI)" >&2
  exit 77
}

command -v node >/dev/null || missing "node is not installed (tools/setup-debian.sh installs it)"
[[ -x "${TIPLOW_CHROMIUM:-/usr/bin/chromium}" ]] || missing "no Chromium (apt-get install chromium)"

case "$step" in
  build)
    command -v emcc >/dev/null || missing "Emscripten is not installed (apt-get install emscripten)"
    if [[ ! -d "$src/node_modules/playwright-core" ]]; then
      command -v npm >/dev/null || missing "npm is not installed (it comes with Node.js)"
      (cd "$src" && npm ci --no-audit --no-fund)
    fi
    cmake -S "$src" --preset web -B "$dir" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
    # A shared machine: at most six compile jobs.
    jobs=$(nproc); (( jobs > 6 )) && jobs=6
    cmake --build "$dir" --target tiplow -j "$jobs"
    ;;
  test)
    [[ -d "$src/node_modules/playwright-core" ]] || missing "playwright-core is not installed (npm ci)"
    [[ -f "$dir/web/build.json" ]] || { echo "browser test: no web build in $dir/web" >&2; exit 1; }
    TIPLOW_WEB_DIR="$dir/web" exec node --test --test-concurrency=1 --test-reporter=tap \
      "$src/tests/browser/game.test.mjs" "$src/tests/browser/update.test.mjs" "$src/tests/browser/app.test.mjs" \
      "$src/tests/browser/camera.test.mjs"
    ;;
  *)
    echo "usage: run.sh build|test SRC DIR" >&2
    exit 2
    ;;
esac
