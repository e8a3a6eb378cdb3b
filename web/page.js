// The page: takes the files chosen or dropped, has the workers restore them
// (pool.js, web/worker/), shows a row for each file and for each member of a
// library (rows.js), offers each restored file and member under its safe
// name, its text in a panel, and all of them in one zip (zip.js), a
// library's members in a folder of its own. The text clean-up switch
// applies to the view, the downloads and the zip, for what the library's
// text rule takes for text.
'use strict';

const VIEW_BYTES = 64 * 1024;   // the part of a text the panel shows
const MOST_WORKERS = 4;
const PROGRESS_FROM_BYTES = 4 << 20;   // files this long show a progress bar

// What the page offers: a file or a library's member, with its row, the
// worker's entry once it is restored, its cleaned text once asked for, and
// the folder of its library in the zip (a member's).
class PageItem {
  constructor(row, entry = null, folder = null) {
    this.row = row;
    this.entry = entry;
    this.folder = folder;
    this.cleaned = null;   // a promise of the cleaned text: {blob, size}
  }

  // Damaged files are offered when some of their bytes came before the damage.
  get offered() { return Boolean(this.entry && this.entry.blob && (this.entry.complete || this.entry.size > 0)); }
  // The zip holds what is whole; a library held in a squeezed file is there as its members.
  get zipped() { return this.offered && this.entry.complete && !this.entry.library; }
  get cleanable() { return this.offered && this.entry.restored && this.entry.text; }
  get downloadName() { return this.entry.complete ? this.entry.takeName : `${this.entry.takeName}.partial`; }

  get note() {
    if (!this.entry.restored) return `${this.entry.kind}, not restored: taken as stored`;
    return this.entry.complete ? '' : 'the part before the damage';
  }

  // The date of its zip entry: its own when it has one, else now.
  get date() {
    const stamp = this.entry.date;
    return stamp ? new Date(stamp.year, stamp.month - 1, stamp.day, stamp.hour, stamp.minute, stamp.second) : new Date();
  }
}

// A library's folder in the zip: its name without the extension.
function folderOf(name) {
  const dot = name.lastIndexOf('.');
  return {name: (dot > 0 ? name.slice(0, dot) : name) || 'library'};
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
                   close: byId('viewer-close'), opener: null, item: null};
    this.files = [];   // the items of the files' rows
    this.items = [];   // those and the members'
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
    if (!this.pending) this.say('Ready: choose or drop squeezed files and libraries.');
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
      const item = new PageItem(new FileRow(this.table, file, button => this.view(item, button)));
      this.files.push(item);
      this.items.push(item);
      this.restore(item, file);
    }
  }

  async restore(item, file) {
    try {
      const showProgress = file.size >= PROGRESS_FROM_BYTES ? progress => item.row.progress(progress) : undefined;
      item.entry = await this.pool.run({job: 'restore', name: file.name}, file, showProgress);
      item.row.show(item.entry);
      const members = item.entry.library ? this.addMembers(item) : [];
      await Promise.all([item, ...members].filter(each => each.offered).map(each => this.offer(each)));
    } catch (error) {
      item.row.failed(error.message);
    }
    --this.pending;
    this.downloadAll.disabled = !this.items.some(each => each.zipped);
    this.announce(item);
  }

  // The rows of a library's members, after the library's own.
  addMembers(item) {
    const folder = folderOf(item.entry.storedName || item.row.file.name);
    return item.entry.library.members.map(member => {
      const memberItem = new PageItem(null, member, folder);
      memberItem.row = item.row.addMember(member, button => this.view(memberItem, button));
      this.items.push(memberItem);
      return memberItem;
    });
  }

  announce(item) {
    if (this.pending) {
      this.say(`${item.row.summary()}. ${this.pending} still restoring…`);
      return;
    }
    const count = state => this.files.filter(file => file.row.state === state).length;
    const parts = [['restored', 'restored'], ['library', 'library', 'libraries'],
                   ['mismatch', 'with a checksum mismatch'], ['damaged', 'damaged'],
                   ['not-squeezed', 'neither squeezed nor a library', 'neither squeezed nor libraries'],
                   ['failed', 'unreadable']]
      .map(([state, one, more = one]) => [count(state), one, more]).filter(([n]) => n)
      .map(([n, one, more]) => `${n} ${n === 1 ? one : more}`);
    this.say(`${this.files.length} ${this.files.length === 1 ? 'file' : 'files'}: ${parts.join(', ')}.`);
  }

  // The bytes to take of an item as the switch stands: {blob, name, note}.
  async taken(item) {
    const name = item.downloadName, note = item.note;
    if (!(this.clean.checked && item.cleanable)) return {blob: item.entry.blob, name, note};
    item.cleaned ||= this.pool.run({job: 'clean'}, item.entry.blob);
    const cleaned = await item.cleaned;
    return {blob: cleaned.blob, name, note: [note, 'text cleaned up'].filter(Boolean).join('; ')};
  }

  async offer(item) {
    item.row.offer({...await this.taken(item), viewable: item.cleanable});
  }

  async cleanChanged() {
    const shown = this.items.filter(item => item.cleanable);
    await Promise.all(shown.map(item => this.offer(item)));
    if (this.viewer.item) await this.showText(this.viewer.item);
    this.say(this.clean.checked ? 'Texts are cleaned up.' : 'Texts are kept as restored.');
  }

  async view(item, button) {
    this.viewer.opener = button;
    this.viewer.item = item;
    await this.showText(item);
    this.viewer.panel.hidden = false;
    this.viewer.title.focus();
  }

  async showText(item) {
    const {blob, name} = await this.taken(item);
    const shown = await blob.slice(0, VIEW_BYTES).arrayBuffer();
    const part = blob.size > VIEW_BYTES ? `, its first ${Format.bytes(VIEW_BYTES)}` : '';
    this.viewer.title.textContent = `${name}${part}`;
    // Old texts are mostly ASCII; a byte from 0x80 up is shown as Windows' Latin.
    this.viewer.text.textContent = new TextDecoder('windows-1252').decode(shown);
  }

  closeViewer() {
    this.viewer.panel.hidden = true;
    this.viewer.item = null;
    if (this.viewer.opener) this.viewer.opener.focus();
  }

  async zipAll() {
    this.downloadAll.disabled = true;
    try {
      const zipped = this.items.filter(item => item.zipped);
      const files = await Promise.all(zipped.map(async item => ({...await this.taken(item), date: item.date,
                                                                   folder: item.folder})));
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
