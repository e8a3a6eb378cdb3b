// The input of a job, in the pieces that the page sends, and the two ways
// the worker takes it: piece by piece into the module's memory for the
// decoder (InputSource), or whole there for a library.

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

  // Whether every piece has been taken.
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

  // The first `count` bytes of the input (or fewer), before any is taken.
  async first(count) { return this.bytesAt(0, count); }

  // Every piece, into the module's memory from `at` on.
  async readInto(face, at) {
    while (!this.done) {
      const piece = await this.next();
      face.heap.set(piece, at + this.start);
    }
  }
}

// The input as the decoder takes it: each piece copied into the module's
// memory, where `next` gives its place.
class InputSource {
  constructor(face, input) {
    this.face = face;
    this.input = input;
    this.buffer = face.alloc(PIECE_BYTES);
  }

  // {at, length} of the next piece in the memory, or null after the last.
  async next() {
    if (this.input.done) return null;
    const piece = await this.input.next();
    this.face.heap.set(piece, this.buffer);
    return {at: this.buffer, length: piece.length};
  }

  // Up to `count` bytes from `used` of the current piece on, in the memory.
  async after(used, count) {
    const bytes = await this.input.bytesAt(used, count);
    this.face.heap.set(bytes, this.buffer);
    return {at: this.buffer, length: bytes.length};
  }

  free() { this.face.free(this.buffer); }
}

// Bytes already in the module's memory, taken as one piece.
class MemorySource {
  constructor(at, length) {
    this.piece = {at, length};
    this.given = false;
  }

  async next() {
    if (this.given) return null;
    this.given = true;
    return this.piece;
  }

  async after(used, count) {
    return {at: this.piece.at + used, length: Math.min(count, this.piece.length - used)};
  }

  free() {}
}
