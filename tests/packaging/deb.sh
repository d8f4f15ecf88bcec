#!/bin/bash
# Makes the Debian package from the finished build and checks it as a user's system would see
# it: the file name and control fields, dependencies on run-time libraries only (never a -dev
# package), every file where the desktop and man look for it and nothing outside the prefix,
# stripped programs, a desktop entry that starts the packaged program, and lintian without an
# error. Lintian's other findings are printed for the log.
#
# Usage: deb.sh BUILD_DIR SCRATCH_DIR VERSION GAMES_DIR APP_ID
set -euo pipefail
build=$1 scratch=$2 version=$3 games=$4 app=$5
prefix=${games%/*}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "FAIL: expected one package in $scratch, found ${#debs[@]}"
    exit 1
fi
deb=${debs[0]}
echo "package: $deb ($(stat -c %s "$deb") bytes)"
[ "$(basename "$deb")" = "wirbelix_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wirbelix ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
# Each library the programs link is named by its run-time package, found by dpkg-shlibdeps.
for lib in libc6 libqt6widgets6 libqt6dbus6 libqt6httpserver6 libqt6websockets6 libqrencode4 libsdl2-2.0-0 libsqlite3-0 libpng16-16 libtiff6 libgif7 libx11-6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done
# Qt's German translations, which no library links.
grep -Eq "(^|, )qt6-translations-l10n( |,|$)" <<<"$depends" || fail "Depends lacks qt6-translations-l10n"
if grep -Eq -- '-dev( |,|$)' <<<"$depends"; then fail "Depends names a -dev package"; fi

# The package's files, without the leading "." and the folders.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$scratch/files"
expected=(
    "$games/wirbelix" "$games/wirbelix-remote"
    "$prefix/share/applications/$app.desktop"
    "$prefix/share/metainfo/$app.metainfo.xml"
    "$prefix/share/man/man6/wirbelix.6.gz" "$prefix/share/man/man6/wirbelix-remote.6.gz"
    "$prefix/share/doc/wirbelix/copyright" "$prefix/share/doc/wirbelix/changelog.gz"
    "$prefix/share/doc/wirbelix/screenshot.png"
    "$prefix/share/icons/hicolor/scalable/apps/$app.svg"
)
for size in 16 24 32 48 64 128 256; do
    expected+=("$prefix/share/icons/hicolor/${size}x$size/apps/$app.png")
done
for path in "${expected[@]}"; do
    grep -Fxq "$path" "$scratch/files" || fail "missing $path"
done
if grep -v "^$prefix/" "$scratch/files"; then fail "files outside $prefix (above)"; fi
extra=$(printf '%s\n' "${expected[@]}" | sort | comm -13 - "$scratch/files")
[ -z "$extra" ] || fail "files not expected: $extra"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in wirbelix wirbelix-remote; do
    description=$(file -b "$root$games/$program")
    case $description in
        *"not stripped"*|*"with debug_info"*) fail "$program is not stripped: $description" ;;
        *ELF*) ;;
        *) fail "$program is no program: $description" ;;
    esac
done
grep -Fxq "Exec=$games/wirbelix" "$root$prefix/share/applications/$app.desktop" ||
    fail "the desktop entry does not start $games/wirbelix"
# The changelog's newest entry is this version's.
top=$(zcat "$root$prefix/share/doc/wirbelix/changelog.gz" | head -n 1)
[[ $top == "wirbelix ($version) "* ]] || fail "the changelog's newest entry is \"$top\""
for size in 16 256; do
    png=$root$prefix/share/icons/hicolor/${size}x$size/apps/$app.png
    file -b "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "icon $size: $(file -b "$png")"
done

echo "lintian:"
if ! lintian --fail-on error --display-info "$deb"; then fail "lintian reports errors (above)"; fi

[ "$failures" -eq 0 ]
