#!/bin/sh
# Builds the libFuzzer targets (the fuzz preset's settings, in any build folder) and runs each
# for a while, all at once, starting from the seeds in fuzz/corpus/. Inputs a run finds go to
# BUILD/corpus/NAME (kept for the next run), crashes to BUILD/findings/NAME/.
#   fuzz/run.sh [-b BUILD] [-t SECONDS] [-j BUILD_JOBS] [TARGET...]
# Exit status: 0 when every target ran clean, 1 on a finding, 77 when clang cannot build them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
seconds=5
jobs=4
while getopts b:t:j: opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=${*:-"plist settings png script"}

# Longest input per target: a little over the largest seed, so time goes to structure rather
# than to ever longer files.
max_len() {
  case $1 in
    plist) echo 8192 ;;
    settings) echo 4096 ;;
    png) echo 4096 ;;
    script) echo 2048 ;;
  esac
}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (tools/setup-debian.sh installs it); skipped"
  exit 77
fi

# The fuzz preset in any folder (the dev tree's smoke test builds its own).
mkdir -p "$build"
(cd "$root" && cmake --preset fuzz -B "$build") >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 77; }
cmake --build "$build" -j"$jobs" --target $(for t in $targets; do printf 'fuzz-%s ' "$t"; done)

pids=""
for t in $targets; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/fuzzers/fuzz-$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    >"$build/findings/$t.log" 2>&1 &
  pids="$pids $!:$t"
done

status=0
for entry in $pids; do
  pid=${entry%%:*}
  t=${entry#*:}
  if wait "$pid"; then
    summary=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$build/findings/$t.log" | tail -n 1)
    echo "fuzz-$t: clean; $summary"
  else
    echo "fuzz-$t: FINDING (log: $build/findings/$t.log)"
    tail -n 40 "$build/findings/$t.log"
    status=1
  fi
done
exit $status
