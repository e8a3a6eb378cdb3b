// The page's worker: restores files with libsqdecode, compiled to
// WebAssembly (createSqModule, the module's script, stands before this code
// in the worker script), and cleans texts. One job at a time, its input
// sent by the page in pieces, so that the page reads the next pieces while
// the worker decodes (a worker reading a file itself waits for each piece):
//
//   page -> worker  {id, job: 'restore', name, size}   a file's name and length
//                   {id, job: 'clean', size}           a restored text to clean up
//                   {id, piece}   the next bytes of the input (an ArrayBuffer), in order
//                   {id, abort}   the input could not be read, and why
//   worker -> page  {ready: true} once the module runs, {failed: TEXT} if it cannot
//                   {id, taken}   bytes of the input used so far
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

const PIECE_BYTES = 1 << 20;           // the most input the page sends at a time
const ROOM_BYTES = PIECE_BYTES + 1;    // restored bytes given at a time; a cleaned piece fits
const TEXT_LOOK_BYTES = 4096;          // the first restored bytes that say whether it is text
const DIGEST_MOST_BYTES = 1 << 30;     // longer files get no SHA-256 (it needs them whole)

// The memory of one job inside the module: the input piece, the room, the
// name, and a few words for what the functions give back.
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

  // A string of the module's memory up to its 0.
  text(at) {
    const bytes = this.sq.HEAPU8;
    let end = at;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(at, end));
  }

  // `bytes` into the input; their length.
  putInput(bytes) {
    this.bytes(this.input, bytes.length).set(bytes);
    return bytes.length;
  }

  // `string` as UTF-8 and a 0 in the room for names; the room's address.
  putName(string) {
    const encoded = new TextEncoder().encode(string).subarray(0, SQ_SAFE_NAME_MAX);
    this.bytes(this.name, encoded.length + 1).set([...encoded, 0]);
    return this.name;
  }
}

// The input of a job, in the pieces that the page sends.
class Input {
  constructor(size, onTaken) {
    this.size = size;
    this.onTaken = onTaken;
    this.arrived = [];      // pieces received and not yet taken
    this.wake = null;
    this.start = 0;         // offset of the current piece in the input
    this.piece = new Uint8Array(0);
  }

  receive(buffer) {
    this.arrived.push(new Uint8Array(buffer));
    if (this.wake) this.wake();
  }

  // The page could not read the input: the job fails with its reason.
  abort(message) {
    this.failure = new Error(`the file could not be read: ${message}`);
    if (this.wake) this.wake();
  }

  async arrival(index) {
    while (this.arrived.length <= index) {
      if (this.failure) throw this.failure;
      await new Promise(resolve => { this.wake = resolve; });
    }
  }

  // Whether a piece follows the current one.
  get done() { return this.start + this.piece.length >= this.size; }

  // The next piece, once it is there.
  async next() {
    this.start += this.piece.length;
    this.onTaken(this.start);
    await this.arrival(0);
    this.piece = this.arrived.shift();
    return this.piece;
  }

