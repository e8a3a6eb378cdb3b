#!/usr/bin/env bash
# Checks libsqdecode as programmers get it, three ways: installed by
# `cmake --install` from a build folder (the static library), installed from
# a shared build of the library made here (-DBUILD_SHARED_LIBS=ON), and
# unpacked from the Debian package libsqdecode-dev that `cpack` makes from
# the build folder. For each, the installed files are exactly the library's,
# and the example examples/library/restore_file.c, copied out of the source
# tree, is built against them with CMake (find_package(sqdecode CONFIG)) and
# with pkg-config and a plain C compiler, and restores the shipped example
# (tests/install/check_example.sh). The shared library carries its version,
# its soname and the face's functions alone, needs the C library alone, and
# the programs built against it load it from the prefix; those built against
# the static library need no library of sqdecode's at run time.
#   tests/install/check_library.sh [BUILD_FOLDER]    (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cc="${CC:-cc}"

fail() { echo "check_library: $*" >&2; exit 1; }
step() { echo "-- $*"; }

version="$(sed -n 's/^#define SQDECODE_VERSION_STRING "\(.*\)"$/\1/p' "$root/sqdecode/sqdecode.h")"
[ -n "$version" ] || fail "no version in sqdecode/sqdecode.h"
major="${version%%.*}"
grep -q '^BUILD_SHARED_LIBS:BOOL=ON$' "$build/CMakeCache.txt" && fail "$build is a shared build; give a static one"
# The names of the face's functions, as the header declares them.
face_functions="$(sed -n 's/^SQ_API .*[ *]\(sq_[a-z0-9_]*\)(.*/\1/p' "$root/sqdecode/sqdecode.h" | sort)"
[ "$(wc -l <<<"$face_functions")" -ge 20 ] || fail "the face's functions were not found in sqdecode.h"

expect_files() { # PREFIX LABEL EXPECTED
  local actual
  actual="$(cd "$1" && find . ! -type d | sort)"
  [ "$actual" = "$(sort <<<"$3")" ] || fail "$2: installed files:"$'\n'"$actual"
}

# Builds the example against the library under PREFIX (LIBDIR below it) in
# two ways, outside the source tree, and runs each build; KIND is static or
# shared, SYSROOT the folder that a package was unpacked into (or empty).
check_example_builds() {
  local prefix="$1" libdir="$2" kind="$3" label="$4" sysroot="${5:-}"
  local work="$scratch/example-$label"
  mkdir -p "$work"
  cp "$root/examples/library/restore_file.c" "$root/examples/library/CMakeLists.txt" "$work/"

  step "$label: the example built with CMake, find_package(sqdecode CONFIG)"
  cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$sysroot$prefix" \
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    >"$work/cmake.log" 2>&1 || fail "$label: cmake: $(cat "$work/cmake.log")"
  grep -q "^sqdecode_DIR:PATH=$sysroot$prefix/$libdir/cmake/sqdecode\$" "$work/build/CMakeCache.txt" ||
    fail "$label: CMake found another sqdecode: $(grep '^sqdecode_DIR' "$work/build/CMakeCache.txt")"
  cmake --build "$work/build" >"$work/build.log" 2>&1 || fail "$label: build: $(cat "$work/build.log")"
  check_program "$work/build/restore_file" "$kind" "$label, CMake" "$sysroot$prefix/$libdir"

  step "$label: the example built with pkg-config and $cc"
  local flags
  flags="$(PKG_CONFIG_LIBDIR="$sysroot$prefix/$libdir/pkgconfig" PKG_CONFIG_PATH= PKG_CONFIG_SYSROOT_DIR="$sysroot" \
    pkg-config --cflags --libs sqdecode)" || fail "$label: pkg-config does not find sqdecode"
  [ "$(PKG_CONFIG_LIBDIR="$sysroot$prefix/$libdir/pkgconfig" pkg-config --modversion sqdecode)" = "$version" ] ||
    fail "$label: sqdecode.pc is not of version $version"
  # shellcheck disable=SC2086 # the flags are words
  (cd "$work" && "$cc" -std=c99 -Wall -Wextra -pedantic -Werror -o restore_file restore_file.c $flags) ||
    fail "$label: $cc with $flags failed"
  check_program "$work/restore_file" "$kind" "$label, pkg-config" "$sysroot$prefix/$libdir"
}

# PROGRAM restores the example; built against the shared library it needs
# libsqdecode.so.MAJOR, which the loader finds in LIBDIR (given to it), and
# holds no function of the face itself; against the static one it needs no
# library of sqdecode's and holds the face.
check_program() {
  local program="$1" kind="$2" label="$3" libdir="$4"
  local needed
  needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  if [ "$kind" = shared ]; then
    grep -qx "libsqdecode.so.$major" <<<"$needed" || fail "$label: the program does not need libsqdecode.so.$major"
    [ "$(LD_LIBRARY_PATH="$libdir" ldd "$program" | awk '$1 == "libsqdecode.so.'"$major"'" {print $3}')" = \
      "$libdir/libsqdecode.so.$major" ] || fail "$label: the loader does not find the prefix's libsqdecode"
    ! nm --defined-only "$program" | grep -qw sq_decode || fail "$label: the program holds sq_decode itself"
    LD_LIBRARY_PATH="$libdir" bash "$root/tests/install/check_example.sh" "$program" "$label"
  else
    ! grep -q libsqdecode <<<"$needed" || fail "$label: a program linked statically needs libsqdecode"
    nm --defined-only "$program" | grep -qw 'T sq_decode' || fail "$label: the program does not hold sq_decode"
    bash "$root/tests/install/check_example.sh" "$program" "$label"
  fi
}

