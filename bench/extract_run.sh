#!/usr/bin/env bash
# Times sqextract against its peers and prints the table of its targets.
#   bench/extract_run.sh [ROUNDS]
# Builds the Release programs and makes, in build/bench-data/extract/: TEXT,
# 32,000,000 bytes of English text from the man pages and documents of this
# machine, squeezed (TEXT.TQT, and TEXT.SQ for sqrestore); 2,000 text files
# of 1 to 60 KB cut from it, each squeezed by the project's squeezer
# (squeezed-F/) and compressed with gzip -9 (gzipped-F/); and 4,000 more
# files cut the same way, squeezed and packed 20 at a time into 200
# libraries by the project's library builder (libraries/), and compressed
# with gzip -9 as loose files (gzipped-M/). Each case is timed in
# ROUNDS (at least 10, 11 by default) alternating runs of sqextract and of its
# peer, every output made anew, and the medians are compared; the libraries
# and the 2,000 files are timed in the same rounds, the four runs of a round
# one after another, since the libraries' target is the ratio of the files. Peak resident
# memory is the most of three runs under /usr/bin/time. Nothing here is part
# of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${1:-11}
if [ "$ROUNDS" -lt 10 ]; then
  echo "bench/extract_run.sh: at least 10 rounds" >&2
  exit 2
fi
missing=()
command -v gzip >/dev/null || missing+=(gzip)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j --target sqextract sqrestore sqsqueeze sqlbr >/dev/null
ROOT=$PWD
SQEXTRACT=$ROOT/build/sqextract
SQRESTORE=$ROOT/build/sqrestore
SQUEEZER=$ROOT/build/tools/sqsqueeze
LIBRARIAN=$ROOT/build/tools/sqlbr
DATA=$ROOT/build/bench-data/extract
mkdir -p "$DATA"
cd "$DATA"

TEXT_SIZE=32000000
if [ ! -f TEXT ] || [ "$(stat -c %s TEXT)" -ne "$TEXT_SIZE" ]; then
  { find /usr/share/man/man[0-9]* /usr/share/doc -type f -name '*.gz' -print0 | LC_ALL=C sort -z |
      xargs -0 zcat 2>/dev/null || true; } | head -c "$TEXT_SIZE" >TEXT
  [ "$(stat -c %s TEXT)" -eq "$TEXT_SIZE" ] || { echo "bench/extract_run.sh: too little text here" >&2; exit 1; }
  rm -rf TEXT.TQT squeezed-* gzipped-* originals-* libraries
fi
[ -f TEXT.TQT ] || "$SQUEEZER" TEXT TEXT.TQT
[ -f TEXT.SQ ] || cp TEXT.TQT TEXT.SQ