  // Up to `count` bytes from `at` of the current piece on, into the next
  // pieces where it ends first.
  async bytesAt(at, count) {
    const bytes = Array.from(this.piece.subarray(at, at + count));
    for (let index = 0, end = this.start + this.piece.length; bytes.length < count && end < this.size; ++index) {
      await this.arrival(index);
      bytes.push(...this.arrived[index].subarray(0, count - bytes.length));
      end += this.arrived[index].length;
    }
    return new Uint8Array(bytes);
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

// Decodes the whole input through the decoder; the status it ended with and
// where in the current piece the bytes after the end code begin.
async function decodeFile(sq, decoder, memory, input, gathered) {
  let status = SQ_NEED_INPUT;
  let length = 0, at = 0;
  while (status === SQ_NEED_INPUT || status === SQ_NEED_ROOM) {
    if (at === length && !input.done) {
      length = memory.putInput(await input.next());
      at = 0;
    } else if (at === length && status === SQ_NEED_INPUT) {
      status = sq._sq_finish(decoder);
      continue;
    }
    // At the input's end after a full room, the call gives the bytes still owed.
    status = sq._sq_decode(decoder, memory.input + at, length - at, memory.words,
                           memory.room, ROOM_BYTES, memory.words + 4);
    at += memory.word(0);
    gathered.add(memory.bytes(memory.room, memory.word(1)));
  }
  return {status, at};
}

// The date stamp after the end code, or null.
async function readDateStamp(sq, memory, input, at) {
  const length = memory.putInput(await input.bytesAt(at, SQ_DATE_STAMP_SIZE));
  const stamp = memory.words + 8;
  if (!sq._sq_read_date_stamp(memory.input, length, stamp)) return null;
  const [year, month, day, hour, minute, second] = new Int32Array(sq.HEAPU8.buffer, stamp, 6);
  return {year, month, day, hour, minute, second};
}

// The first restored bytes look like text: the clean-up may apply.
// TEXT RULE: page_looks_like_text stands in for the library's sq_looks_like_text.
function looksLikeText(sq, memory, first) {
  const length = memory.putInput(first.subarray(0, TEXT_LOOK_BYTES));
  return sq._page_looks_like_text(memory.input, length) === 1;
}

// Restores a file: an entry for the page's row.
async function restoreFile(sq, {name}, input) {
  const memory = new ModuleMemory(sq);
  const decoder = sq._sq_decoder_new();
  try {
    if (!decoder) throw new Error('the decoder has no memory');
    const gathered = new Gathered();
    const started = performance.now();
    const {status, at} = await decodeFile(sq, decoder, memory, input, gathered);
    const millis = performance.now() - started;
    const squeezed = status !== SQ_NOT_SQUEEZED;
    const nameLength = sq._sq_safe_name(decoder, memory.putName(name), SQ_NAMES_WINDOWS, 0,
                                        memory.name, SQ_SAFE_NAME_MAX + 1);
    return {
      kind: squeezed ? 'squeezed' : 'not-squeezed',
      status,
      statusText: memory.text(sq._sq_status_text(status)),
      complete: status === SQ_END,
      storedName: squeezed && nameLength ? memory.text(memory.name) : null,
      size: gathered.size,
      checksumOk: status === SQ_END ? sq._sq_checksum_ok(decoder) === 1 : null,
      date: status === SQ_END ? await readDateStamp(sq, memory, input, at) : null,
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
async function cleanText(sq, message, input) {
  const memory = new ModuleMemory(sq);
  try {
    const gathered = new Gathered();
    const state = memory.words;
    memory.bytes(state, 4).fill(0);
    while (!input.done) {
      const length = memory.putInput(await input.next());
      const given = sq._page_clean_text(state, memory.input, length, input.done ? 1 : 0, memory.room);
      gathered.add(memory.bytes(memory.room, given));
    }
    return {blob: gathered.blob(), size: gathered.size};
  } finally {
    memory.free();
  }
}

// Takes the page's messages: starts each job with its input, and hands the
// pieces that follow to the input of their job.
class JobRunner {
  constructor(sqModule) {
    this.sqModule = sqModule;
    this.inputs = new Map();
    this.jobs = {restore: restoreFile, clean: cleanText};
  }

  async receive(data) {
    const running = this.inputs.get(data.id);
    if ('piece' in data || 'abort' in data) {
      if (running && data.piece) running.receive(data.piece);
      if (running && data.abort) running.abort(data.abort);
      return;
    }
    const input = new Input(data.size, taken => self.postMessage({id: data.id, taken}));
    this.inputs.set(data.id, input);
    try {
      const result = await this.jobs[data.job](await this.sqModule, data, input);
      self.postMessage({id: data.id, result});
    } catch (error) {
      self.postMessage({id: data.id, error: String(error && error.message || error)});
    } finally {
      this.inputs.delete(data.id);
    }
  }
}

// Emscripten 3.1 gives the module with its promise `ready`; later versions
// give the promise itself.
const sqModule = Promise.resolve(createSqModule()).then(made => made.ready || made);
const runner = new JobRunner(sqModule);
self.onmessage = ({data}) => runner.receive(data);
sqModule.then(() => self.postMessage({ready: true}),
              error => self.postMessage({failed: String(error && error.message || error)}));
