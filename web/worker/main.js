// The worker's jobs: restoring a file (squeezed, a library, or a library
// held in a squeezed file) and cleaning a text, one job at a time, each
// job's input sent by the page in pieces, so that the page reads the next
// pieces while the worker works (a worker reading a file itself waits for
// each piece):
//
//   page -> worker  {id, job: 'restore', name, size}   a file's name and length
//                   {id, job: 'clean', size}           a restored text to clean up
//                   {id, piece}   the next bytes of the input (an ArrayBuffer), in order
//                   {id, abort}   the input could not be read, and why
//   worker -> page  {ready: true} once the module runs, {failed: TEXT} if it cannot
//                   {id, taken}   bytes of the input used so far
//                   {id, result} or {id, error: TEXT}
//
// A restore's result is an entry (restoreFile): for a library, its
// `library` holds the members, each an entry of its own (library.js).

// Restores a file: the entry for the page's row.
async function restoreFile(face, {name}, input) {
  const started = performance.now();
  const first = await input.first(SQ_LBR_ENTRY_SIZE);
  if (recognise(face, first, input.size)) return readLibraryFile(face, input, started);
  return withDecoder(face, async decoder => {
    const restored = new Restored(face), source = new InputSource(face, input);
    try {
      const result = await restoreSqueezed(face, decoder, source, restored, name);
      const millis = performance.now() - started;
      const library = await restoredLibrary(face, decoder, restored);
      const text = restored.looksLikeText(), blob = restored.blob();
      return {...result, kind: result.squeezed ? 'squeezed' : 'not-squeezed', restored: result.squeezed,
              takeName: result.storedName, millis, text, library, blob: result.squeezed ? blob : null,
              sha256: result.squeezed ? await sha256(blob) : null};
    } finally {
      source.free();
      restored.free();
    }
  });
}

// A library file, read whole into the module's memory.
async function readLibraryFile(face, input, started) {
  const bytes = face.alloc(input.size);
  try {
    await input.readInto(face, bytes);
    const library = await withDecoder(face, decoder => openLibrary(face, decoder, bytes, input.size));
    return {kind: 'library', restored: false, complete: true, storedName: null, takeName: null, size: input.size,
            date: library.date, millis: performance.now() - started, text: false, library, blob: null, sha256: null};
  } finally {
    face.free(bytes);
  }
}

// The library that the restored bytes hold (an .LQR), or null.
async function restoredLibrary(face, decoder, restored) {
  const first = restored.blocks.length ? face.bytes(restored.blocks[0].at, restored.blocks[0].length) : null;
  if (!first || !recognise(face, first, restored.size)) return null;
  const bytes = await restored.whole();
  try {
    face.sq._sq_decoder_reset(decoder);
    return await openLibrary(face, decoder, bytes, restored.size);
  } finally {
    face.free(bytes);
  }
}

// Takes the page's messages: starts each job with its input, and hands the
// pieces that follow to the input of their job.
class JobRunner {
  constructor(face) {
    this.face = face;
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
      const result = await this.jobs[data.job](await this.face, data, input);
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
const face = Promise.resolve(createSqModule()).then(made => made.ready || made).then(sq => new Face(sq));
const runner = new JobRunner(face);
self.onmessage = ({data}) => runner.receive(data);
face.then(() => self.postMessage({ready: true}),
          error => self.postMessage({failed: String(error && error.message || error)}));
