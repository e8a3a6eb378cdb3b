"""The files that the page test gives the page, made by the project's own
squeezer (tools/sqsqueeze) and library builder (tests/web/make_library, over
tools/lbr_builder), some then altered by hand as the format lays them out,
and what the page must show for each file and for each member of a
library."""
import dataclasses
import datetime
import hashlib
import pathlib
import random
import struct
import subprocess


class Takeable:
    """What a row offers: its bytes under its name, whole or as NAME.partial."""

    @property
    def sha256(self):
        return None if self.restored is None else hashlib.sha256(self.restored).hexdigest()

    @property
    def zipped(self):
        """Whether the zip holds it: it is taken whole, and is no library."""
        return self.download is not None and not self.partial and not self.members


@dataclasses.dataclass
class Member(Takeable):
    name: str               # the member's name made safe, in "File"
    kind: str               # squeezed, stored, crunched or LZH
    taken_as: str           # what "Restored as" shows
    result: str             # what "Result" shows
    date: str = 'none'      # what "Date" shows
    restored: bytes = None  # the bytes to take; None: nothing to take
    text: bool = False      # whether the library's rule takes it for text (a view, the clean-up)
    partial: bool = False   # taken as NAME.partial
    size_note: str = ''     # under the size: for a squeezed member, its own size
    note: str = ''          # beside the download, the switch off
    members = ()

    @property
    def download(self):
        if self.restored is None:
            return None
        return self.taken_as + '.partial' if self.partial else self.taken_as


@dataclasses.dataclass
class Fixture(Takeable):
    file_name: str          # the name the page is given
    data: bytes             # the file's bytes
    name: str               # what "Restored as" shows ('—': nothing)
    result: str             # what "Result" shows
    date: str = 'none'      # what "Date" shows
    restored: bytes = None  # the bytes to take; None: nothing to take
    text: bool = False      # whether the library's rule takes it for text (a view, the clean-up)
    partial: bool = False   # taken as NAME.partial
    kind: str = 'squeezed'  # what "Kind" shows
    members: list = dataclasses.field(default_factory=list)   # a library's, in directory order
    folder: str = None      # the folder of its members in the zip

    @property
    def download(self):
        if self.restored is None:
            return None
        return self.name + '.partial' if self.partial else self.name

    @property
    def size(self):
        """What "Size" begins with."""
        if self.kind == '—':
            return '—'
        return f'{len(self.data if self.kind == "library" else self.restored or b""):,} byte'


def clean_text(data):
    """CP/M text as the clean-up switch gives it: up to the first 0x1A, CR LF as LF."""
    return data.split(b'\x1a', 1)[0].replace(b'\r\n', b'\n')


def date_stamp(year, month, day, hour, minute, second, check_offset=0):
    """The 8 bytes after the end code: 0xFF77, a DOS date, a DOS time and their sum."""
    date = (year - 1980) << 9 | month << 5 | day
    time = hour << 11 | minute << 5 | second // 2
    return struct.pack('<4H', 0xFF77, date, time, (0xFF77 + date + time + check_offset) & 0xFFFF)


class Squeezer:
    def __init__(self, program, folder):
        self.program = program
        self.folder = pathlib.Path(folder)
        self.count = 0

    def squeeze(self, data, stored_name):
        """The squeezed file of `data` with `stored_name` (bytes or str)."""
        self.count += 1
        original = self.folder / f'original-{self.count}'
        squeezed = self.folder / f'squeezed-{self.count}'
        original.write_bytes(data)
        name = stored_name if isinstance(stored_name, bytes) else stored_name.encode()
        subprocess.run([self.program, original, squeezed, name], check=True)
        return squeezed.read_bytes()


class LibraryMaker:
    """Libraries made by tests/web/make_library from members given as bytes."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = pathlib.Path(folder) / 'library-members'
        self.folder.mkdir()
        self.count = 0

    def make(self, members, *options):
        """The library of `members` ((NAME, bytes, {field: value}), in
        directory order), laid out as `options` of make_library say."""
        arguments = []
        for name, data, fields in members:
            self.count += 1
            path = self.folder / f'member-{self.count}'
            path.write_bytes(data)
            arguments.append(','.join([f'{name}={path}'] + [f'{key}={value}' for key, value in fields.items()]))
        library = self.folder / f'library-{self.count}.lbr'
        subprocess.run([self.program, library, *map(str, options), *arguments], check=True)
        return library.read_bytes()


def lbr_date(year, month, day, hour, minute, second):
    """A date as a library's entry records it: DAYS:TIME, days since
    1977-12-31 and a DOS time, as make_library takes it."""
    days = (datetime.date(year, month, day) - datetime.date(1977, 12, 31)).days
    return f'{days}:{hour << 11 | minute << 5 | second // 2}'


def padded(data):
    """A member's bytes in whole sectors, filled with 0x1A as the builder lays them."""
    return data + b'\x1a' * (-len(data) % 128)


