# Timing in alternation, sourced by bench/extract_run.sh and
# bench/threads_run.sh. A case NAME is two functions: NAME_prepare, which is
# not timed, and NAME, one run of one program under "${UNDER[@]}" (set while
# the memory is measured). With $ROUNDS and $DATA set.
UNDER=()

# Microseconds of one run of the case $1.
run_us() {
  "${1}_prepare"
  local start=$EPOCHREALTIME
  "$1" </dev/null
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
peak_kib() { # the most resident memory of three runs of the case $1
  local most=0 kib
  UNDER=(/usr/bin/time -f %M -o "$DATA/peak")
  for _ in 1 2 3; do
    "${1}_prepare"
    "$1" </dev/null
    kib=$(tail -1 "$DATA/peak")
    [ "$kib" -gt "$most" ] && most=$kib
  done
  UNDER=()
  echo "$most"
}
medians() { # of the runs of each case named, measured in alternation, ROUNDS each after one to warm up
  local name
  declare -A times=()
  for name in "$@"; do run_us "$name" >/dev/null; done
  for _ in $(seq "$ROUNDS"); do
    for name in "$@"; do times[$name]+="$(run_us "$name") "; done
  done
  for name in "$@"; do printf '%s %s\n' "$name" "$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)"; done
}
print_row() { # label, target, sqextract's median, the peer's, the two functions
  awk -v label="$1" -v target="$2" -v a="$3" -v b="$4" -v ka="$(peak_kib "$5")" -v kb="$(peak_kib "$6")" 'BEGIN {
    ratio = a / b
    printf "%-36s %12.1f %12.1f %7.3f %7.3f  %-4s %14d %9d\n", label, a / 1000, b / 1000, ratio, target,
           target == 0 ? "-" : ratio <= target ? "yes" : "NO", ka, kb }'
}
row() { # label, target, the function of sqextract, the function of its peer
  local -A median=()
  while read -r name value; do median[$name]=$value; done < <(medians "$3" "$4")
  print_row "$1" "$2" "${median[$3]}" "${median[$4]}" "$3" "$4"
}
