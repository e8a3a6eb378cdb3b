// The text clean-up of the library (sq_text_start, sq_clean_text,
// sq_text_finish: the text ends at its first 0x1A, CR LF becomes LF) over a
// restored file that the page sends again, piece by piece.

// Cleans a restored text: {blob, size}.
async function cleanText(face, message, input) {
  const sq = face.sq;
  const cleaner = face.alloc(face.size('cleaner'));
  const source = new InputSource(face, input);
  const room = face.alloc(PIECE_BYTES + 1);   // a piece and the CR held from the one before
  try {
    const pieces = [];
    sq._sq_text_start(cleaner);
    for (let piece; (piece = await source.next());) {
      pieces.push(face.bytes(room, sq._sq_clean_text(cleaner, piece.at, piece.length, room)).slice());
    }
    pieces.push(face.bytes(room, sq._sq_text_finish(cleaner, room)).slice());
    const blob = new Blob(pieces, {type: 'application/octet-stream'});
    return {blob, size: blob.size};
  } finally {
    face.free(room);
    source.free();
    face.free(cleaner);
  }
}
