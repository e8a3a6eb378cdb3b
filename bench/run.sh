#!/usr/bin/env bash
# Times sqrestore against gzip and prints the table of the performance targets.
#   bench/run.sh [ROUNDS]
# Builds the Release program, makes the corpora (32,000,000 bytes of English
# text from the man pages of this machine, 32,000,000 bytes of its shared
# libraries, and the first 100 bytes of the text), squeezes each with the
# project's squeezer, compresses each with gzip -9 (and the two large ones
# with zstd -19 and lz4 -9, the peers for scale), and checks that each
# restores exactly. Each case is timed in ROUNDS (at least 10, 11 by default)
# alternating runs of sqrestore and of its peer, and the medians are
# compared. Every run writes its output over the one that its last run left,
# so emptying it is part of each timed run, as a shell's redirection does.
# Peak resident memory is the most of three runs under /usr/bin/time. Then
# the decoder alone runs under Google Benchmark (see bench/README.md).
# Nothing here is part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${1:-11}
source bench/start.sh
bench_start bench/run.sh "$ROUNDS" gzip zstd lz4 time libbenchmark-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j >/dev/null
ROOT=$PWD
PROGRAM=$ROOT/build/sqrestore
MEASURE=$ROOT/build/bench/sqbench_measure
SQUEEZER=$ROOT/build/tools/sqsqueeze

DATA=$ROOT/build/bench-data
mkdir -p "$DATA"
cd "$DATA"

source "$ROOT/bench/corpora.sh"
[ -f SMALL.bin ] || head -c 100 TEXT.bin >SMALL.bin
made_from SMALL.SQ SMALL.bin || "$SQUEEZER" SMALL.bin SMALL.SQ

for name in TEXT BINARY SMALL; do
  made_from "$name.gz" "$name.bin" || gzip -9 -c "$name.bin" >"$name.gz"
  "$PROGRAM" "$name.SQ" "$name.OUT" >/dev/null
  if ! cmp -s "$name.OUT" <(cat "$name.bin"; printf '\032'); then
    echo "bench/run.sh: $name.SQ does not restore to $name.bin" >&2
    exit 1
  fi
done

peak_kib() { # the most resident memory of three runs, standard output to $1
  local into=$1 most=0 kib
  shift
  for _ in 1 2 3; do
    kib=$( { /usr/bin/time -f %M "$@" >"$into"; } 2>&1 | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}

# One row: label, target (- for none), the memory of each, then the
# measurer's arguments: standard output and command of sqrestore, "::", the
# same of its peer.
row() {
  local label=$1 target=$2 kib=$3 peer_kib=$4 times
  shift 4
  times=$("$MEASURE" "$ROUNDS" "$@")
  awk -v label="$label" -v target="$target" -v times="$times" -v kib="$kib" -v peer="$peer_kib" 'BEGIN {
    split(times, t, " "); ratio = t[1] / t[2];
    met = target == "-" ? "" : ratio <= target ? "yes" : "NO";
    printf "%-30s %10.2f %10.2f %7.3f %7s  %-4s %10d %10d\n", label, t[1], t[2], ratio, target, met, kib, peer }'
}
printf '%-30s %10s %10s %7s %7s  %-4s %10s %10s\n' case "ours ms" "peer ms" ratio target met "ours KiB" "peer KiB"

declare -A KIB
for name in TEXT BINARY SMALL; do KIB[$name]=$(peak_kib /dev/null "$PROGRAM" "$name.SQ" "$name.OUT"); done
KIB[USER]=$(peak_kib user.out "$PROGRAM" TEXT.SQ USER)

for name in TEXT BINARY SMALL; do
  lower=$(echo "$name" | tr A-Z a-z)
  case $name in
    TEXT) label="text, 32 MB" target=0.35 ;;
    BINARY) label="binary, 32 MB" target=0.40 ;;
    SMALL) label="100 bytes" target=0.8 ;;
  esac
  row "$label vs gzip -dc" "$target" "${KIB[$name]}" "$(peak_kib "$lower.out" gzip -dc "$name.gz")" \
    /dev/null "$PROGRAM" "$name.SQ" "$name.OUT" :: "$lower.out" gzip -dc "$name.gz"
done
row "text to USER vs into a file" 1.1 "${KIB[USER]}" "${KIB[TEXT]}" \
  user.out "$PROGRAM" TEXT.SQ USER :: /dev/null "$PROGRAM" TEXT.SQ TEXT.OUT
most=0
for kib in "${KIB[@]}"; do [ "$kib" -gt "$most" ] && most=$kib; done
printf '%-30s %10s %10s %7s %7s  %-4s %10d\n' "peak resident memory, KiB" "" "" "" 1536 \
  "$( [ "$most" -le 1536 ] && echo yes || echo NO)" "$most"
echo "(100 bytes: ${KIB[SMALL]} KiB; text: ${KIB[TEXT]} KiB; binary: ${KIB[BINARY]} KiB; text to USER: ${KIB[USER]} KiB)"

echo
echo "For scale, the same contents by other programs into a file (no targets):"
for name in TEXT BINARY; do
  lower=$(echo "$name" | tr A-Z a-z)
  row "$lower vs zstd -dc" - "${KIB[$name]}" "$(peak_kib "$lower.out" zstd -dc "$name.zst")" \
    /dev/null "$PROGRAM" "$name.SQ" "$name.OUT" :: "$lower.out" zstd -dc "$name.zst"
  row "$lower vs lz4 -dc" - "${KIB[$name]}" "$(peak_kib "$lower.out" lz4 -dc "$name.lz4")" \
    /dev/null "$PROGRAM" "$name.SQ" "$name.OUT" :: "$lower.out" lz4 -dc "$name.lz4"
  row "$lower vs cp of the original" - "${KIB[$name]}" "$(peak_kib /dev/null cp "$name.bin" "$lower.copy")" \
    /dev/null "$PROGRAM" "$name.SQ" "$name.OUT" :: /dev/null cp "$name.bin" "$lower.copy"
done

echo
echo "The decoder and run expander alone, restoring whole files in memory, in $ROUNDS runs of each in random order"
echo "(targets: at least 800 MB/s on the text and 600 MB/s on the binary with the program's 4 walks):"
"$ROOT/build/bench/sqbench_decoder" TEXT.bin BINARY.bin --benchmark_repetitions="$ROUNDS" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null |
  sed -n '/fastest/,$p'