def letter_text(lines):
    """A CP/M text: lines ending in CR LF, the end mark 0x1A, the last record filled with 0x1A."""
    rng = random.Random(lines)
    words = ['dear', 'friend', 'the', 'disk', 'arrived', 'with', 'files', 'squeezed', 'on', 'a', 'CP/M', 'machine']
    body = b''.join((' '.join(rng.choices(words, k=9)) + '\r\n').encode() for _ in range(lines))
    body += b'\x1a'
    return body + b'\x1a' * (-len(body) % 128)


def wordstar_text(lines):
    """Text as WordStar wrote it: bit 7 set on the last letter of some words,
    ^B around bold words (a control byte in about thirty), CR LF, 0x1A and
    its padding. The library's rule takes it for text."""
    rng = random.Random(lines)
    words = [b'the', b'printer', b'margin', b'page', b'header', b'ruler', b'line', b'bold']
    body = bytearray()
    for _ in range(lines):
        line = []
        for word in rng.choices(words, k=8):
            word = bytearray(word)
            if rng.random() < 0.3:
                word[-1] |= 0x80
            line.append(b'\x02' + word + b'\x02' if rng.random() < 0.1 else bytes(word))
        body += b' '.join(line) + b'\r\n'
    return padded(bytes(body) + b'\x1a')


def program_bytes():
    """Bytes of every value, with runs, lone 0x90 bytes and runs of 0x90."""
    rng = random.Random(7)
    data = bytearray()
    for _ in range(300):
        data += bytes([rng.randrange(256)]) * rng.choice([1, 1, 2, 3, 7, 40, 300])
        data += b'\x90' * rng.choice([0, 1, 4])
    return bytes(data)


def big_text(size):
    """`size` bytes of text in lines of words, as CP/M wrote it."""
    rng = random.Random(32)
    letters = 'abcdefghijklmnopqrstuvwxyz'
    words = [''.join(rng.choice(letters) for _ in range(rng.randint(1, 10))) for _ in range(3000)]
    lines, length = [], 0
    while length < size:
        line = ' '.join(rng.choices(words, k=12)) + '\r\n'
        lines.append(line)
        length += len(line)
    return ''.join(lines).encode()[:size]


def squeezed_of_length(squeezer, length, name):
    """A text and its squeezed file of exactly `length` bytes: the shortest
    text to reach that length, found by halving, then the next few."""
    text = big_text(4 * length)
    low, high = 0, len(text)
    while high - low > 1:
        middle = (low + high) // 2
        if len(squeezer.squeeze(text[:middle], name)) >= length:
            high = middle
        else:
            low = middle
    for end in range(high, high + 64):
        squeezed = squeezer.squeeze(text[:end], name)
        if len(squeezed) == length:
            return text[:end], squeezed
    raise RuntimeError(f'no squeezed text of {length} bytes')


