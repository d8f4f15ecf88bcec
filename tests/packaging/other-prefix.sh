#!/bin/bash
# A package made from a build configured with another prefix (a plain configure's /usr/local)
# installs under /usr all the same, and its desktop entry starts the program there. Only the
# packaging is configured anew (a configure without building, which is quick); the programs
# and files come from the finished build.
#
# Usage: other-prefix.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR GAMES_DIR APP_ID
set -euo pipefail
source=$1 build=$2 scratch=$3 games=$4 app=$5
prefix=${games%/*}

# Configured with the build's own generator, whose install targets the package runs.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
rm -rf "$scratch"
mkdir -p "$scratch"
if ! cmake -S "$source" -B "$scratch/configured" -G "$generator" -DCMAKE_INSTALL_PREFIX=/usr/local -DWIRBELIX_BENCH=OFF \
        >"$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log"
    exit 1
fi
# The package as that configure describes it, filled from the finished build.
if ! cpack -G DEB --config "$scratch/configured/CPackConfig.cmake" -B "$scratch/package" \
        -D "CPACK_INSTALL_CMAKE_PROJECTS=$build;Wirbelix;ALL;/" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package, found ${#debs[@]}"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
dpkg-deb -c "${debs[0]}" | awk '{ sub(/^\./, "", $6); print $6 }' >"$scratch/files"
if grep -n "^/usr/local" "$scratch/files"; then fail "paths below /usr/local (above)"; fi
grep -Fxq "$games/wirbelix" "$scratch/files" || fail "no $games/wirbelix"
dpkg-deb --fsys-tarfile "${debs[0]}" | tar -xO ".$prefix/share/applications/$app.desktop" >"$scratch/desktop"
grep -Fxq "Exec=$games/wirbelix" "$scratch/desktop" || fail "the desktop entry does not start $games/wirbelix"
[ "$failures" -eq 0 ]
