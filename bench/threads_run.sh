#!/usr/bin/env bash
# Times sqextract's threads against its peers and prints the table of their
# targets, on 1, 2 and 4 processors and on all of this machine's (taskset).
#   bench/threads_run.sh [ROUNDS]
# Builds the Release programs and makes the corpora of bench/corpora.sh (a
# text and a binary of 32 MB, squeezed, and compressed with zstd -19 and
# lz4 -9) and the texts of bench/extract_data.sh (2,000 squeezed files of 1
# to 60 KB, as they are and gzipped), and a squeezed file of 200 MB for the
# memory. sqextract runs with its default number of threads, the processors
# it may run on (at most 8). Each case is timed in ROUNDS (at least 10, 11 by
# default) alternating runs of sqextract and of its peers, every output made
# anew, every program under the same taskset, and the medians are compared.
# Peak resident memory is the most of three runs under /usr/bin/time. The
# targets hold from 4 processors on; with fewer the figures are reported.
# bench/extract_run.sh gives the figures of -T 1. Nothing here is part of
# the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${1:-11}
source bench/start.sh
bench_start bench/threads_run.sh "$ROUNDS" gzip zstd lz4 time

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j --target sqextract sqsqueeze sqlbr >/dev/null
ROOT=$PWD
SQEXTRACT=$ROOT/build/sqextract
SQUEEZER=$ROOT/build/tools/sqsqueeze
LIBRARIAN=$ROOT/build/tools/sqlbr
DATA=$ROOT/build/bench-data
mkdir -p "$DATA/extract"
cd "$DATA"
source "$ROOT/bench/corpora.sh"
(cd extract && source "$ROOT/bench/extract_data.sh")
BIG_SIZE=200000000
if [ ! -f BIG.SQ ]; then
  { for _ in 1 2 3 4; do cat TEXT.bin BINARY.bin; done || true; } | head -c "$BIG_SIZE" >BIG.bin
  "$SQUEEZER" BIG.bin BIG.SQ
  rm BIG.bin
fi

# Each restores exactly.
rm -rf out && mkdir out
"$SQEXTRACT" -d out extract/squeezed-F/*
diff -r out extract/originals-F >/dev/null || { echo "bench/threads_run.sh: sqextract restored other bytes" >&2; exit 1; }
for name in TEXT BINARY; do
  "$SQEXTRACT" -c "$name.SQ" | cmp -s - "$name.bin" ||
    { echo "bench/threads_run.sh: $name.SQ restores otherwise" >&2; exit 1; }
done

source "$ROOT/bench/alternate.sh"
CPUS=0
on() { "${UNDER[@]}" taskset -c "$CPUS" "$@"; }
files_prepare() { rm -rf out && mkdir out; }
files() { on "$SQEXTRACT" -d out extract/squeezed-F/*; }
copy_files_prepare() { rm -rf out; }
copy_files() { on cp -r extract/originals-F out; }
gzip_files_prepare() { rm -f extract/gzipped-F/*.TXT; }
gzip_files() { on gzip -dk extract/gzipped-F/*.gz; }
for name in text binary; do
  upper=$(echo "$name" | tr a-z A-Z)
  eval "${name}_prepare() { rm -f $name.out; }
    $name() { on \"\$SQEXTRACT\" -c $upper.SQ >$name.out; }
    zstd_${name}_prepare() { rm -f $name.out; }
    zstd_$name() { on zstd -qdc $upper.zst >$name.out; }
    lz4_${name}_prepare() { rm -f $name.out; }
    lz4_$name() { on lz4 -qdc $upper.lz4 >$name.out; }"
done
big_prepare() { rm -f big.out; }
big() { on "$SQEXTRACT" -c BIG.SQ >big.out; }
big_into_prepare() { rm -rf out && mkdir out; }
big_into() { on "$SQEXTRACT" -d out BIG.SQ; }
files_one_prepare() { files_prepare; }
files_one() { on "$SQEXTRACT" -T 1 -d out extract/squeezed-F/*; }

all=$(($(nproc) - 1))
for CPUS in 0 0-1 0-3 "0-$all"; do
  processors=$(taskset -c "$CPUS" nproc)
  [ "$CPUS" = "0-$all" ] && [ "$processors" -le 4 ] && continue
  echo
  echo "On $processors processors (taskset -c $CPUS), targets from 4 on:"
  printf '%-36s %12s %12s %7s %7s  %-4s %14s %9s\n' case "sqextract ms" "peer ms" ratio target met "sqextract KiB" "peer KiB"
  target() { [ "$processors" -ge 4 ] && echo "$1" || echo 0; }
  declare -A median=()
  # Each peer in rounds of its own: the write-back of gzip's 63 MB would
  # weigh on the run after it.
  row "2,000 files, -d OUT vs cp -r" "$(target 1.2)" files copy_files
  row "2,000 files, -d OUT vs gzip -dk" 0 files gzip_files
  for name in text binary; do
    while read -r case value; do median[$case]=$value; done < <(medians "$name" "zstd_$name" "lz4_$name")
    peer=zstd_$name
    [ "${median[lz4_$name]}" -lt "${median[$peer]}" ] && peer=lz4_$name
    print_row "$name 32 MB, -c >file vs ${peer%%_*} -dc" "$(target 0.9)" "${median[$name]}" "${median[$peer]}" "$name" "$peer"
  done
done
echo "(a target of 0 is none: the figure is reported)"

echo
echo "Peak resident memory on all $(nproc) processors, KiB (targets: 8192 with threads, 2048 with -T 1):"
CPUS=0-$all
printf '  2,000 files: %d; with -T 1: %d\n' "$(peak_kib files)" "$(peak_kib files_one)"
printf '  200 MB file, -c >file: %d; -d OUT: %d\n' "$(peak_kib big)" "$(peak_kib big_into)"
