"""The files that the page test gives the page, made by the project's own
squeezer (tools/sqsqueeze), some then altered by hand as the format lays
them out, and what the page must show for each."""
import dataclasses
import hashlib
import pathlib
import random
import struct
import subprocess


@dataclasses.dataclass
class Fixture:
    file_name: str          # the name the page is given
    data: bytes             # the file's bytes
    name: str               # what "Restored as" shows ('—': nothing)
    result: str             # what "Result" shows
    date: str = 'none'      # what "Date stamp" shows
    restored: bytes = None  # the bytes to take; None: nothing to take
    text: bool = False      # whether it looks like text (a view, the clean-up)
    partial: bool = False   # taken as NAME.partial

    @property
    def download(self):
        if self.restored is None:
            return None
        return self.name + '.partial' if self.partial else self.name

    @property
    def sha256(self):
        return None if self.restored is None else hashlib.sha256(self.restored).hexdigest()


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


def letter_text(lines):
    """A CP/M text: lines ending in CR LF, the end mark 0x1A, the last record filled with 0x1A."""
    rng = random.Random(lines)
    words = ['dear', 'friend', 'the', 'disk', 'arrived', 'with', 'files', 'squeezed', 'on', 'a', 'CP/M', 'machine']
    body = b''.join((' '.join(rng.choices(words, k=9)) + '\r\n').encode() for _ in range(lines))
    body += b'\x1a'
    return body + b'\x1a' * (-len(body) % 128)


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


def fixtures(squeezer, example, native):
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
    ok = 'Checksum ok'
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
        Fixture('EMPTY.TQT', squeezer.squeeze(b'', 'EMPTY.TXT'), 'EMPTY.TXT', ok, restored=b''),
        Fixture('CUT.TQT', cut, 'CUT.TXT', 'Damaged: input ends before the end code', date='—',
                restored=cut_bytes, text=True, partial=True),
        Fixture('TREE.TQT', bytes(bad_size), 'TREE.TXT', 'Damaged: invalid decode tree size', date='—'),
        Fixture('SUM.TQT', bytes(bad_sum), 'SUM.TXT', 'Checksum mismatch', restored=letter, text=True),
        Fixture('README.TXT', guide_text, '—', 'Not a squeezed file', date='—'),
        Fixture('ZERO.SQ', b'', '—', 'Not a squeezed file', date='—'),
    ]
