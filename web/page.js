// The page: takes the files chosen or dropped, has the workers restore them
// (pool.js, worker.js), shows a row for each (rows.js), offers each restored
// file under its safe stored name, its text in a panel, and all of them in
// one zip (zip.js). The text clean-up switch applies to the view, the
// downloads and the zip, for files that look like text.
'use strict';

const VIEW_BYTES = 64 * 1024;   // the part of a text the panel shows
const MOST_WORKERS = 4;
const PROGRESS_FROM_BYTES = 4 << 20;   // files this long show a progress bar

// A file of the page: its row, the worker's entry once it is restored, and
// its cleaned text once asked for.
class PageFile {
  constructor(file, row) {
    this.file = file;
    this.row = row;
    this.entry = null;
    this.cleaned = null;   // a promise of the cleaned text: {blob, size}
  }

  get restored() { return this.entry !== null && this.entry.kind === 'squeezed'; }
  get cleanable() { return this.restored && this.entry.text; }
  get downloadName() { return this.entry.complete ? this.entry.storedName : `${this.entry.storedName}.partial`; }

  // The date of its zip entry: the date stamp when it has one, else now.
  get date() {
    const stamp = this.entry.date;
    return stamp ? new Date(stamp.year, stamp.month - 1, stamp.day, stamp.hour, stamp.minute, stamp.second) : new Date();
  }
}

class RestorePage {
  constructor() {
    const byId = id => document.getElementById(id);
    this.input = byId('file-input');
    this.dropZone = byId('drop-zone');
    this.clean = byId('clean-text');
    this.downloadAll = byId('download-all');
    this.status = byId('status');
    this.table = byId('results');
    this.viewer = {panel: byId('viewer'), title: byId('viewer-title'), text: byId('viewer-text'),
                   close: byId('viewer-close'), opener: null, file: null};
    this.files = [];
    this.pending = 0;
    const workers = Math.max(1, Math.min(MOST_WORKERS, navigator.hardwareConcurrency || 2));
    this.pool = new WorkerPool(workers, () => this.ready(), message => this.broken(message));
    this.listen();
  }

