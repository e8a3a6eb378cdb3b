# The texts of sqextract's benchmarks, sourced by bench/extract_run.sh and
# bench/threads_run.sh in build/bench-data/extract/, with $SQUEEZER and
# $LIBRARIAN set: TEXT, 32,000,000 bytes of English text from the man pages
# and documents of this machine, squeezed (TEXT.TQT, and TEXT.SQ for
# sqrestore); 2,000 text files of 1 to 60 KB cut from it, each squeezed by
# the project's squeezer (squeezed-F/), as they are (originals-F/) and
# compressed with gzip -9 (gzipped-F/); and 4,000 more files cut the same
# way, squeezed and packed 20 at a time into 200 libraries by the project's
# library builder (libraries/), and compressed with gzip -9 as loose files
# (gzipped-M/). Each is made once and kept.
TEXT_SIZE=32000000
if [ ! -f TEXT ] || [ "$(stat -c %s TEXT)" -ne "$TEXT_SIZE" ]; then
  { find /usr/share/man/man[0-9]* /usr/share/doc -type f -name '*.gz' -print0 | LC_ALL=C sort -z |
      xargs -0 zcat 2>/dev/null || true; } | head -c "$TEXT_SIZE" >TEXT
  [ "$(stat -c %s TEXT)" -eq "$TEXT_SIZE" ] || { echo "bench: too little text here" >&2; exit 1; }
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
