#!/bin/sh
# Packages the VS Code extension of this folder as a .vsix, its client library included:
# package.sh OUTPUT.vsix. Needs npm; the packages come from the lock file.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 OUTPUT.vsix" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
case $1 in /*) out=$1 ;; *) out=$(pwd)/$1 ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$here"/. "$work"/
rm -f "$work/package.sh"
cp "$here/../../LICENSE" "$work/LICENSE"
cd "$work"
npm ci --no-audit --no-fund --loglevel=error
npx --no-install vsce package --allow-missing-repository -o "$out" </dev/null