  listen() {
    this.input.addEventListener('change', () => {
      this.add(this.input.files);
      this.input.value = '';
    });
    document.addEventListener('dragover', event => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      this.dropZone.classList.add('dragging');
    });
    document.addEventListener('dragleave', event => {
      if (!event.relatedTarget) this.dropZone.classList.remove('dragging');
    });
    document.addEventListener('drop', event => {
      event.preventDefault();
      this.dropZone.classList.remove('dragging');
      this.add(event.dataTransfer.files);
    });
    this.clean.addEventListener('change', () => this.cleanChanged());
    this.downloadAll.addEventListener('click', () => this.zipAll());
    this.viewer.close.addEventListener('click', () => this.closeViewer());
    this.viewer.panel.addEventListener('keydown', event => {
      if (event.key === 'Escape') this.closeViewer();
    });
  }

  ready() {
    document.body.dataset.state = 'ready';
    if (!this.pending) this.say('Ready: choose or drop squeezed files.');
  }

  broken(message) {
    document.body.dataset.state = 'broken';
    this.say(`The restorer could not start in this browser: ${message}`);
  }

  say(text) { this.status.textContent = text; }

  add(fileList) {
    const files = Array.from(fileList);
    if (!files.length) return;
    this.table.hidden = false;
    this.pending += files.length;
    this.say(`Restoring ${this.pending} ${this.pending === 1 ? 'file' : 'files'}…`);
    for (const file of files) {
      const row = new FileRow(this.table, file, button => this.view(pageFile, button));
      const pageFile = new PageFile(file, row);
      this.files.push(pageFile);
      this.restore(pageFile);
    }
  }

  async restore(pageFile) {
    try {
      const file = pageFile.file;
      const showProgress = file.size >= PROGRESS_FROM_BYTES ? progress => pageFile.row.progress(progress) : undefined;
      pageFile.entry = await this.pool.run({job: 'restore', name: file.name}, file, showProgress);
      pageFile.row.show(pageFile.entry);
      // Damaged files are offered when some of their bytes came before the damage.
      if (pageFile.restored && (pageFile.entry.complete || pageFile.entry.size > 0)) await this.offer(pageFile);
    } catch (error) {
      pageFile.row.failed(error.message);
    }
    --this.pending;
    this.downloadAll.disabled = !this.files.some(file => file.restored && file.entry.complete);
    this.announce(pageFile);
  }

  announce(pageFile) {
    if (this.pending) {
      this.say(`${pageFile.row.summary()}. ${this.pending} still restoring…`);
      return;
    }
    const count = state => this.files.filter(file => file.row.state === state).length;
    const parts = [[count('restored'), 'restored'], [count('mismatch'), 'with a checksum mismatch'],
                   [count('damaged'), 'damaged'], [count('not-squeezed'), 'not squeezed'],
                   [count('failed'), 'unreadable']].filter(([n]) => n).map(([n, what]) => `${n} ${what}`);
    this.say(`${this.files.length} ${this.files.length === 1 ? 'file' : 'files'}: ${parts.join(', ')}.`);
  }

  // The bytes to take of a file as the switch stands: {blob, name, note}.
  async taken(pageFile) {
    const name = pageFile.downloadName;
    const note = pageFile.entry.complete ? '' : 'the part before the damage';
    if (!(this.clean.checked && pageFile.cleanable)) return {blob: pageFile.entry.blob, name, note};
    pageFile.cleaned ||= this.pool.run({job: 'clean'}, pageFile.entry.blob);
    const cleaned = await pageFile.cleaned;
    return {blob: cleaned.blob, name, note: [note, 'text cleaned up'].filter(Boolean).join('; ')};
  }

  async offer(pageFile) {
    pageFile.row.offer({...await this.taken(pageFile), viewable: pageFile.cleanable});
  }

  async cleanChanged() {
    const shown = this.files.filter(file => file.cleanable);
    await Promise.all(shown.map(file => this.offer(file)));
    if (this.viewer.file) await this.showText(this.viewer.file);
    this.say(this.clean.checked ? 'Texts are cleaned up.' : 'Texts are kept as restored.');
  }

  async view(pageFile, button) {
    this.viewer.opener = button;
    this.viewer.file = pageFile;
    await this.showText(pageFile);
    this.viewer.panel.hidden = false;
    this.viewer.title.focus();
  }

  async showText(pageFile) {
    const {blob, name} = await this.taken(pageFile);
    const shown = await blob.slice(0, VIEW_BYTES).arrayBuffer();
    const part = blob.size > VIEW_BYTES ? `, its first ${Format.bytes(VIEW_BYTES)}` : '';
    this.viewer.title.textContent = `${name}${part}`;
    // Old texts are mostly ASCII; a byte from 0x80 up is shown as Windows' Latin.
    this.viewer.text.textContent = new TextDecoder('windows-1252').decode(shown);
  }

  closeViewer() {
    this.viewer.panel.hidden = true;
    this.viewer.file = null;
    if (this.viewer.opener) this.viewer.opener.focus();
  }

  async zipAll() {
    this.downloadAll.disabled = true;
    try {
      const complete = this.files.filter(file => file.restored && file.entry.complete);
      const files = await Promise.all(complete.map(async file => ({...await this.taken(file), date: file.date})));
      let said = -1;
      const zip = await Zipper.make(files, share => {
        const percent = Math.floor(share * 10) * 10;   // said in steps of a tenth
        if (percent !== said) this.say(`Making the zip: ${said = percent}%`);
      });
      const url = URL.createObjectURL(zip);
      element('a', {href: url, download: 'restored.zip'}).click();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      this.say(`The zip of ${files.length} ${files.length === 1 ? 'file' : 'files'} is ready: restored.zip.`);
    } catch (error) {
      this.say(`The zip could not be made: ${error.message}`);
    } finally {
      this.downloadAll.disabled = false;
    }
  }
}

document.addEventListener('DOMContentLoaded', () => new RestorePage());