cmake_package_files() { # LIBDIR
  printf './%s\n' "$1/cmake/sqdecode/sqdecode-config-version.cmake" "$1/cmake/sqdecode/sqdecode-config.cmake" \
    "$1/cmake/sqdecode/sqdecode-targets-release.cmake" "$1/cmake/sqdecode/sqdecode-targets.cmake" \
    "$1/pkgconfig/sqdecode.pc" include/sqdecode.h
}

libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"

step "the static library: cmake --install --component library"
static="$scratch/static"
cmake --install "$build" --prefix "$static" --component library >/dev/null
expect_files "$static" "the static install" "$(cmake_package_files "$libdir"; echo "./$libdir/libsqdecode.a")"
cmp "$static/include/sqdecode.h" "$root/sqdecode/sqdecode.h" || fail "the installed header is not sqdecode/sqdecode.h"
grep -qx "prefix=$static" "$static/$libdir/pkgconfig/sqdecode.pc" || fail "sqdecode.pc does not name the prefix"
check_example_builds "$static" "$libdir" static static

step "the shared library: a build with -DBUILD_SHARED_LIBS=ON, cmake --install --component library"
shared_build="$scratch/shared-build"
(cmake -S "$root" -B "$shared_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DSQRESTORE_TESTS=OFF &&
  cmake --build "$shared_build" -j8 --target sqdecode sqdecode_shared) >"$scratch/shared-build.log" 2>&1 ||
  fail "the shared build: $(cat "$scratch/shared-build.log")"
shared="$scratch/shared"
cmake --install "$shared_build" --prefix "$shared" --component library >/dev/null
shared_libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$shared_build/CMakeCache.txt")"
expect_files "$shared" "the shared install" "$(cmake_package_files "$shared_libdir"; printf './%s\n' \
  "$shared_libdir/libsqdecode.a" "$shared_libdir/libsqdecode.so" "$shared_libdir/libsqdecode.so.$major" \
  "$shared_libdir/libsqdecode.so.$version")"
[ "$(readlink "$shared/$shared_libdir/libsqdecode.so")" = "libsqdecode.so.$major" ] &&
  [ "$(readlink "$shared/$shared_libdir/libsqdecode.so.$major")" = "libsqdecode.so.$version" ] &&
  [ -f "$shared/$shared_libdir/libsqdecode.so.$version" ] && [ ! -L "$shared/$shared_libdir/libsqdecode.so.$version" ] ||
  fail "the shared library's links: $(ls -l "$shared/$shared_libdir")"
library="$shared/$shared_libdir/libsqdecode.so.$version"
[ "$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" = "libsqdecode.so.$major" ] ||
  fail "the shared library's soname: $(readelf -d "$library" | grep SONAME)"
[ "$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')" = libc.so.6 ] ||
  fail "the shared library needs more than the C library: $(readelf -d "$library" | grep NEEDED)"
exported="$(nm -D --defined-only "$library" | awk '{print $3}' | sort)"
[ "$exported" = "$face_functions" ] ||
  fail "the shared library exports other symbols than the face's functions:"$'\n'"$(diff <(echo "$face_functions") <(echo "$exported"))"
grep -q 'SQDECODE_SHARED' "$shared/$shared_libdir/cmake/sqdecode/sqdecode-targets.cmake" ||
  fail "the shared package does not define SQDECODE_SHARED for its users"
check_example_builds "$shared" "$shared_libdir" shared shared

step "the Debian package libsqdecode-dev: cpack -G DEB, unpacked"
(cd "$build" && cpack -G DEB -D CPACK_COMPONENTS_ALL=libsqdecode-dev -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb="$(ls "$scratch"/package/libsqdecode-dev_*.deb)"
dpkg-deb -x "$deb" "$scratch/unpacked"
arch_libdir="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
expect_files "$scratch/unpacked/usr" "the package" "$(cmake_package_files "$arch_libdir"
  printf './%s\n' "$arch_libdir/libsqdecode.a" share/doc/libsqdecode-dev/changelog.gz share/doc/libsqdecode-dev/copyright)"
grep -qx 'prefix=/usr' "$scratch/unpacked/usr/$arch_libdir/pkgconfig/sqdecode.pc" || fail "the package's sqdecode.pc"
check_example_builds /usr "$arch_libdir" static package "$scratch/unpacked"

echo "check_library: all checks passed (libsqdecode $version: static, shared, libsqdecode-dev)"
