// Restoring squeezed bytes, from the page's pieces or from the module's
// memory (a library's member), straight into the blocks of Restored.

// Decodes the whole source through the decoder; the status it ended with
// and where in the source's current piece the bytes after the end code begin.
async function decodeAll(face, decoder, source, restored) {
  const sq = face.sq, used = face.words, given = face.words + 4;
  let status = SQ_NEED_INPUT;
  let piece = {at: 0, length: 0}, at = 0;
  while (status === SQ_NEED_INPUT || status === SQ_NEED_ROOM) {
    if (at === piece.length && status === SQ_NEED_INPUT) {
      const next = await source.next();
      if (!next) {
        status = sq._sq_finish(decoder);
        continue;
      }
      piece = next;
      at = 0;
    }
    // Once the input is used up, a call with none gives the bytes still owed.
    const room = restored.room();
    status = sq._sq_decode(decoder, piece.at + at, piece.length - at, used, room.at, room.length, given);
    at += face.word(used);
    restored.given(face.word(given));
  }
  return {status, at};
}

// The date stamp after the end code, or null.
async function readDateStamp(face, source, at) {
  const {at: bytes, length} = await source.after(at, SQ_DATE_STAMP_SIZE);
  if (!face.sq._sq_read_date_stamp(bytes, length, face.record)) return null;
  return face.stamp(face.record);
}

// Restores the squeezed bytes of `source` with `decoder` (ready for a first
// byte); what a row shows of them, the restored bytes still in `restored`.
// The stored name is made safe, falling back on `fallbackName`.
async function restoreSqueezed(face, decoder, source, restored, fallbackName) {
  const sq = face.sq;
  const {status, at} = await decodeAll(face, decoder, source, restored);
  const squeezed = status !== SQ_NOT_SQUEEZED;
  const nameLength = sq._sq_safe_name(decoder, face.putName(fallbackName), SQ_NAMES_WINDOWS, 0, face.name,
                                      SQ_SAFE_NAME_MAX + 1);
  return {
    squeezed,
    status,
    statusText: face.text(sq._sq_status_text(status)),
    complete: status === SQ_END,
    storedName: squeezed && nameLength ? face.text(face.name) : null,
    size: restored.size,
    checksumOk: status === SQ_END ? sq._sq_checksum_ok(decoder) === 1 : null,
    date: status === SQ_END ? await readDateStamp(face, source, at) : null,
  };
}

// A decoder for the length of `use(decoder)`.
async function withDecoder(face, use) {
  const decoder = face.sq._sq_decoder_new();
  if (!decoder) throw new Error(NO_MEMORY);
  try {
    return await use(decoder);
  } finally {
    face.sq._sq_decoder_free(decoder);
  }
}
