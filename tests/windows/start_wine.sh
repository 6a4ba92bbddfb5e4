#!/bin/sh
# Starts Wine's server and its background programs with no pipe of a test's: holding one, they
# would keep that test from ending. Usage: start_wine.sh WINESERVER WINE
"$1" -p </dev/null >/dev/null 2>&1
exec "$2" cmd /c exit </dev/null >/dev/null 2>&1
