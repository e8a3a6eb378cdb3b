// The page's workers: a few workers made from the worker script's source
// (sqworker.js defines sqWorkerMain), each doing one job at a time from a
// common queue, so that many files are restored side by side and the page
// never waits on one. See web/worker.js for the messages.
'use strict';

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
      this.jobs.delete(worker);
      job.reject(new Error(message));
      this.release(worker);
    };
  }

  // Runs a job ({job, ...} as the worker takes it); resolves with its result.
  // `onProgress` receives the worker's progress reports.
  run(message, onProgress = () => {}) {
    return new Promise((resolve, reject) => {
      this.queue.push({message: {...message, id: this.nextId++}, resolve, reject, onProgress});
      this.dispatch();
    });
  }

  dispatch() {
    while (this.idle.length && this.queue.length) {
      const worker = this.idle.shift();
      const job = this.queue.shift();
      this.jobs.set(worker, job);
      worker.postMessage(job.message);
    }
  }

  answer(worker, data) {
    const job = this.jobs.get(worker);
    if (!job || data.id !== job.message.id) return;
    if (data.progress) {
      job.onProgress(data.progress);
      return;
    }
    this.jobs.delete(worker);
    if ('result' in data) job.resolve(data.result); else job.reject(new Error(data.error));
    this.release(worker);
  }

  release(worker) {
    this.idle.push(worker);
    this.dispatch();
  }
}
