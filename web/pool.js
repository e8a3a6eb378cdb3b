// The page's workers: a few workers made from the worker script's source
// (sqworker.js defines sqWorkerMain), each doing one job at a time from a
// common queue, so that many files are restored side by side and the page
// never waits on one. The page reads each job's input and sends it in
// pieces, ahead of the worker, while the worker decodes: a few pieces are
// read at once, since one read at a time is barely faster than the decoder.
// See web/worker/main.js for the messages.
'use strict';

const FEED_FIRST_BYTES = 64 << 10;   // a short first piece, so that the worker begins sooner
const FEED_SECOND_BYTES = 1 << 20;   // then pieces as long as all before them, from this
const FEED_PIECE_BYTES = 4 << 20;    // to this, no more than the worker's PIECE_BYTES
const FEED_READS = 3;                // pieces read at once
const FEED_AHEAD_BYTES = 16 << 20;   // input read or sent and not yet taken, at most

class WorkerPool {
  // `size` workers; `onReady` is called once the first can take a job.
  constructor(size, onReady, onFailure) {
    const source = new Blob(['(', sqWorkerMain.toString(), ')();'], {type: 'text/javascript'});
    this.url = URL.createObjectURL(source);
    this.queue = [];
    this.idle = [];
    this.jobs = new Map();
    this.nextId = 1;
    this.readyCalled = false;
    for (let n = 0; n < size; ++n) this.start(onReady, onFailure);
  }

  start(onReady, onFailure) {
    const worker = new Worker(this.url);
    worker.onmessage = ({data}) => {
      if (data.ready) {
        if (!this.readyCalled) { this.readyCalled = true; onReady(); }
        this.release(worker);
      } else if (data.failed) {
        onFailure(data.failed);
      } else {
        this.answer(worker, data);
      }
    };
    // An error outside a job's own handling (the worker ran out of memory,
    // say) fails the job it was doing, or the pool when it was doing none.
    worker.onerror = event => {
      event.preventDefault();
      const job = this.jobs.get(worker);
      const message = event.message || 'the worker stopped';
      if (!job) return onFailure(message);
      this.end(worker, job);
      job.reject(new Error(message));
    };
  }

  // Runs a job ({job, ...} as the worker takes it) over the bytes of `blob`;
  // resolves with its result. `onProgress` receives {done, total}, the bytes
  // of the input that the worker has used.
  run(message, blob, onProgress = () => {}) {
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.queue.push({message: {...message, id, size: blob.size}, blob, resolve, reject, onProgress,
                       taken: 0, finished: false, wake: () => {}});
      this.dispatch();
    });
  }

  dispatch() {
    while (this.idle.length && this.queue.length) {
      // The worker freed last takes the next job: the memory that its last
      // job grew and the code that it ran are ready for the next.
      const worker = this.idle.pop();
      const job = this.queue.shift();
      this.jobs.set(worker, job);
      worker.postMessage(job.message);
      this.feed(worker, job);
    }
  }

  // Sends the job's input in pieces, in order, the pieces moved, not copied.
  async feed(worker, job) {
    const id = job.message.id, size = job.blob.size;
    const reads = [];   // the pieces being read, in order
    let planned = 0;    // the input whose reading has begun
    try {
      while ((planned < size || reads.length) && !job.finished) {
        while (planned < size && reads.length < FEED_READS && planned - job.taken < FEED_AHEAD_BYTES) {
          const length = planned ? Math.min(FEED_PIECE_BYTES, Math.max(FEED_SECOND_BYTES, planned)) : FEED_FIRST_BYTES;
          const read = job.blob.slice(planned, planned + length).arrayBuffer();
          read.catch(() => {});   // a failure is met where the piece is awaited, unless the job has ended
          reads.push(read);
          planned += length;
        }
        if (!reads.length) {
          await new Promise(resolve => { job.wake = resolve; });
          continue;
        }
        const piece = await reads.shift();
        if (job.finished) return;
        worker.postMessage({id, piece}, [piece]);
      }
    } catch (error) {
      if (!job.finished) worker.postMessage({id, abort: error.message || String(error)});
    }
  }

  answer(worker, data) {
    const job = this.jobs.get(worker);
    if (!job || data.id !== job.message.id) return;
    if ('taken' in data) {
      job.taken = data.taken;
      job.wake();
      job.onProgress({done: data.taken, total: job.blob.size});
      return;
    }
    this.end(worker, job);
    if ('result' in data) job.resolve(data.result); else job.reject(new Error(data.error));
  }

  end(worker, job) {
    job.finished = true;
    job.wake();
    this.jobs.delete(worker);
    this.release(worker);
  }

  release(worker) {
    this.idle.push(worker);
    this.dispatch();
  }
}
