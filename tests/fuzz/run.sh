#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 900) in WORKERS
# processes, all three targets at once. New inputs go to WORK/TARGET/corpus, failing ones to
# WORK/TARGET/found, logs to WORK/TARGET/fuzz-N.log; the committed seeds are only read. Exits 1
# when a target found a failing input or did not finish its run.
# Usage: tests/fuzz/run.sh [SECONDS] [WORKERS] [WORK]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-900}
workers=${2:-2}
work=$(realpath -m "${3:-build-fuzz/runs}")

CXX=clang++ cmake -S . -B build-fuzz -DTALVERO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j8 --target script_reader_fuzz interpreter_fuzz lsp_server_fuzz >/dev/null

root=$(pwd)
run_target() {
    local target=$1
    shift
    local dir="$work/$target"
    # The runs' scratch files on a tmpfs where there is one: a disk's metadata costs 10 times more.
    local scratch="$dir/tmp"
    [[ -d /dev/shm && -w /dev/shm ]] && scratch="/dev/shm/talvero-fuzz-$$-$target"
    mkdir -p "$dir/corpus" "$dir/found" "$scratch"
    # setsid: no controlling terminal, so the runs' screen clears go nowhere
    (cd "$dir" && TMPDIR="$scratch" setsid "$root/build-fuzz/${target}_fuzz" \
        -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
        -artifact_prefix="$dir/found/" -print_final_stats=1 "$@" \
        "$dir/corpus" "$root/tests/fuzz/corpus/$target" >"$dir/main.log" 2>&1 </dev/null)
    rm -rf "$scratch"
}
run_target script_reader &
run_target interpreter -dict="$root/tests/fuzz/keywords.dict" &
run_target lsp_server -dict="$root/tests/fuzz/lsp.dict" &
wait
# The figures of the round; a failing input, or a target that never finished, fails the script.
status=0
for target in script_reader interpreter lsp_server; do
    found=$(ls "$work/$target/found" | wc -l)
    echo "$target: $found failing inputs"
    grep -h "DONE\|stat::number_of_executed_units" "$work/$target"/fuzz-*.log || true
    if ((found > 0)) || ! grep -qs DONE "$work/$target"/fuzz-*.log; then
        echo "$target: FAILED, see $work/$target/" >&2
        status=1
    fi
done
exit $status
