// The worker's hold on the WebAssembly module (createSqModule, the module's
// script, stands before the worker's code in the worker script): the
// library's face as the worker calls it, the module's memory, its records
// read by name (web/wasm/page_fields.h), and the restored bytes kept in that
// memory, where the decoder writes them.

const SQ_END = 0;
const SQ_NEED_INPUT = 1;
const SQ_NEED_ROOM = 2;
const SQ_NOT_SQUEEZED = -1;
const SQ_NAMES_WINDOWS = 1;
const SQ_SAFE_NAME_MAX = 4100;
const SQ_DATE_STAMP_SIZE = 8;

const PIECE_BYTES = 4 << 20;           // the most input the page sends at a time
const BLOCK_BYTES = 4 << 20;           // restored bytes are kept in blocks of this many
const HELD_MOST_BYTES = 64 << 20;      // past this many, full blocks move out of the module into Blobs
const DIGEST_MOST_BYTES = 1 << 30;     // longer files get no SHA-256 (it needs them whole)
const NO_MEMORY = 'the page has no memory left for this file';
const NAME_ROOM = 4104;                // a safe name and its 0, to a multiple of 8 bytes

// The field kinds of page_fields.h; kind 0, a record's size, is read by Face.size.
const FIELD_UNSIGNED_32 = 1, FIELD_SIGNED_32 = 2, FIELD_UNSIGNED_64 = 3, FIELD_BYTES = 4, FIELD_STAMP = 5;

// The module with its memory: allocation, bytes, strings and records.
class Face {
  constructor(sq) {
    this.sq = sq;
    this.fields = this.readFields();
    this.scratch = this.alloc(NAME_ROOM + 256);   // a name, then words and a small record
  }

  get heap() { return this.sq.HEAPU8; }   // a new view whenever the memory grows
  get view() { return new DataView(this.sq.HEAPU8.buffer); }
  get name() { return this.scratch; }
  get words() { return this.scratch + NAME_ROOM; }   // room for eight words
  get record() { return this.words + 32; }                         // room for one small record

  alloc(bytes) {
    const at = this.sq._malloc(Math.max(bytes, 1));
    if (!at) throw new Error(NO_MEMORY);
    return at;
  }

  free(at) { if (at) this.sq._free(at); }
  bytes(at, length) { return this.heap.subarray(at, at + length); }
  word(at) { return this.view.getUint32(at, true); }

  // A string of the memory up to its 0.
  text(at) {
    const end = this.heap.indexOf(0, at);
    return new TextDecoder().decode(this.heap.subarray(at, end));
  }

  // `string` as UTF-8 and a 0 in the room for names; the room's place.
  putName(string) {
    const encoded = new TextEncoder().encode(string).subarray(0, SQ_SAFE_NAME_MAX);
    this.heap.set(encoded, this.name);
    this.heap[this.name + encoded.length] = 0;
    return this.name;
  }

  // The table of page_fields: "record.field" -> {kind, offset}.
  readFields() {
    const count = this.sq._malloc(4);
    const table = this.sq._page_fields(count);
    const fields = new Map();
    for (let n = 0, length = this.word(count); n < length; ++n) {
      const at = table + 12 * n;
      fields.set(this.text(this.word(at)), {kind: this.word(at + 4), offset: this.word(at + 8)});
    }
    this.sq._free(count);
    return fields;
  }

  size(record) { return this.fields.get(record).offset; }
  at(record, at, field) { return at + this.fields.get(`${record}.${field}`).offset; }

  // The record `record` at `at` as an object of its fields; bytes fields
  // give their place.
  read(record, at) {
    const view = this.view, result = {};
    for (const [name, {kind, offset}] of this.fields) {
      if (!name.startsWith(`${record}.`)) continue;
      const field = name.slice(record.length + 1), place = at + offset;
      if (kind === FIELD_UNSIGNED_32) result[field] = view.getUint32(place, true);
      else if (kind === FIELD_SIGNED_32) result[field] = view.getInt32(place, true);
      else if (kind === FIELD_UNSIGNED_64) result[field] = Number(view.getBigUint64(place, true));
      else if (kind === FIELD_BYTES) result[field] = place;
      else if (kind === FIELD_STAMP) result[field] = this.stamp(place);
    }
    return result;
  }

  stamp(at) {
    const [year, month, day, hour, minute, second] = new Int32Array(this.heap.buffer, at, 6);
    return {year, month, day, hour, minute, second};
  }
}

// Restored bytes, kept in the module's memory in blocks into which the
// decoder writes them itself, so that no byte is copied while restoring.
// Past HELD_MOST_BYTES the full blocks move out into a Blob and their
// memory is taken again.
class Restored {
  constructor(face) {
    this.face = face;
    this.blocks = [];   // {at, length}
    this.parts = [];    // Blobs of the blocks moved out
    this.size = 0;
    this.held = 0;
    this.text = null;   // whether the bytes look like text, once judged
  }

  // Room for the next restored bytes: {at, length}, at least one byte.
  room() {
    let last = this.blocks[this.blocks.length - 1];
    if (!last || last.length === BLOCK_BYTES) {
      if (this.held >= HELD_MOST_BYTES) this.moveOut();
      last = {at: this.face.alloc(BLOCK_BYTES), length: 0};
      this.blocks.push(last);
    }
    return {at: last.at + last.length, length: BLOCK_BYTES - last.length};
  }

  // `count` bytes were written into the room.
  given(count) {
    this.blocks[this.blocks.length - 1].length += count;
    this.size += count;
    this.held += count;
  }

  views() { return this.blocks.map(({at, length}) => this.face.bytes(at, length)); }

  // The library's text rule over the first bytes, which the first block
  // holds until it moves out.
  looksLikeText() {
    if (this.text === null) {
      const first = this.blocks[0] || {at: 0, length: 0};
      this.text = this.face.sq._sq_looks_like_text(first.at, first.length) === 1;
    }
    return this.text;
  }

  moveOut() {
    this.looksLikeText();
    this.parts.push(new Blob(this.views()));
    this.freeBlocks();
    this.held = 0;
  }

  freeBlocks() {
    for (const {at} of this.blocks) this.face.free(at);
    this.blocks = [];
  }

  // Every byte as a Blob; the blocks are freed.
  blob() {
    const blob = new Blob([...this.parts, ...this.views()], {type: 'application/octet-stream'});
    this.freeBlocks();
    this.parts = [blob];
    return blob;
  }

  // Every byte in one run of the module's memory, to be freed by the caller.
  async whole() {
    const at = this.face.alloc(this.size);
    let to = at;
    for (const part of this.parts) {
      const bytes = new Uint8Array(await part.arrayBuffer());
      this.face.heap.set(bytes, to);
      to += bytes.length;
    }
    for (const {at: from, length} of this.blocks) {
      this.face.heap.copyWithin(to, from, from + length);
      to += length;
    }
    return at;
  }

  free() { this.freeBlocks(); }
}

// The SHA-256 of a Blob's bytes in hex; null past DIGEST_MOST_BYTES.
async function sha256(blob) {
  if (blob.size > DIGEST_MOST_BYTES) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await blob.arrayBuffer()));
  return Array.from(digest, byte => byte.toString(16).padStart(2, '0')).join('');
}
