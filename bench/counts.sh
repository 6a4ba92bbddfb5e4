#!/usr/bin/env bash
# Load-independent counts: instructions (callgrind) and system calls (strace) a unit of work of
# every workload of bench/run.sh, for talvero, dash and the floors, and the page faults of a
# start-up (the mean of 20 runs); each unit's figure is the difference between two sizes of
# the workload, so start-up and the end of the run drop out. The sizes are smaller than the
# timed ones, as callgrind runs a program about fifty times slower.
#
# Usage: bench/counts.sh [BINARY] [WORKLOAD...]   (BINARY defaults to build/talvero)
# Needs valgrind, strace, GNU time, dash, cc and python3 (see bench/run.sh).
exec "$(dirname "$0")/run.sh" --counts "$@"
