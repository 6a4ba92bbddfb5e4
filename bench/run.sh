#!/usr/bin/env bash
# Benchmarks: talvero against dash and against minimal C floor programs on each workload.
#
# Usage: bench/run.sh [BINARY] [WORKLOAD...]            (BINARY defaults to build/talvero)
#        bench/run.sh --counts [BINARY] [WORKLOAD...]   (what bench/counts.sh runs)
#
# Needs hyperfine (timing), GNU time at /usr/bin/time (peak memory), strace (system calls),
# dash, a C compiler as cc, and python3; with --counts valgrind instead of hyperfine. On Debian:
#   apt-get install hyperfine valgrind time strace dash gcc python3
# The workloads are generated into a temporary folder on a tmpfs (/dev/shm) where there is
# one, about 450 MB, removed at the end. A full run takes a few minutes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mode=()
timer=hyperfine
if [[ "${1:-}" == --counts ]]; then
  mode=(--counts)
  timer=valgrind
  shift
fi
binary="$(realpath "${1:-build/talvero}")"
shift || true

missing=()
for tool in "$timer" strace dash cc python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/bin/time ]] || missing+=("time (GNU time at /usr/bin/time)")
if ((${#missing[@]})); then
  echo "bench/run.sh needs: ${missing[*]}" >&2
  echo "on Debian: apt-get install $timer time strace dash gcc python3" >&2
  exit 2
fi
[[ -x "$binary" ]] || { echo "no talvero binary at $binary" >&2; exit 2; }

base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
work="$(mktemp -d "$base/talvero-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

mkdir "$work/floor"
for source in "$here"/floor/*.c; do
  cc -O2 -o "$work/floor/$(basename "$source" .c)" "$source"
done

echo "talvero: $binary; work folder: $work; $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
python3 "$here/bench.py" "${mode[@]}" "$binary" "$work/floor" "$work" "$@"
