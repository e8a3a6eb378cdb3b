// The page's worker: restores files with libsqdecode, compiled to
// WebAssembly (createSqModule, the module's script, stands before this code
// in the worker script), and cleans texts. One job at a time:
//
//   page -> worker  {id, job: 'restore', file}   a File or Blob, read in pieces
//                   {id, job: 'clean', blob}     a restored text to clean up
//   worker -> page  {ready: true} once the module runs, {failed: TEXT} if it cannot
//                   {id, progress: {done, total}} bytes of the file read so far
//                   {id, result} or {id, error: TEXT}
//
// A restore's result is an entry (see restoreFile); a library's members will
// be entries of the same shape in its `members`, each with its `method`.

const SQ_END = 0;
const SQ_NEED_INPUT = 1;
const SQ_NEED_ROOM = 2;
const SQ_NOT_SQUEEZED = -1;
const SQ_NAMES_WINDOWS = 1;
const SQ_SAFE_NAME_MAX = 4100;
const SQ_DATE_STAMP_SIZE = 8;

const PIECE_BYTES = 1 << 20;           // input read and decoded at a time
const ROOM_BYTES = PIECE_BYTES + 1;    // restored bytes given at a time; a cleaned piece fits
const PROGRESS_FROM_BYTES = 4 << 20;   // files this long report their progress
const TEXT_LOOK_BYTES = 4096;          // the first restored bytes that say whether it is text
const DIGEST_MOST_BYTES = 1 << 30;     // longer files get no SHA-256 (it needs them whole)

// The memory of one job inside the module: the decoder record, the input
// piece, the room, and a few words for what the functions give back.
class ModuleMemory {
  constructor(sq) {
    this.sq = sq;
    this.input = sq._malloc(PIECE_BYTES);
    this.room = sq._malloc(ROOM_BYTES);
    this.words = sq._malloc(64);
    this.name = sq._malloc(SQ_SAFE_NAME_MAX + 1);
    if (!this.input || !this.room || !this.words || !this.name) {
      this.free();
      throw new Error('the decoder has no memory');
    }
  }

  free() {
    for (const block of [this.input, this.room, this.words, this.name]) if (block) this.sq._free(block);
  }

  bytes(at, length) { return this.sq.HEAPU8.subarray(at, at + length); }
  word(index) { return new Uint32Array(this.sq.HEAPU8.buffer, this.words, 16)[index]; }
  int(index) { return new Int32Array(this.sq.HEAPU8.buffer, this.words, 16)[index]; }

  // A string of the module's memory up to its 0.
  text(at) {
    const bytes = this.sq.HEAPU8;
    let end = at;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(at, end));
  }

  // `string` as UTF-8 and a 0 in the room for names; the room's address.
  putName(string) {
    const encoded = new TextEncoder().encode(string).subarray(0, SQ_SAFE_NAME_MAX);
    this.bytes(this.name, encoded.length + 1).set([...encoded, 0]);
    return this.name;
  }
}

// Reads a File or Blob in pieces into the module's input.
class PieceReader {
  constructor(blob, memory) {
    this.blob = blob;
    this.memory = memory;
    this.reader = new FileReaderSync();
    this.next = 0;   // offset of the next piece in the blob
  }

  get done() { return this.next >= this.blob.size; }

  // The next piece into the input; its length.
  read() {
    const piece = new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(this.next, this.next + PIECE_BYTES)));
    this.memory.bytes(this.memory.input, piece.length).set(piece);
    this.next += piece.length;
    return piece.length;
  }

  // The bytes at `offset`, `length` of them at most.
  readAt(offset, length) {
    return new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(offset, offset + length)));
  }
}

// The restored bytes, gathered piece by piece.
class Gathered {
  constructor() { this.pieces = []; this.size = 0; }
  add(bytes) { if (bytes.length) { this.pieces.push(bytes.slice()); this.size += bytes.length; } }
  blob() { return new Blob(this.pieces, {type: 'application/octet-stream'}); }

  async sha256() {
    if (this.size > DIGEST_MOST_BYTES) return null;
    const whole = new Uint8Array(this.size);
    let at = 0;
    for (const piece of this.pieces) { whole.set(piece, at); at += piece.length; }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', whole));
    return Array.from(digest, byte => byte.toString(16).padStart(2, '0')).join('');
  }
}

