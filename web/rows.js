// The rows of the results table: one group (a tbody) per file dropped or
// chosen, its first row the file itself; a library's members will follow
// it in the same group as rows of their own. A row shows what the worker
// found (web/worker.js's entries) and offers the restored bytes.
'use strict';

const COLUMNS = [
  ['file', 'File'], ['name', 'Restored as'], ['size', 'Size'], ['result', 'Result'],
  ['date', 'Date stamp'], ['time', 'Time'], ['take', 'Take it'],
];

const Format = {
  bytes(count) { return `${count.toLocaleString()} ${count === 1 ? 'byte' : 'bytes'}`; },
  millis(ms) { return ms < 10 ? `${ms.toFixed(1)} ms` : `${Math.round(ms).toLocaleString()} ms`; },
  date(stamp) {
    const two = number => String(number).padStart(2, '0');
    return `${stamp.year}-${two(stamp.month)}-${two(stamp.day)} ${two(stamp.hour)}:${two(stamp.minute)}:${two(stamp.second)}`;
  },
  // What the row says of the outcome, and the state that styles it.
  outcome(entry) {
    if (entry.kind === 'not-squeezed') return ['Not a squeezed file', 'not-squeezed'];
    if (!entry.complete) return [`Damaged: ${entry.statusText}`, 'damaged'];
    return entry.checksumOk ? ['Checksum ok', 'restored'] : ['Checksum mismatch', 'mismatch'];
  },
};

function element(name, properties = {}, ...children) {
  const made = Object.assign(document.createElement(name), properties);
  made.append(...children);
  return made;
}

class FileRow {
  // A row for `file` at the end of `table`; `onView` is called when the
  // text is asked for.
  constructor(table, file, onView) {
    this.file = file;
    this.onView = onView;
    this.group = element('tbody', {className: 'entry'});
    this.row = element('tr', {className: 'file-row'});
    this.cells = {};
    for (const [key, label] of COLUMNS) {
      const cell = element(key === 'file' ? 'th' : 'td', {className: `cell-${key}`});
      if (key === 'file') cell.scope = 'row';
      cell.dataset.label = label;
      this.cells[key] = cell;
      this.row.append(cell);
    }
    this.cells.file.textContent = file.name;
    this.group.append(this.row);
    table.append(this.group);
    this.setState('waiting', 'Waiting…');
  }

  get state() { return this.row.dataset.state; }

  setState(state, text) {
    this.row.dataset.state = state;
    this.cells.result.replaceChildren(text);
  }

  progress({done, total}) {
    const bar = element('progress', {max: total, value: done});
    bar.setAttribute('aria-label', `Restoring ${this.file.name}`);
    this.setState('restoring', 'Restoring… ');
    this.cells.result.append(bar);
  }

  failed(message) {
    this.setState('failed', `Could not be read: ${message}`);
  }

  // Fills the row from the worker's entry.
  show(entry) {
    const [text, state] = Format.outcome(entry);
    this.setState(state, text);
    this.cells.name.textContent = entry.storedName || '—';
    this.cells.size.textContent = entry.kind === 'squeezed' ? Format.bytes(entry.size) : '—';
    this.cells.date.textContent = entry.date ? Format.date(entry.date) : entry.complete ? 'none' : '—';
    this.cells.time.textContent = Format.millis(entry.millis);
    if (entry.sha256) {
      this.cells.name.append(element('details', {className: 'digest'},
        element('summary', {}, 'SHA-256'), element('code', {}, entry.sha256)));
    }
  }

  // What can be taken: a link saving `blob` as `name`, a note on it, and a
  // button that shows the text when `viewable`.
  offer({blob, name, note, viewable}) {
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = URL.createObjectURL(blob);
    const link = element('a', {href: this.url, download: name, className: 'save'}, `Save ${name}`);
    const parts = [link];
    if (note) parts.push(element('span', {className: 'note'}, note));
    if (viewable) {
      const view = element('button', {type: 'button', className: 'view'}, 'View text');
      view.setAttribute('aria-label', `View the text of ${name}`);
      view.addEventListener('click', () => this.onView(view));
      parts.push(view);
    }
    this.cells.take.replaceChildren(...parts);
  }

  // The one-line summary of the row for the live region.
  summary() {
    return `${this.file.name}: ${this.cells.result.textContent}`;
  }
}
