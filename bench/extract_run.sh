#!/usr/bin/env bash
# Times sqextract on one thread (-T 1) against its peers and prints the
# table of its targets; bench/threads_run.sh times its threads.
#   bench/extract_run.sh [ROUNDS]
# Builds the Release programs and makes the texts of bench/extract_data.sh
# in build/bench-data/extract/. Each case is timed in ROUNDS (at least 10,
# 11 by default) alternating runs of sqextract and of its peer, every output
# made anew, and the medians are compared; the libraries and the 2,000 files
# are timed in the same rounds, the four runs of a round one after another,
# since the libraries' target is the ratio of the files. Peak resident
# memory is the most of three runs under /usr/bin/time. Nothing here is part
# of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${1:-11}
source bench/start.sh
bench_start bench/extract_run.sh "$ROUNDS" gzip time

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

source "$ROOT/bench/extract_data.sh"

# Each restores exactly.
rm -rf out && mkdir out
"$SQEXTRACT" -d out squeezed-F/*
diff -r out originals-F >/dev/null || { echo "bench/extract_run.sh: sqextract restored other bytes" >&2; exit 1; }
rm -rf out && mkdir out
"$SQEXTRACT" -d out libraries/*
diff -r out originals-M >/dev/null || { echo "bench/extract_run.sh: the libraries restored other bytes" >&2; exit 1; }
"$SQEXTRACT" -c TEXT.TQT | cmp -s - TEXT || { echo "bench/extract_run.sh: TEXT.TQT restores otherwise" >&2; exit 1; }

source "$ROOT/bench/alternate.sh"
extract_files_prepare() { rm -rf out && mkdir out; }
extract_files() { "${UNDER[@]}" "$SQEXTRACT" -T 1 -d out squeezed-F/*; }
gzip_files_prepare() { rm -f gzipped-F/*.TXT; }
gzip_files() { "${UNDER[@]}" gzip -dk gzipped-F/*.gz; }
extract_libraries_prepare() { rm -rf out && mkdir out; }
extract_libraries() { "${UNDER[@]}" "$SQEXTRACT" -T 1 -d out libraries/*; }
gzip_members_prepare() { rm -f gzipped-M/*.TXT; }
gzip_members() { "${UNDER[@]}" gzip -dk gzipped-M/*.gz; }
extract_text_prepare() { rm -f text.out; }
extract_text() { "${UNDER[@]}" "$SQEXTRACT" -T 1 -c TEXT.TQT >text.out; }
restore_text_prepare() { rm -f TEXT.OUT; }
restore_text() { "${UNDER[@]}" "$SQRESTORE" TEXT.SQ TEXT.OUT >/dev/null; }
extract_text_into_prepare() { rm -rf out && mkdir out; }
extract_text_into() { "${UNDER[@]}" "$SQEXTRACT" -T 1 -d out TEXT.TQT; }

printf '%-36s %12s %12s %7s %7s  %-4s %14s %9s\n' case "sqextract ms" "peer ms" ratio target met "sqextract KiB" "peer KiB"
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