# FILES files of 1 to 60 KB named PREFIX0000.TXT on, cut from the text at
# places of the sequence SEED, into originals-PREFIX/, squeezed into
# squeezed-PREFIX/ and compressed with gzip -9 into gzipped-PREFIX/.
cut_files() {
  local files=$1 prefix=$2 seed=$3
  rm -rf "originals-$prefix" "squeezed-$prefix" "gzipped-$prefix"
  mkdir "originals-$prefix" "squeezed-$prefix" "gzipped-$prefix"
  awk -v files="$files" -v size="$TEXT_SIZE" -v seed="$seed" 'BEGIN { srand(seed); for (i = 0; i < files; ++i) {
      length_ = 1024 + int(rand() * 60 * 1024); printf "%04d %d %d\n", i, int(rand() * (size - length_)), length_ } }' |
    while read -r number offset length; do
      dd if=TEXT of="originals-$prefix/$prefix$number.TXT" iflag=skip_bytes,count_bytes skip="$offset" \
        count="$length" bs=65536 status=none
      "$SQUEEZER" "originals-$prefix/$prefix$number.TXT" "squeezed-$prefix/$prefix$number.TQT"
    done
  cp "originals-$prefix"/* "gzipped-$prefix/"
  gzip -9 "gzipped-$prefix"/*.TXT
}

# 2,000 files of 1 to 60 KB, cut from the text at places of a fixed sequence.
FILES=2000
if [ ! -d squeezed-F ] || [ "$(ls squeezed-F | wc -l)" -ne "$FILES" ]; then
  cut_files "$FILES" F 10
fi
# 200 libraries of 20 members each: 4,000 more files, squeezed, and packed
# in the order of their numbers.
LIBRARIES=200 MEMBERS=20
if [ ! -d libraries ] || [ "$(ls libraries | wc -l)" -ne "$LIBRARIES" ]; then
  cut_files $((LIBRARIES * MEMBERS)) M 11
  rm -rf libraries && mkdir libraries
  for ((l = 0; l < LIBRARIES; ++l)); do
    members=()
    for ((m = 0; m < MEMBERS; ++m)); do members+=("$(printf 'squeezed-M/M%04d.TQT' $((l * MEMBERS + m)))"); done
    "$LIBRARIAN" "$(printf 'libraries/L%03d.LBR' "$l")" "${members[@]}"
  done
fi

# Each restores exactly.
rm -rf out && mkdir out
"$SQEXTRACT" -d out squeezed-F/*
diff -r out originals-F >/dev/null || { echo "bench/extract_run.sh: sqextract restored other bytes" >&2; exit 1; }
rm -rf out && mkdir out
"$SQEXTRACT" -d out libraries/*
diff -r out originals-M >/dev/null || { echo "bench/extract_run.sh: the libraries restored other bytes" >&2; exit 1; }
"$SQEXTRACT" -c TEXT.TQT | cmp -s - TEXT || { echo "bench/extract_run.sh: TEXT.TQT restores otherwise" >&2; exit 1; }

# The runs of one case: a preparation that is not timed, then one run of one
# program, under $UNDER when that is set (the memory's measure).
UNDER=()
extract_files_prepare() { rm -rf out && mkdir out; }
extract_files() { "${UNDER[@]}" "$SQEXTRACT" -d out squeezed-F/*; }
gzip_files_prepare() { rm -f gzipped-F/*.TXT; }
gzip_files() { "${UNDER[@]}" gzip -dk gzipped-F/*.gz; }
extract_libraries_prepare() { rm -rf out && mkdir out; }
extract_libraries() { "${UNDER[@]}" "$SQEXTRACT" -d out libraries/*; }
gzip_members_prepare() { rm -f gzipped-M/*.TXT; }
gzip_members() { "${UNDER[@]}" gzip -dk gzipped-M/*.gz; }
extract_text_prepare() { rm -f text.out; }
extract_text() { "${UNDER[@]}" "$SQEXTRACT" -c TEXT.TQT >text.out; }
restore_text_prepare() { rm -f TEXT.OUT; }
restore_text() { "${UNDER[@]}" "$SQRESTORE" TEXT.SQ TEXT.OUT >/dev/null; }
extract_text_into_prepare() { rm -rf out && mkdir out; }
extract_text_into() { "${UNDER[@]}" "$SQEXTRACT" -d out TEXT.TQT; }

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

printf '%-36s %12s %12s %7s %7s  %-4s %14s %9s\n' case "sqextract ms" "peer ms" ratio target met "sqextract KiB" "peer KiB"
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
           ratio <= target ? "yes" : "NO", ka, kb }'
}
row() { # label, target, the function of sqextract, the function of its peer
  local -A median=()
  while read -r name value; do median[$name]=$value; done < <(medians "$3" "$4")
  print_row "$1" "$2" "${median[$3]}" "${median[$4]}" "$3" "$4"
}

# The libraries and the loose files in the same rounds, so that the load of
# the machine weighs on both alike: the libraries' target is the loose
# files' ratio.
declare -A median=()
while read -r name value; do median[$name]=$value; done < <(medians extract_files gzip_files extract_libraries gzip_members)
loose_ratio=$(awk -v a="${median[extract_files]}" -v b="${median[gzip_files]}" 'BEGIN { printf "%.3f", a / b }')
print_row "2,000 files, -d OUT vs gzip -dk" 0.7 "${median[extract_files]}" "${median[gzip_files]}" extract_files gzip_files
print_row "200 LBR x 20, -d OUT vs gzip -dk 4,000" "$loose_ratio" "${median[extract_libraries]}" \
  "${median[gzip_members]}" extract_libraries gzip_members
row "text 32 MB, -c >file vs sqrestore" 1.1 extract_text restore_text
row "text 32 MB, -d OUT vs sqrestore" 1.1 extract_text_into restore_text
echo "(the libraries' target is the ratio of the 2,000 files, in the same rounds: per member at least as fast;"
echo " peak resident memory target: at most 2048 KiB on every case)"
