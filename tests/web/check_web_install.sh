#!/usr/bin/env bash
# Checks where users get the page: `cmake --install` of a build configured
# with -DSQRESTORE_WEB_BUILD puts every file of the page's folder, byte for
# byte, in share/sqrestore/web/ and nothing else there; and the zip of a
# Windows build configured so (cpack -G ZIP) holds them in its folder web/.
#   tests/web/check_web_install.sh BUILD_FOLDER WEB_BUILD_FOLDER [WINDOWS_BUILD_FOLDER]
set -euo pipefail

build="$(cd "$1" && pwd)"
page="$(cd "$2/web" && pwd)"
windows="${3:+$(cd "$3" && pwd)}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check_web_install: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# The files of FOLDER, one a line, sorted; and FOLDER's files compared with the page's.
listing() { (cd "$1" && find . ! -type d | sort); }
same_as_page() {
  [ "$(listing "$1")" = "$(listing "$page")" ] || fail "$2 holds other files than the page: $(listing "$1")"
  while IFS= read -r file; do
    cmp -s "$page/$file" "$1/$file" || fail "$2: $file differs from the page's"
  done < <(listing "$page")
}
[ -f "$page/index.html" ] || fail "no page in $page"

step "cmake --install with the page"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ "$(ls -A "$scratch/prefix/share/sqrestore")" = web ] || fail "share/sqrestore holds more than web/"
same_as_page "$scratch/prefix/share/sqrestore/web" "share/sqrestore/web"

if [ -n "$windows" ]; then
  step "the Windows zip with the page"
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")"
  folder="sqrestore-$version-win64"
  (cd "$windows" && cpack -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
  mkdir "$scratch/unpacked"
  (cd "$scratch/unpacked" && cmake -E tar xf "$scratch/package/$folder.zip")
  same_as_page "$scratch/unpacked/$folder/web" "the zip's $folder/web"
fi
echo "check_web_install: all checks passed ($(listing "$page" | wc -l) files of the page)"