// Decodes the whole file through the decoder; the status it ended with and
// the offset in the file of the first byte after the end code.
function decodeFile(sq, decoder, memory, reader, gathered, onPiece) {
  let status = SQ_NEED_INPUT;
  let length = 0, at = 0, start = 0;
  while (status === SQ_NEED_INPUT || status === SQ_NEED_ROOM) {
    if (at === length) {
      if (reader.done && status === SQ_NEED_INPUT) {
        status = sq._sq_finish(decoder);
        continue;
      }
      // The file's end after a full room: the call below, given no input,
      // gives the bytes still owed.
      start = reader.next;
      length = reader.done ? 0 : reader.read();
      at = 0;
      onPiece(reader.next);
    }
    status = sq._sq_decode(decoder, memory.input + at, length - at, memory.words,
                           memory.room, ROOM_BYTES, memory.words + 4);
    at += memory.word(0);
    gathered.add(memory.bytes(memory.room, memory.word(1)));
  }
  return {status, end: start + at};
}

// The date stamp after the end code, or null.
function readDateStamp(sq, memory, reader, end) {
  const bytes = reader.readAt(end, SQ_DATE_STAMP_SIZE);
  memory.bytes(memory.input, bytes.length).set(bytes);
  const stamp = memory.words + 8;
  if (!sq._sq_read_date_stamp(memory.input, bytes.length, stamp)) return null;
  const [year, month, day, hour, minute, second] = new Int32Array(sq.HEAPU8.buffer, stamp, 6);
  return {year, month, day, hour, minute, second};
}

// The first restored bytes look like text: the clean-up may apply.
// TEXT RULE: page_looks_like_text stands in for the library's sq_looks_like_text.
function looksLikeText(sq, memory, first) {
  const length = Math.min(first.length, TEXT_LOOK_BYTES);
  memory.bytes(memory.room, length).set(first.subarray(0, length));
  return sq._page_looks_like_text(memory.room, length) === 1;
}

// Restores a file: an entry for the page's row.
async function restoreFile(sq, {file}, progress) {
  const memory = new ModuleMemory(sq);
  const decoder = sq._sq_decoder_new();
  try {
    if (!decoder) throw new Error('the decoder has no memory');
    const reader = new PieceReader(file, memory);
    const gathered = new Gathered();
    const reports = file.size >= PROGRESS_FROM_BYTES;
    const started = performance.now();
    const {status, end} = decodeFile(sq, decoder, memory, reader, gathered,
                                     done => reports && progress({done, total: file.size}));
    const millis = performance.now() - started;
    const squeezed = status !== SQ_NOT_SQUEEZED;
    const nameLength = sq._sq_safe_name(decoder, memory.putName(file.name), SQ_NAMES_WINDOWS, 0,
                                        memory.name, SQ_SAFE_NAME_MAX + 1);
    return {
      kind: squeezed ? 'squeezed' : 'not-squeezed',
      status,
      statusText: memory.text(sq._sq_status_text(status)),
      complete: status === SQ_END,
      storedName: squeezed && nameLength ? memory.text(memory.name) : null,
      size: gathered.size,
      checksumOk: status === SQ_END ? sq._sq_checksum_ok(decoder) === 1 : null,
      date: status === SQ_END ? readDateStamp(sq, memory, reader, end) : null,
      text: gathered.size > 0 && looksLikeText(sq, memory, gathered.pieces[0]),
      millis,
      sha256: squeezed ? await gathered.sha256() : null,
      blob: gathered.blob(),
      members: [],
    };
  } finally {
    sq._sq_decoder_free(decoder);
    memory.free();
  }
}

// Cleans a restored text: {blob, size}.
// TEXT RULE: page_clean_text stands in for the library's sq_clean_text.
function cleanText(sq, {blob}) {
  const memory = new ModuleMemory(sq);
  try {
    const reader = new PieceReader(blob, memory);
    const gathered = new Gathered();
    const state = memory.words;
    memory.bytes(state, 4).fill(0);
    do {
      const length = reader.read();
      const given = sq._page_clean_text(state, memory.input, length, reader.done ? 1 : 0, memory.room);
      gathered.add(memory.bytes(memory.room, given));
    } while (!reader.done);
    return {blob: gathered.blob(), size: gathered.size};
  } finally {
    memory.free();
  }
}

const JOBS = {restore: restoreFile, clean: cleanText};
// Emscripten 3.1 gives the module with its promise `ready`; later versions
// give the promise itself.
const sqModule = Promise.resolve(createSqModule()).then(made => made.ready || made);

self.onmessage = async ({data}) => {
  const sq = await sqModule;
  try {
    const result = await JOBS[data.job](sq, data, progress => self.postMessage({id: data.id, progress}));
    self.postMessage({id: data.id, result});
  } catch (error) {
    self.postMessage({id: data.id, error: String(error && error.message || error)});
  }
};
sqModule.then(() => self.postMessage({ready: true}),
              error => self.postMessage({failed: String(error && error.message || error)}));
