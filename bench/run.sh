#!/usr/bin/env bash
# Times sqrestore against gzip and prints the table of the performance targets.
#   bench/run.sh [ROUNDS]
# Builds the Release program, makes the corpora (32,000,000 bytes of English
# text from the man pages of this machine, 32,000,000 bytes of its shared
# libraries, and the first 100 bytes of the text), squeezes each with the
# project's squeezer and compresses each with gzip -9. Each case is timed in
# ROUNDS (at least 10, 11 by default) alternating runs of sqrestore and of its
# peer, and the medians are compared. Peak resident memory comes from
# /usr/bin/time. Then the decoder alone runs under Google Benchmark, its
# table decoder beside the previous one and the plain walk (see
# bench/README.md). Nothing here is part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${1:-11}
if [ "$ROUNDS" -lt 10 ]; then
  echo "bench/run.sh: at least 10 rounds" >&2
  exit 2
fi

missing=()
command -v gzip >/dev/null || missing+=(gzip)
[ -x /usr/bin/time ] || missing+=(time)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || missing+=(libbenchmark-dev)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j >/dev/null
ROOT=$PWD
PROGRAM=$ROOT/build/sqrestore
MEASURE=$ROOT/build/bench/sqbench_measure
SQUEEZER=$ROOT/build/tools/sqsqueeze

DATA=$ROOT/build/bench-data
mkdir -p "$DATA"
cd "$DATA"

CORPUS_SIZE=32000000
make_corpus() { # name, then the command that prints the bytes
  local name=$1
  shift
  [ -f "$name.bin" ] && [ "$(stat -c %s "$name.bin")" -eq "$CORPUS_SIZE" ] && return
  { "$@" || true; } | head -c "$CORPUS_SIZE" >"$name.bin"
  if [ "$(stat -c %s "$name.bin")" -ne "$CORPUS_SIZE" ]; then
    echo "bench/run.sh: this machine has too little for the $name corpus" >&2
    exit 1
  fi
}
man_text() {
  find /usr/share/man/man[0-9]* -type f -name '*.gz' -print0 | LC_ALL=C sort -z | xargs -0 zcat 2>/dev/null
  find /usr/share/doc -type f -name '*.gz' -print0 | LC_ALL=C sort -z | xargs -0 zcat 2>/dev/null
}
shared_libraries() {
  find /usr/lib /lib -type f -name '*.so*' -print0 2>/dev/null | LC_ALL=C sort -z | xargs -0 cat 2>/dev/null
}
make_corpus TEXT man_text
make_corpus BINARY shared_libraries
[ -f SMALL.bin ] || head -c 100 TEXT.bin >SMALL.bin

for name in TEXT BINARY SMALL; do
  [ -f "$name.SQ" ] && [ "$name.SQ" -nt "$name.bin" ] || "$SQUEEZER" "$name.bin" "$name.SQ"
  [ -f "$name.gz" ] && [ "$name.gz" -nt "$name.bin" ] || gzip -9 -c "$name.bin" >"$name.gz"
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

printf '%-26s %12s %12s %7s %7s  %-4s %12s %10s\n' case "sqrestore ms" "peer ms" ratio target met "sqrestore KiB" "peer KiB"
row() { # label, target, peer's memory, then the measurer's arguments
  local label=$1 target=$2 peer_kib=$3 times
  shift 3
  times=$("$MEASURE" "$ROUNDS" "$@")
  awk -v label="$label" -v target="$target" -v times="$times" -v kib="$SQ_KIB" -v peer="$peer_kib" 'BEGIN {
    split(times, t, " "); ratio = t[1] / t[2];
    printf "%-26s %12.2f %12.2f %7.3f %7.2f  %-4s %12d %10s\n", label, t[1], t[2], ratio, target,
           ratio <= target ? "yes" : "NO", kib, peer }'
}

for name in TEXT BINARY SMALL; do
  lower=$(echo "$name" | tr A-Z a-z)
  case $name in
    TEXT) label="text, 32 MB" target=0.5 ;;
    BINARY) label="binary, 32 MB" target=0.7 ;;
    SMALL) label="100 bytes" target=1.0 ;;
  esac
  SQ_KIB=$(peak_kib /dev/null "$PROGRAM" "$name.SQ" "$name.OUT")
  GZ_KIB=$(peak_kib "$lower.out" gzip -dc "$name.gz")
  row "$label vs gzip -dc" "$target" "$GZ_KIB" \
    /dev/null "$name.OUT" "$PROGRAM" "$name.SQ" "$name.OUT" :: "$lower.out" "$lower.out" gzip -dc "$name.gz"
done
SQ_KIB=$(peak_kib user.out "$PROGRAM" TEXT.SQ USER)
DISK_KIB=$(peak_kib /dev/null "$PROGRAM" TEXT.SQ TEXT.OUT)
row "text to USER vs disk file" 1.1 "$DISK_KIB" \
  user.out user.out "$PROGRAM" TEXT.SQ USER :: /dev/null TEXT.OUT "$PROGRAM" TEXT.SQ TEXT.OUT
echo "(peak resident memory target: at most 1536 KiB on every input)"

echo
echo "The decoder and run expander alone, restoring whole files in memory, in $ROUNDS runs of each in random order:"
"$ROOT/build/bench/sqbench_decoder" TEXT.bin BINARY.bin --benchmark_repetitions="$ROUNDS" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null |
  sed -n '/fastest/,$p'
