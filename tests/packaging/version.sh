#!/bin/sh
# `wirbelix --version` prints the project's version and exits with 0.
# Usage: version.sh WIRBELIX VERSION
set -u
out=$("$1" --version) || { echo "wirbelix --version exited with $?"; exit 1; }
[ "$out" = "Wirbelix $2" ] || { echo "printed \"$out\", expected \"Wirbelix $2\""; exit 1; }
