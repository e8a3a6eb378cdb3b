#!/usr/bin/env bash
# Checks that the object files of a static library hold constants alone: no
# byte of writable data, so that a global or a static local variable that
# finds its way into the library fails the suite. Writable data is any byte
# of a section of variables (.data, .bss and their thread-local, small and
# large kinds, also as .data.NAME under -fdata-sections) or a common symbol;
# .data.rel.ro holds constants whose addresses the loader fills in (tables of
# pointers in position-independent code), read-only once loaded, and is
# allowed. Prints each writable section with its symbols.
#   tests/decoder/check_constant_data.sh OBJDUMP LIBRARY
# OBJDUMP is GNU objdump or llvm-objdump, whichever the build found; they
# name an archive's members as "MEMBER:" and "LIBRARY(MEMBER):".
set -euo pipefail
objdump="$1"
library="$2"

# "MEMBER SECTION SIZE" for every writable section that is not empty.
writable="$("$objdump" -h "$library" | awk '
  /file format/ { member = $1; sub(/:$/, "", member); sub(/^.*\(/, "", member); sub(/\)$/, "", member) }
  $1 ~ /^[0-9]+$/ && $2 ~ /^\.(data|bss|tdata|tbss|sdata|sbss|ldata|lbss)([.0-9]|$)/ &&
    $2 !~ /^\.data\.rel\.ro(\.|$)/ && $3 !~ /^0+$/ { print member, $2, "0x" $3 }')"
# "MEMBER SECTION SYMBOL" for every symbol of a writable or common section.
symbols="$("$objdump" -t "$library" | awk -F '\t' '
  /file format/ { split($0, words, " "); member = words[1]; sub(/:$/, "", member)
                  sub(/^.*\(/, "", member); sub(/\)$/, "", member); next }
  NF >= 2 { n = split($1, words, " "); section = words[n]; split($2, rest, " ")
            if (rest[2] != section) print member, section, rest[2] }')"
common="$(awk '$2 == "*COM*"' <<<"$symbols")"

if [ -z "$writable" ] && [ -z "$common" ]; then
  echo "check_constant_data: $(basename "$library") holds constants alone"
  exit 0
fi
while read -r member section size; do
  [ -n "$member" ] || continue
  echo "writable data in $member: $section, $size bytes:" \
    $(awk -v m="$member" -v s="$section" '$1 == m && $2 == s { print $3 }' <<<"$symbols")
done <<<"$writable"
while read -r member section name; do
  [ -n "$member" ] && echo "writable data in $member: common symbol $name"
done <<<"$common"
exit 1
