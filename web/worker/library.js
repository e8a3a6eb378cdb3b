// CP/M libraries (.LBR), read through the library's face from their bytes
// whole in the module's memory: the directory's CRC and date, the active
// entries (deleted and unused ones are left out), the members that overlap,
// and each member's CRC, kind, date and bytes, restored when squeezed and
// taken as they are otherwise.

const SQ_LBR_ENTRY_SIZE = 32;
const SQ_LBR_LIBRARY = 1;
const SQ_LBR_DIRECTORY_PAST_END = -1;
const SQ_LBR_ACTIVE = 0;
const SQ_LBR_PAST_END = 1;
const SQ_LBR_BAD_PAD = 2;
const SQ_LBR_NO_OVERLAP = 0xFFFFFFFF;
const SQ_MEMBER_STORED = 0;
const SQ_MEMBER_SQUEEZED = 1;
const CRC_VERDICTS = ['not recorded', 'ok', 'mismatch'];   // sq_crc_verdict

// Whether the first bytes of a file of `size` bytes begin a library:
// SQ_LBR_LIBRARY, SQ_LBR_DIRECTORY_PAST_END or 0.
function recognise(face, first, size) {
  face.heap.set(first.subarray(0, SQ_LBR_ENTRY_SIZE), face.record);
  return face.sq._sq_lbr_recognise(face.record, Math.min(first.length, SQ_LBR_ENTRY_SIZE), BigInt(size), 0);
}

// The library of `size` bytes at `bytes`: what its row shows, and its
// members'.
async function openLibrary(face, decoder, bytes, size) {
  const sq = face.sq;
  if (sq._sq_lbr_recognise(bytes, Math.min(size, SQ_LBR_ENTRY_SIZE), BigInt(size), face.record) !== SQ_LBR_LIBRARY) {
    return {members: [], problems: ['its directory runs past the end of the file'], directoryCrc: null, date: null};
  }
  const directory = face.read('directory', face.record);
  const directoryCrc = CRC_VERDICTS[sq._sq_crc_check(directory.crc,
                                                       sq._sq_lbr_directory_crc(0, bytes, directory.bytes, 0))];
  const record = face.alloc(face.size('entry'));
  const entries = [];
  let own;
  try {
    own = readEntry(face, bytes, size, 0, record);
    for (let number = 1; number < directory.entries; ++number) {
      const entry = readEntry(face, bytes, size, number, record);
      if (entry.state === SQ_LBR_ACTIVE) entries.push({...entry, safeName: safeName(face, entry)});
    }
  } finally {
    face.free(record);
  }
  const overlaps = findOverlaps(face, directory, entries);
  const members = [];
  for (const entry of entries) members.push(await takeMember(face, decoder, bytes, entry, overlaps));
  const problems = [];
  if (overlaps.has(0)) problems.push(`${overlaps.get(0)} lies over the directory`);
  const overlapping = members.filter(member => member.overlaps).length;
  if (overlapping) problems.push(`${overlapping} members overlap`);
  return {members, problems, directoryCrc, date: own.dated ? own.date : null};
}

// Entry `number` of the directory, read and judged in `record`.
function readEntry(face, bytes, size, number, record) {
  face.sq._sq_lbr_read_entry(bytes + SQ_LBR_ENTRY_SIZE * number, number, BigInt(size), record);
  return face.read('entry', record);
}

// The entry's made name made safe (its bytes are still in the record).
function safeName(face, entry) {
  const fallback = `member-${entry.number}`;
  const length = face.sq._sq_safe_name_of(entry.name, entry.name_length, face.putName(fallback), SQ_NAMES_WINDOWS,
                                          0, face.name, SQ_SAFE_NAME_MAX + 1);
  return length ? face.text(face.name) : fallback;
}

// The entries that share a sector with another, the directory (entry 0)
// among them: entry number -> the name of one it overlaps.
function findOverlaps(face, directory, entries) {
  const size = face.size('extent'), extents = face.alloc(size * (entries.length + 1));
  try {
    const view = face.view, put = (at, field, value) => view.setUint32(face.at('extent', at, field), value, true);
    [{number: 0, index: 0, length: directory.sectors}, ...entries].forEach((entry, n) => {
      put(extents + n * size, 'entry', entry.number);
      put(extents + n * size, 'index', entry.index);
      put(extents + n * size, 'length', entry.length);
    });
    face.sq._sq_lbr_find_overlaps(extents, entries.length + 1);
    const names = new Map([[0, 'the directory'], ...entries.map(entry => [entry.number, entry.safeName])]);
    const overlaps = new Map();
    for (let n = 0; n <= entries.length; ++n) {
      const extent = face.read('extent', extents + n * size);
      if (extent.with !== SQ_LBR_NO_OVERLAP) overlaps.set(extent.entry, names.get(extent.with));
    }
    return overlaps;
  } finally {
    face.free(extents);
  }
}

// A member: its entry judged, its bytes restored or taken as stored.
async function takeMember(face, decoder, bytes, entry, overlaps) {
  const sq = face.sq, at = bytes + entry.offset, present = Math.min(entry.size, entry.present);
  const kind = sq._sq_member_kind_of(at, present);
  const problems = [SQ_LBR_PAST_END, SQ_LBR_BAD_PAD].filter(bit => entry.problems & bit)
    .map(bit => face.text(sq._sq_lbr_problem_text(bit)));
  if (overlaps.has(entry.number)) problems.push(`overlaps ${overlaps.get(entry.number)}`);
  const member = {
    name: entry.safeName,
    kind: face.text(sq._sq_member_kind_text(kind)),
    memberSize: entry.size,
    crc: CRC_VERDICTS[sq._sq_crc_check(entry.crc, sq._sq_crc16(0, at, entry.present))],
    problems,
    overlaps: overlaps.has(entry.number),
    whole: !(entry.problems & SQ_LBR_PAST_END),
    date: entry.dated ? entry.date : null,
  };
  if (kind === SQ_MEMBER_SQUEEZED) return {...member, ...await restoreMember(face, decoder, at, present, member)};
  const blob = new Blob([face.bytes(at, present)], {type: 'application/octet-stream'});
  return {...member, restored: kind === SQ_MEMBER_STORED, complete: member.whole, takeName: member.name,
          size: present, text: kind === SQ_MEMBER_STORED && sq._sq_looks_like_text(at, present) === 1,
          blob, sha256: await sha256(blob)};
}

// A squeezed member restored: its stored name made safe (else its own), its
// date the entry's or else its date stamp.
async function restoreMember(face, decoder, at, length, member) {
  face.sq._sq_decoder_reset(decoder);
  const restored = new Restored(face);
  try {
    const result = await restoreSqueezed(face, decoder, new MemorySource(at, length), restored, member.name);
    const text = restored.looksLikeText(), blob = restored.blob();
    return {...result, restored: true, complete: result.complete && member.whole, takeName: result.storedName,
            date: member.date || result.date, text, blob, sha256: await sha256(blob)};
  } finally {
    restored.free();
  }
}
