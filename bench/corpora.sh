# The corpora of sqrestore's benchmarks, sourced by bench/run.sh and
# bench/threads_run.sh in build/bench-data/, with $SQUEEZER set:
# 32,000,000 bytes of English text from the man pages and documents of this
# machine (TEXT.bin) and 32,000,000 bytes of its shared libraries
# (BINARY.bin), each squeezed by the project's squeezer (.SQ) and compressed
# with zstd -19 (.zst) and lz4 -9 (.lz4), the peers for scale. Each is made
# once and kept.
CORPUS_SIZE=32000000
make_corpus() { # name, then the command that prints the bytes
  local name=$1
  shift
  [ -f "$name.bin" ] && [ "$(stat -c %s "$name.bin")" -eq "$CORPUS_SIZE" ] && return
  { "$@" || true; } | head -c "$CORPUS_SIZE" >"$name.bin"
  if [ "$(stat -c %s "$name.bin")" -ne "$CORPUS_SIZE" ]; then
    echo "bench: this machine has too little for the $name corpus" >&2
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
made_from() { [ -s "$1" ] && ! [ "$1" -ot "$2" ]; } # the compressors keep the time of their input
for name in TEXT BINARY; do
  made_from "$name.SQ" "$name.bin" || "$SQUEEZER" "$name.bin" "$name.SQ"
  made_from "$name.zst" "$name.bin" || zstd -q -19 -T4 -f "$name.bin" -o "$name.zst"
  made_from "$name.lz4" "$name.bin" || lz4 -q -9 -f "$name.bin" "$name.lz4"
done
