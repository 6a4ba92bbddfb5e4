#!/usr/bin/env bash
# Line, region and branch coverage of the code (not of the targets) that one fuzz target's
# corpus reaches, from a clang build with source-based coverage.
# Usage: tests/fuzz/coverage.sh TARGET CORPUS_DIR...    (TARGET: script_reader or interpreter)
set -euo pipefail
cd "$(dirname "$0")/../.."
target=$1
shift
build=build-coverage
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j8 --target "${target}_fuzz_replay" >/dev/null
profile="$build/$target"
rm -f "$profile".profraw
LLVM_PROFILE_FILE="$profile.profraw" "$build/${target}_fuzz_replay" "$@"
llvm-profdata merge -o "$profile.profdata" "$profile.profraw"
llvm-cov report "$build/${target}_fuzz_replay" -instr-profile="$profile.profdata" \
    -ignore-filename-regex='(_fuzz\.cpp|tests/fuzz/|^/usr/)'
