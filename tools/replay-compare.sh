#!/usr/bin/env bash
# Shows that two revisions of the game play alike, event for event: it builds each one's
# headless runner and monkey, records monkey runs with the base, replays every recording and
# every end-to-end script on both and compares the event logs byte for byte.
# Bash, also when started as `sh replay-compare.sh` (e.g. after `git show REV:tools/... > FILE`).
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -u
export LC_ALL=C

usage() {
    cat <<'EOF'
usage: replay-compare.sh [options] BASE_REV [REV]
  BASE_REV         the revision that records the monkey runs (a hash, branch, tag, HEAD~1, ...)
  REV              the revision compared with it; left out: the working tree of the checkout
                   you run this in, uncommitted changes included (give HEAD for the last commit)
  --seeds N        monkey runs with seeds 1 to N (default 20)
  --events N       inputs per monkey run (default 20000)
  --dump-every N   also a `dump` after every N lines of a monkey recording, so that a change only
                   seen (a picture, a position, a timing) shows up between the sounds (default
                   100; 0: at the end only)
  --jobs N         runs at once, and the build's -j (default 4, or the cores if fewer; -j6 at most)
  --dir DIR        scratch folder for checkouts, builds and logs (default: build/replay)
Run it from inside the repository; the script itself may live anywhere (e.g. /tmp).
Each commit is checked out with `git worktree add` in DIR/src/HASH and built there with the
release preset (headless runner, monkey, asset pack); the build is kept for the next run (to
free the room: git worktree remove --force DIR/src/HASH, or remove DIR and git worktree prune). The
monkey records each run (--record) with the base; `dump`, `globals` and `settings` go at the
end of every recording and of every end-to-end script (tests/e2e/*/*.script of the base, with
the options their tests give them, and the spa's parts joined as its test joins them). Every
replay runs in a folder of its own with the same options on both sides; the monkey's replays
start on a fresh settings file. Both sides must write the same events, end with the same exit
status and leave the same files.
Prints one line per script (identical, or DIFFERENT and the first line that differs), then the
monkey's per-scene table of the base's recording runs, summed over the seeds.
exit status: 0 all identical, 1 a difference, 2 bad arguments or a failed build
EOF
}

seeds=20
events=20000
dump_every=100
jobs=
dir=
while [ $# -gt 0 ]; do
    case $1 in
        --seeds | --events | --dump-every | --jobs | --dir)
            [ $# -ge 2 ] || { usage >&2; exit 2; }
            case $1 in
                --seeds) seeds=$2 ;;
                --events) events=$2 ;;
                --dump-every) dump_every=$2 ;;
                --jobs) jobs=$2 ;;
                --dir) dir=$2 ;;
            esac
            shift 2 ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] && [ $# -le 2 ] || { usage >&2; exit 2; }
if [ -z "$jobs" ]; then
    jobs=$(nproc 2>/dev/null || echo 1)
    [ "$jobs" -le 4 ] || jobs=4
fi
for n in "$seeds" "$events" "$jobs" "$dump_every"; do
    case $n in '' | *[!0-9]*) usage >&2; exit 2 ;; esac
done
[ "$seeds" -gt 0 ] && [ "$events" -gt 0 ] && [ "$jobs" -gt 0 ] || { usage >&2; exit 2; }
build_jobs=$jobs
[ "$build_jobs" -le 6 ] || build_jobs=6

top=$(git rev-parse --show-toplevel) || exit 2
[ -n "$dir" ] || dir=$top/build/replay
mkdir -p "$dir/src" "$dir/logs" || exit 2
dir=$(cd "$dir" && pwd)

base=$(git rev-parse --verify --quiet "$1^{commit}") || { echo "replay-compare: no commit '$1'" >&2; exit 2; }
base_name=$(git rev-parse --short "$base")
if [ $# -eq 2 ]; then
    rev=$(git rev-parse --verify --quiet "$2^{commit}") || { echo "replay-compare: no commit '$2'" >&2; exit 2; }
    rev_name=$(git rev-parse --short "$rev")
else
    rev=
    changed=$(git -C "$top" status --porcelain --untracked-files=no | wc -l)
    rev_name="working tree ($(git rev-parse --short HEAD) + $changed changed files)"
fi

started=$SECONDS
say() { printf '%s\n' "$*"; }
elapsed() { printf '%ds' $((SECONDS - $1)); }

# --- building --------------------------------------------------------------------------------

# build SOURCE BUILD_DIR LOG: configures once, then brings the runner, monkey and pack up to date.
build() {
    local src=$1 out=$2 log=$3
    if [ ! -f "$out/CMakeCache.txt" ]; then
        (cd "$src" && cmake --preset release -B "$out" -DTIPLOW_BUILD_TESTS=OFF -DTIPLOW_BUILD_BENCH=OFF) \
            >"$log" 2>&1 || return 1
    fi
    cmake --build "$out" -j"$build_jobs" --target tiplow-headless tiplow-monkey assets >>"$log" 2>&1
}

# checkout HASH: the commit's own worktree (made once; -f takes over one whose folder was removed).
checkout() {
    local src=$dir/src/$1
    if [ ! -e "$src/.git" ]; then
        git -C "$top" worktree add -f --detach "$src" "$1" >"$dir/logs/worktree-$1.log" 2>&1 || return 1
    fi
    printf '%s\n' "$src"
}

# build_revision HASH-OR-EMPTY: prints the build folder; empty means this checkout's working tree.
build_revision() {
    local src out log
    if [ -n "$1" ]; then
        src=$(checkout "$1") || { echo "replay-compare: cannot check out $1 (see $dir/logs/worktree-$1.log)" >&2; return 1; }
        out=$src/build/release
        log=$dir/logs/build-$1.log
    else
        # One build per checkout, so checkouts that share DIR do not take each other's build over.
        src=$top
        out=$dir/worktree-$(basename "$top")-$(printf '%s' "$top" | cksum | cut -d' ' -f1)
        log=$out.log
    fi
    if ! build "$src" "$out" "$log"; then
        echo "replay-compare: the build of $src failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        return 1
    fi
    printf '%s\n' "$out"
}

say "base: $base_name"
say "rev:  $rev_name"
phase=$SECONDS
base_build=$(build_revision "$base") || exit 2
if [ -n "$rev" ] && [ "$rev" = "$base" ]; then
    rev_build=$base_build
else
    rev_build=$(build_revision "$rev") || exit 2
fi
say "built both in $(elapsed $phase) (-j$build_jobs): $base_build, $rev_build"

# --- running, at most $jobs at once ----------------------------------------------------------

running=0
spawn() {
    "$@" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
}
wait_all() {
    wait
    running=0
}

# side FOLDER BUILD: a folder for one run, with the build's pack under the same name on each side.
side() {
    mkdir -p "$1" && ln -s "$2/assets" "$1/pack"
}

# replay FOLDER BUILD SCRIPT OPTIONS...: the runner's events, standard error and exit status.
replay() {
    local d=$1 out=$2 script=$3
    shift 3
    (cd "$d" && "$out/tiplow-headless" --pack pack --script "$script" "$@" >events 2>stderr; echo $? >status)
}

# record FOLDER SEED: the base's monkey run, written out as a script with the state dumps at its end.
record() {
    local d=$1 seed=$2
    side "$d/record" "$base_build" || return
    (cd "$d/record" && "$base_build/tiplow-monkey" --events "$events" --seed "$seed" --record ../recorded.script \
        --settings settings.json --pack pack >monkey.out 2>stderr; echo $? >status)
    { awk -v n="$dump_every" '{ print } n && NR % n == 0 { print "dump" }' "$d/recorded.script"
      printf 'dump\nglobals\nsettings\n'; } >"$d/replay.script"
}

runs=$dir/runs/$base_name-${rev:+$(git rev-parse --short "$rev")}
[ -n "$rev" ] || runs=${runs}worktree
rm -rf "$runs"
mkdir -p "$runs" || exit 2

phase=$SECONDS
monkey_names=()
for seed in $(seq 1 "$seeds"); do
    name=$(printf 'monkey-seed-%02d' "$seed")
    monkey_names+=("$name")
    spawn record "$runs/$name" "$seed"
done
wait_all
say "recorded $seeds monkey runs of $events inputs in $(elapsed $phase)"

# The end-to-end scripts of the base: each alone, and the spa's parts as its test joins them.
# A script's "#!" lines give its options, as the navigation test reads them: {COPY:FILE} is a
# fresh copy of FILE (beside the script) for each run; {ENDPOINT} needs that test's HTTP
# server, so such a script is left out, and said so.
e2e_root=$dir/src/$base/tests/e2e
e2e_names=()
skipped=()
add_e2e() { # NAME SCRIPT-PART...
    local name=$1 d=$runs/$1 opts
    shift
    opts=$(sed -n 's/^#!//p' "$@" | tr '\n' ' ')
    case $opts in *'{ENDPOINT}'*) skipped+=("$name"); return ;; esac
    mkdir -p "$d" || return
    { cat "$@"; printf '\ndump\nglobals\nsettings\n'; } >"$d/replay.script"
    printf '%s\n' "$opts" >"$d/options"
    dirname "$1" >"$d/folder"
    e2e_names+=("$name")
}
for script in "$e2e_root"/*/*.script; do
    [ -e "$script" ] || continue
    add_e2e "e2e-$(basename "$(dirname "$script")")-$(basename "$script" .script)" "$script"
done
for parts in enter+play enter+chaos+play enter+held_back; do
    parts_files=()
    for part in ${parts//+/ }; do parts_files+=("$e2e_root/spa/$part.script"); done
    ls "${parts_files[@]}" >/dev/null 2>&1 && add_e2e "e2e-spa-$parts" "${parts_files[@]}"
done

# e2e_side NAME SIDE BUILD: one side of an end-to-end replay.
e2e_side() {
    local d=$runs/$1/$2 folder word args=()
    folder=$(cat "$runs/$1/folder")
    side "$d" "$3" || return
    for word in $(cat "$runs/$1/options"); do
        case $word in
            '{COPY:'*'}')
                word=${word#'{COPY:'}
                word=${word%'}'}
                cp "$folder/$word" "$d/" || return
                word=$(basename "$word") ;;
        esac
        args+=("$word")
    done
    replay "$d" "$3" ../replay.script "${args[@]}"
}

phase=$SECONDS
for name in "${monkey_names[@]}"; do
    seed=${name#monkey-seed-}
    seed=$((10#$seed))
    for s in base rev; do
        if [ $s = base ]; then b=$base_build; else b=$rev_build; fi
        side "$runs/$name/$s" "$b" || exit 2
        spawn replay "$runs/$name/$s" "$b" ../replay.script --seed "$seed" --settings settings.json
    done
done
for name in "${e2e_names[@]}"; do
    spawn e2e_side "$name" base "$base_build"
    spawn e2e_side "$name" rev "$rev_build"
done
wait_all
scripts=$((${#monkey_names[@]} + ${#e2e_names[@]}))
say "replayed $scripts scripts on both sides in $(elapsed $phase) ($jobs at once)"
say ""

# --- comparing -------------------------------------------------------------------------------

# first_difference A B: the number of the first line that differs (or that only one file has).
first_difference() {
    local report
    report=$(cmp "$1" "$2" 2>&1)
    case $report in
        *'differ: '*'line '*) printf '%s\n' "${report##*line }" ;;
        *'EOF on '*', in line '*) printf '%s\n' "${report##*in line }" ;;
        *'EOF on '*'line '*) printf '%s\n' $((${report##*line } + 1)) ;;
        *) printf '1\n' ;;
    esac
}

# show_pair A B N: line N of both files, from a little before the first character that differs
# when that is far along (a node's path said first, as that is what places it).
show_pair() {
    # Through the environment: awk -v would read the JSON's backslashes as escapes.
    A=$(sed -n "$3{p;q}" "$1") B=$(sed -n "$3{p;q}" "$2") awk 'BEGIN {
        a = ENVIRON["A"]; b = ENVIRON["B"]; i = 1
        while (i <= length(a) && substr(a, i, 1) == substr(b, i, 1)) i++
        from = i > 200 ? i - 60 : 1
        path = match(a, /"path":"[^"]*"/) ? substr(a, RSTART, RLENGTH) " ... " : ""
        show("base", a); show("rev ", b)
    }
    function show(side, text) {
        if (text == "") { printf "    %s (no such line)\n", side; return }
        printf "    %s %s%s\n", side, (from > 1 ? path "..." : ""), substr(text, from, 300)
    }'
}

# compare NAME: prints the script's line; false on a difference. Besides the events, both sides
# must end on the same exit status and leave the same files (the settings file, a damaged file
# set aside, ...).
compare() {
    local name=$1 a=$runs/$1/base b=$runs/$1/rev line left
    if ! cmp -s "$a/events" "$b/events"; then
        line=$(first_difference "$a/events" "$b/events")
        printf '%-34s DIFFERENT at event line %s\n' "$name" "$line"
        show_pair "$a/events" "$b/events" "$line"
    elif [ "$(cat "$a/status")" != "$(cat "$b/status")" ]; then
        printf '%-34s DIFFERENT exit status: base %s, rev %s\n' "$name" "$(cat "$a/status")" "$(cat "$b/status")"
    elif left=$(diff -rq -x events -x stderr -x status -x pack "$a" "$b"); [ -n "$left" ]; then
        printf '%-34s DIFFERENT files left behind: %s\n' "$name" "$(printf '%s\n' "$left" | head -n 1)"
    else
        printf '%-34s identical (%s event lines)\n' "$name" "$(wc -l <"$a/events")"
        return 0
    fi
    return 1
}

# followed NAME: true if the base's replay of a monkey recording is the recorded run: the runner
# read every line (an unreadable one stops it) and went through the scenes the monkey saw.
followed() {
    local name=$1 status seen visited
    status=$(cat "$runs/$name/base/status")
    if [ "$status" != 0 ]; then
        printf '    the base replay ended with status %s: %.200s\n' "$status" \
            "$(grep -m1 '"ev":"error"' "$runs/$name/base/events")"
        return 1
    fi
    seen=$(sed -n 's/^{"ev":"scene","name":"\([A-Za-z]*\)".*/\1/p' "$runs/$name/base/events" | sort | uniq -c |
        awk '{ print $2, $1 }' | tr '\n' ' ')
    visited=$(awk '/^scene +visits/ { on = 1; next } /^faults:/ { on = 0 } on && $2 > 0 { print $1, $2 }' \
        "$runs/$name/record/monkey.out" | sort | tr '\n' ' ')
    if [ "$seen" != "$visited" ]; then
        printf '    the base replay does not visit the scenes the recording run did:\n'
        printf '      replay: %s\n      monkey: %s\n' "$seen" "$visited"
        return 1
    fi
}

differing=()
for name in "${monkey_names[@]}"; do
    ok=1
    compare "$name" || ok=0
    followed "$name" || ok=0
    [ $ok = 1 ] || differing+=("$name")
done
for name in "${e2e_names[@]}"; do compare "$name" || differing+=("$name"); done
for name in "${skipped[@]}"; do printf '%-34s skipped (needs the test'"'"'s HTTP server)\n' "$name"; done

# --- the base's recording runs, scene by scene ------------------------------------------------

say ""
say "monkey, base $base_name: $seeds seeds x $events inputs (visits, events, gestures summed; peaks the highest of any seed)"
for name in "${monkey_names[@]}"; do cat "$runs/$name/record/monkey.out"; done | awk '
    /^scene +visits/ { on = 1; next }
    /^faults:/ { on = 0 }
    on && NF == 10 {
        if (!($1 in visits)) order[++n] = $1
        visits[$1] += $2; ev[$1] += $3; total += $3; gest[$1] += $5
        for (i = 6; i <= 10; i++) if ($i > peak[$1, i]) peak[$1, i] = $i
    }
    END {
        printf "%-14s %7s %9s %7s %9s %10s %8s %7s %9s %6s\n", "scene", "visits", "events", "share",
               "gestures", "peak nodes", "actions", "timers", "textures", "loops"
        for (k = 1; k <= n; k++) {
            s = order[k]
            printf "%-14s %7d %9d %6.2f%% %9d %10d %8d %7d %9d %6d\n", s, visits[s], ev[s],
                   total ? 100 * ev[s] / total : 0, gest[s], peak[s, 6], peak[s, 7], peak[s, 8],
                   peak[s, 9], peak[s, 10]
        }
        printf "%-14s %7s %9d\n", "all", "", total
    }'
for name in "${monkey_names[@]}"; do
    d=$runs/$name/record
    status=$(cat "$d/status")
    faults=$(sed -n 's/^faults: //p' "$d/monkey.out")
    if [ "$status" != 0 ]; then
        printf '%s: the monkey ended with status %s and %s faults (the base'"'"'s, not a difference):\n' \
            "$name" "$status" "${faults:-unknown}"
        sed -n '/^faults:/,$p' "$d/monkey.out" | sed 1d | head -n 5
        tail -n 3 "$d/stderr"
    fi
done

# Alike logs are made again by the next run: only the differing ones are worth their room.
for name in "${monkey_names[@]}" "${e2e_names[@]}"; do
    case " ${differing[*]} " in *" $name "*) ;; *) rm -f "$runs/$name/base/events" "$runs/$name/rev/events" ;; esac
done

say ""
say "$((scripts - ${#differing[@]})) of $scripts scripts identical; wall time $(elapsed $started); logs in $runs"
[ ${#differing[@]} -eq 0 ] || { say "DIFFERENT: ${differing[*]}"; exit 1; }