def fixtures(squeezer, libraries, example, native):
    """The table of files; `native(data)` restores with the native library:
    (status, bytes), which gives the bytes before the damage of damaged files."""
    guide = pathlib.Path(example).read_bytes()
    guide_text = pathlib.Path(example).with_suffix('.TXT').read_bytes()
    letter = letter_text(40)
    program = program_bytes()
    long_letter = letter_text(400)
    cut = squeezer.squeeze(long_letter, 'CUT.TXT')
    cut = cut[:len(cut) * 6 // 10]
    bad_size = bytearray(squeezer.squeeze(letter, 'TREE.TXT'))
    node_count_at = bad_size.index(b'TREE.TXT\0') + 9
    bad_size[node_count_at:node_count_at + 2] = struct.pack('<H', 300)
    bad_sum = bytearray(squeezer.squeeze(letter, 'SUM.TXT'))
    bad_sum[2] ^= 0x5A
    # The page sends a file's first 64 KiB on their own: this stamp lies
    # across the end of that piece.
    split_text, split = squeezed_of_length(squeezer, 64 * 1024 - 3, 'SPLIT.TXT')
    cut_bytes = native(cut)[1]
    assert 0 < len(cut_bytes) < len(long_letter) and long_letter.startswith(cut_bytes)
    ok, neither = 'Checksum ok', 'Neither squeezed nor a library'
    return [
        Fixture('GUIDE.SQ', guide, 'GUIDE.TXT', ok, restored=guide_text, text=True),
        Fixture('LETTER.TQT', squeezer.squeeze(letter, 'LETTER.TXT') + date_stamp(1987, 3, 14, 15, 42, 8),
                'LETTER.TXT', ok, date='1987-03-14 15:42:08', restored=letter, text=True),
        Fixture('SPLIT.TQT', split + date_stamp(1999, 12, 31, 23, 59, 58), 'SPLIT.TXT', ok,
                date='1999-12-31 23:59:58', restored=split_text, text=True),
        Fixture('PROG.CQM', squeezer.squeeze(program, 'A:\\GAMES\\PROG.COM') + date_stamp(1985, 1, 2, 3, 4, 6, 1),
                'PROG.COM', ok, restored=program),
        Fixture('CON.TQT', squeezer.squeeze(letter, 'CON.TXT'), '_CON.TXT', ok, restored=letter, text=True),
        Fixture('ODD.TQT', squeezer.squeeze(guide_text, b'RE\xc1D?ME*.T\xd8T'), 'README.TXT', ok,
                restored=guide_text, text=True),
        Fixture('notes.sq', squeezer.squeeze(letter, ''), 'notes', ok, restored=letter, text=True),
        # The library's rule takes an empty file for text.
        Fixture('EMPTY.TQT', squeezer.squeeze(b'', 'EMPTY.TXT'), 'EMPTY.TXT', ok, restored=b'', text=True),
        Fixture('CUT.TQT', cut, 'CUT.TXT', 'Damaged: input ends before the end code', date='—',
                restored=cut_bytes, text=True, partial=True),
        Fixture('TREE.TQT', bytes(bad_size), 'TREE.TXT', 'Damaged: invalid decode tree size', date='—'),
        Fixture('SUM.TQT', bytes(bad_sum), 'SUM.TXT', 'Checksum mismatch', restored=letter, text=True),
        Fixture('WS.TQT', squeezer.squeeze(wordstar_text(30), 'WS.DOC'), 'WS.DOC', ok,
                restored=wordstar_text(30), text=True),
        Fixture('DATA.TQT', squeezer.squeeze(letter[:300] + b'\0' + letter[300:], 'DATA.TXT'), 'DATA.TXT', ok,
                restored=letter[:300] + b'\0' + letter[300:]),
        Fixture('README.TXT', guide_text, '—', neither, date='—', kind='—'),
        Fixture('ZERO.SQ', b'', '—', neither, date='—', kind='—'),
    ] + library_fixtures(squeezer, libraries, native, guide, guide_text)


def library_fixtures(squeezer, libraries, native, guide, guide_text):
    """A sound library of every kind of member, a damaged one, one whose
    directory runs past its end, and a library squeezed (.LQR)."""
    return [games_library(squeezer, libraries, guide, guide_text), damaged_library(squeezer, libraries, native),
            Fixture('CUTDIR.LBR', libraries.make([('A.TXT', letter_text(3), {})], '--entries', 32, '--cut', 700),
                    '—', 'Damaged library: its directory runs past the end of the file', kind='library'),
            squeezed_library(squeezer, libraries)]


def games_library(squeezer, libraries, guide, guide_text):
    readme, program, manual = letter_text(30), program_bytes(), wordstar_text(20)
    prog = squeezer.squeeze(program, 'PROG.COM') + date_stamp(1985, 1, 2, 3, 4, 6)
    crunched, lzh = b'\x76\xfe' + program[:700], b'\x76\xfdLZH' + program[700:900]
    guide_stamped = guide + date_stamp(1984, 7, 1, 12, 0, 0)
    readme_date = lbr_date(1986, 5, 4, 10, 20, 30)
    data = libraries.make([
        ('README.TXT', readme, {'created': readme_date, 'changed': readme_date}),
        ('GUIDE.TQT', guide_stamped, {}),
        ('PROG.CQM', prog, {'changed': lbr_date(1987, 9, 10, 8, 0, 0)}),
        ('GONE.TXT', readme, {'status': 0xFE}),
        ('PACMAN.COM', program, {'crc': 0}),
        ('MANUAL.TZT', crunched, {}),
        ('OLD.YQZ', lzh, {}),
        ('WS.DOC', manual, {}),
        ('CON.TXT', readme[:500], {}),
    ], '--entries', 16, '--dated', lbr_date(1988, 2, 29, 23, 59, 58))
    ok, taken_as_stored = 'CRC ok', lambda kind: f'{kind}, not restored: taken as stored'
    return Fixture('GAMES.LBR', data, '—', 'Library of 8 members; directory CRC ok', date='1988-02-29 23:59:58',
                   kind='library', folder='GAMES', members=[
        Member('README.TXT', 'stored', 'README.TXT', ok, '1986-05-04 10:20:30', readme, text=True),
        Member('GUIDE.TQT', 'squeezed', 'GUIDE.TXT', 'CRC ok; checksum ok', '1984-07-01 12:00:00', guide_text,
               text=True, size_note=f'from {len(guide_stamped):,} bytes'),
        Member('PROG.CQM', 'squeezed', 'PROG.COM', 'CRC ok; checksum ok', '1987-09-10 08:00:00', program,
               size_note=f'from {len(prog):,} bytes'),
        Member('PACMAN.COM', 'stored', 'PACMAN.COM', 'CRC not recorded', restored=program),
        Member('MANUAL.TZT', 'crunched', 'MANUAL.TZT', 'CRC ok; crunched: not restored', restored=crunched,
               note=taken_as_stored('crunched')),
        Member('OLD.YQZ', 'LZH', 'OLD.YQZ', 'CRC ok; LZH: not restored', restored=lzh, note=taken_as_stored('LZH')),
        Member('WS.DOC', 'stored', 'WS.DOC', ok, restored=manual, text=True),
        Member('_CON.TXT', 'stored', '_CON.TXT', ok, restored=readme[:500], text=True),
    ])


def damaged_library(squeezer, libraries, native):
    """Two members laid over each other, a wrong CRC, a pad count above 127,
    the directory's CRC wrong, and a squeezed member cut by the file's end."""
    first, second, wrong = (letter_text(lines)[:100] for lines in (3, 4, 5))
    long_letter = letter_text(200)
    cut_member = squeezer.squeeze(long_letter, 'T.TXT')
    # Two sectors of directory; A, then B over it at sector 2, W at 3, P at 4, T at 5.
    cut_at = 5 * 128 + len(cut_member) // 2
    data = libraries.make([
        ('A.TXT', first, {}), ('B.TXT', second, {'index': 2}), ('W.TXT', wrong, {'crc': 4660}),
        ('P.TXT', wrong, {'pad': 200}), ('T.TQT', cut_member, {}),
    ], '--directory-crc', 1, '--cut', cut_at)
    cut_bytes = native(cut_member[:cut_at - 5 * 128])[1]
    assert 0 < len(cut_bytes) < len(long_letter)
    return Fixture('DAMAGED.LBR', data, '—', 'Damaged library of 5 members; directory CRC mismatch; 2 members '
                   'overlap; 4 members damaged; 1 member with a CRC or checksum mismatch', kind='library',
                   folder='DAMAGED', members=[
        Member('A.TXT', 'stored', 'A.TXT', 'Overlaps B.TXT; CRC mismatch', restored=second, text=True),
        Member('B.TXT', 'stored', 'B.TXT', 'Overlaps A.TXT; CRC ok', restored=second, text=True),
        Member('W.TXT', 'stored', 'W.TXT', 'CRC mismatch', restored=wrong, text=True),
        Member('P.TXT', 'stored', 'P.TXT', 'Invalid pad count; CRC ok', restored=padded(wrong), text=True),
        Member('T.TQT', 'squeezed', 'T.TXT', 'Member runs past the end of the library; CRC mismatch; damaged: '
               'input ends before the end code', restored=cut_bytes, text=True, partial=True,
               size_note=f'from {len(cut_member):,} bytes'),
    ])


def squeezed_library(squeezer, libraries):
    note, sub = letter_text(5), letter_text(12)
    note_date = lbr_date(1983, 11, 5, 9, 30, 0)
    library = libraries.make([('NOTE.TXT', note, {'created': note_date}),
                              ('SUB.TQT', squeezer.squeeze(sub, 'SUB.TXT'), {})])
    return Fixture('STUFF.LQR', squeezer.squeeze(library, 'STUFF.LBR') + date_stamp(1990, 1, 2, 3, 4, 6),
                   'STUFF.LBR', 'Checksum ok; library of 2 members; directory CRC ok', date='1990-01-02 03:04:06',
                   restored=library, kind='squeezed library', folder='STUFF', members=[
        Member('NOTE.TXT', 'stored', 'NOTE.TXT', 'CRC ok', '1983-11-05 09:30:00', note, text=True),
        Member('SUB.TQT', 'squeezed', 'SUB.TXT', 'CRC ok; checksum ok', restored=sub, text=True,
               size_note=f'from {len(squeezer.squeeze(sub, "SUB.TXT")):,} bytes'),
    ])
