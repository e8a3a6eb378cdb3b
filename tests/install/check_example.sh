#!/usr/bin/env bash
# Runs a build of the library's example (examples/library/restore_file.c) as
# a user's shell would, in a fresh folder: it restores a copy of the shipped
# examples/GUIDE.SQ to the bytes of examples/GUIDE.TXT (the end code gives no
# byte) and names the stored name; it refuses the same file cut short, with
# a wrong checksum and a file that is not squeezed with the library's words
# and status 1.
#   tests/install/check_example.sh PROGRAM [LABEL]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$1"
label="${2:-$program}"
place="$(mktemp -d)"
trap 'rm -rf "$place"' EXIT
fail() { echo "check_example: $label: $*" >&2; exit 1; }

# Runs the program on IN into OUT in the folder; sets status, output, errors.
run() {
  status=0
  (cd "$place" && "$program" "$1" "$2" </dev/null >output 2>errors) || status=$?
  output="$(cat "$place/output")"
  errors="$(cat "$place/errors")"
}

cp "$root/examples/GUIDE.SQ" "$root/examples/GUIDE.TXT" "$place/"
run GUIDE.SQ GUIDE.OUT
[ "$status" -eq 0 ] || fail "status $status restoring GUIDE.SQ: $errors"
[ -z "$errors" ] || fail "standard error on a good run: $errors"
[ "$output" = "GUIDE.SQ: stored name GUIDE.TXT" ] || fail "output: $output"
cmp "$place/GUIDE.OUT" "$root/examples/GUIDE.TXT" || fail "restored other bytes than examples/GUIDE.TXT"

head -c -3 "$place/GUIDE.SQ" >"$place/CUT.SQ"
run CUT.SQ CUT.OUT
[ "$status" -eq 1 ] || fail "status $status for a file cut short"
[ "$errors" = "restore_file: CUT.SQ: input ends before the end code" ] || fail "a file cut short: $errors"
cmp -s "$place/CUT.OUT" "$root/examples/GUIDE.TXT" && fail "a file cut short restored every byte"
cmp -n "$(stat -c %s "$place/CUT.OUT")" "$place/CUT.OUT" "$root/examples/GUIDE.TXT" ||
  fail "a file cut short restored other bytes before its end"

# The stored checksum changed: every byte restored, and the checksum refused.
{ head -c 2 "$place/GUIDE.SQ"; printf '\001\000'; tail -c +5 "$place/GUIDE.SQ"; } >"$place/SUM.SQ"
run SUM.SQ SUM.OUT
[ "$status" -eq 1 ] || fail "status $status for a wrong checksum"
[ "$errors" = "restore_file: SUM.SQ: the restored bytes do not match the stored checksum" ] ||
  fail "a wrong checksum: $errors"
cmp "$place/SUM.OUT" "$root/examples/GUIDE.TXT" || fail "a wrong checksum restored other bytes"

run GUIDE.TXT NOT.OUT
[ "$status" -eq 1 ] && [ "$errors" = "restore_file: GUIDE.TXT: not a squeezed file" ] ||
  fail "a file that is not squeezed: status $status, $errors"
echo "check_example: $label restores the example"
