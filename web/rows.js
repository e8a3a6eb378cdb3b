// The rows of the results table: one group (a tbody) per file dropped or
// chosen, its first row the file itself and, for a library, a row for each
// member after it. A row shows what the worker found (the entries of
// web/worker/) and offers the restored bytes.
'use strict';

const COLUMNS = [
  ['file', 'File'], ['kind', 'Kind'], ['name', 'Restored as'], ['size', 'Size'], ['result', 'Result'],
  ['date', 'Date'], ['time', 'Time'], ['take', 'Take it'],
];

const Format = {
  bytes(count) { return `${count.toLocaleString()} ${count === 1 ? 'byte' : 'bytes'}`; },
  millis(ms) { return ms < 10 ? `${ms.toFixed(1)} ms` : `${Math.round(ms).toLocaleString()} ms`; },
  date(stamp) {
    const two = number => String(number).padStart(2, '0');
    return `${stamp.year}-${two(stamp.month)}-${two(stamp.day)} ${two(stamp.hour)}:${two(stamp.minute)}:${two(stamp.second)}`;
  },
  capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); },
  members(count) { return `${count} ${count === 1 ? 'member' : 'members'}`; },

  // What a file's row says of the outcome, and the state that styles it.
  outcome(entry) {
    if (entry.kind === 'library') return this.library(entry.library, []);
    if (entry.kind === 'not-squeezed') return ['Neither squeezed nor a library', 'not-squeezed'];
    const [text, state] = this.squeezed(entry);
    return entry.library ? this.library(entry.library, [text], state) : [text, state];
  },
  squeezed(entry) {
    if (!entry.complete) return [`Damaged: ${entry.statusText}`, 'damaged'];
    return entry.checksumOk ? ['Checksum ok', 'restored'] : ['Checksum mismatch', 'mismatch'];
  },
  library(library, before, state = 'library') {
    const states = library.members.map(member => this.member(member)[1]);
    const count = (wanted, what) => {
      const n = states.filter(each => each === wanted).length;
      return n ? [`${this.members(n)} ${what}`] : [];
    };
    const damaged = library.problems.length > 0 || states.includes('damaged');
    const mismatch = library.directoryCrc === 'mismatch' || states.includes('mismatch');
    const name = damaged ? 'damaged library' : 'library';
    const said = library.directoryCrc === null ? [`${name}: ${library.problems.join('; ')}`]
      : [`${name} of ${this.members(library.members.length)}`, `directory CRC ${library.directoryCrc}`,
         ...library.problems, ...count('damaged', 'damaged'), ...count('mismatch', 'with a CRC or checksum mismatch')];
    const shown = damaged ? 'damaged' : mismatch ? 'mismatch' : state === 'restored' ? 'library' : state;
    return [this.capital([...before, ...said].join('; ')), shown];
  },
  // The same of a library's member.
  member(member) {
    const said = [...member.problems, `CRC ${member.crc}`];
    let state = member.problems.length ? 'damaged' : member.crc === 'mismatch' ? 'mismatch' : 'restored';
    if (member.kind === 'squeezed') {
      const [text, squeezed] = this.squeezed(member);
      said.push(text.toLowerCase());
      if (state === 'restored' || squeezed === 'damaged') state = squeezed;
    } else if (!member.restored) {
      said.push(`${member.kind}: not restored`);
      if (state === 'restored') state = 'not-restored';
    }
    return [this.capital(said.join('; ')), state];
  },
  kind(entry) {
    if (entry.kind === 'squeezed') return entry.library ? 'squeezed library' : 'squeezed';
    return entry.kind === 'library' ? 'library' : '—';
  },
};

function element(name, properties = {}, ...children) {
  const made = Object.assign(document.createElement(name), properties);
  made.append(...children);
  return made;
}

// A row of the table: its cells by column, its state, and what it offers.
class Row {
  constructor(className, title, onView) {
    this.title = title;
    this.onView = onView;
    this.row = element('tr', {className});
    this.cells = {};
    for (const [key, label] of COLUMNS) {
      const cell = element(key === 'file' ? 'th' : 'td', {className: `cell-${key}`});
      if (key === 'file') cell.scope = 'row';
      cell.dataset.label = label;
      this.cells[key] = cell;
      this.row.append(cell);
    }
    this.cells.file.textContent = title;
  }

  get state() { return this.row.dataset.state; }

  setState(state, text) {
    this.row.dataset.state = state;
    this.cells.result.replaceChildren(text);
  }

  // The cells that every entry has.
  fill({kind, name, size, sizeNote, date, sha256}) {
    this.cells.kind.textContent = kind;
    this.cells.name.textContent = name || '—';
    this.cells.size.textContent = size === null ? '—' : Format.bytes(size);
    if (sizeNote) this.cells.size.append(element('span', {className: 'note'}, sizeNote));
    this.cells.date.textContent = date;
    if (sha256) {
      this.cells.name.append(element('details', {className: 'digest'},
        element('summary', {}, 'SHA-256'), element('code', {}, sha256)));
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
    return `${this.title}: ${this.cells.result.textContent}`;
  }
}

class FileRow extends Row {
  // A row for `file` at the end of `table`; `onView` is called when the
  // text is asked for.
  constructor(table, file, onView) {
    super('file-row', file.name, onView);
    this.file = file;
    this.group = element('tbody', {className: 'entry'});
    this.group.append(this.row);
    table.append(this.group);
    this.setState('waiting', 'Waiting…');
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
    const library = entry.library;
    this.fill({kind: Format.kind(entry), name: entry.storedName, size: entry.kind === 'not-squeezed' ? null : entry.size,
               sizeNote: library && library.directoryCrc !== null ? Format.members(library.members.length) : '',
               date: entry.date ? Format.date(entry.date) : entry.complete ? 'none' : '—', sha256: entry.sha256});
    this.cells.time.textContent = Format.millis(entry.millis);
  }

  // A row for a member of the file's library, after the rows before it.
  addMember(member, onView) {
    const row = new MemberRow(member, onView);
    this.group.append(row.row);
    return row;
  }
}

class MemberRow extends Row {
  constructor(member, onView) {
    super('member-row', member.name, onView);
    const [text, state] = Format.member(member);
    this.setState(state, text);
    const squeezed = member.kind === 'squeezed';
    this.fill({kind: member.kind, name: member.takeName, size: member.size,
               sizeNote: squeezed ? `from ${Format.bytes(member.memberSize)}` : '',
               date: member.date ? Format.date(member.date) : 'none', sha256: member.sha256});
    this.cells.time.textContent = '—';
  }
}
