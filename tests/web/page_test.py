#!/usr/bin/env python3
"""The page in a real browser: headless Chromium driven by Selenium, the
page served on 127.0.0.1 by a server of this test and opened from the disk
(file://). Each way, files are given through the file input and through a
dropped DataTransfer; every row, every restored byte (the page's SHA-256 and
the downloaded files), the text view and clean-up, the zip, a 32 MB file,
the keyboard, the console and every request are checked. Prints the restore
time of the 32 MB file beside the same library built natively, the time to
ready, and a closing line "N passed, N failed". Exits 77 (skipped) when
Chromium, chromedriver, Selenium or the built page is missing.

  page_test.py --page FOLDER --squeezer SQSQUEEZE --library MAKE_LIBRARY
               --native NATIVE_RESTORE --example GUIDE.SQ [--missing REASON] [--screenshot PNG]
"""
import argparse
import dataclasses
import pathlib
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import fixtures  # noqa: E402
from browser import find_program  # noqa: E402
from session import By, Session  # noqa: E402

SKIPPED = 77
SCREENSHOT_FILES = ('LETTER.TQT', 'PROG.CQM', 'GAMES.LBR', 'CUT.TQT')
BIG_BYTES = 32_000_000


class Checks:
    """Counts the checks; prints each that fails."""

    def __init__(self):
        self.passed = self.failed = 0

    def __call__(self, condition, what, detail=''):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            print(f'FAIL: {what}' + (f': {detail}' if detail else ''))
        return condition


def expected_summary(table):
    results = [fixture.result for fixture in table]
    libraries = sum(result.startswith(('Library', 'Checksum ok; library')) for result in results)
    counts = [(results.count('Checksum ok'), 'restored', 'restored'), (libraries, 'library', 'libraries'),
              (results.count('Checksum mismatch'), 'with a checksum mismatch', 'with a checksum mismatch'),
              (sum(result.startswith('Damaged') for result in results), 'damaged', 'damaged'),
              (results.count('Neither squeezed nor a library'), 'neither squeezed nor a library',
               'neither squeezed nor libraries')]
    return f'{len(table)} files: ' + ', '.join(f'{n} {one if n == 1 else more}' for n, one, more in counts if n) + '.'


def run_session(way, args, work, check, table, big, native_time):
    session = Session(way, args, work, check, table, big)
    try:
        session.open()
        # A few files first, for the screenshot; then the others, chosen and dropped.
        given = [f for f in table if not f.file_name.startswith('dropped-')]
        first = [f for f in given if f.file_name in SCREENSHOT_FILES]
        session.choose(first)
        if way == 'http':
            session.wait_for_rows(len(first))
            session.take_screenshot(args.screenshot, first)
        session.choose([f for f in given if f not in first])
        session.drop([f for f in table if f.file_name.startswith('dropped-')])
        rows = session.wait_for_rows(len(table))
        session.check_rows(rows)
        summary = session.element('#status').text
        check(summary == expected_summary(table), f'{way}: the live region sums up', summary)
        session.check_downloads(cleaned=False)
        if way == 'http':
            session.check_access()
        session.switch_clean_up(by_keyboard=way == 'http')
        session.check_downloads(cleaned=True)
        session.check_view(next(f for f in table if f.file_name == 'LETTER.TQT'))
        session.check_zip()
        if way == 'http':
            session.check_screens()
        big_times = session.check_big(native_time)
        session.check_quiet()
        return session.ready_ms, big_times
    finally:
        session.close()


def native_restorer(program, folder):
    def restore(data):
        given, out = folder / 'native-in', folder / 'native-out'
        given.write_bytes(data)
        status, _, millis = subprocess.run([program, given, out], check=True, capture_output=True,
                                           text=True).stdout.split()
        return int(status), out.read_bytes(), float(millis)
    return restore


def skip(reason):
    print(f'web_page: skipped: {reason}')
    sys.exit(SKIPPED)


def main():
    parser = argparse.ArgumentParser()
    for option in ('--page', '--missing', '--squeezer', '--library', '--native', '--example', '--screenshot'):
        parser.add_argument(option, default='')
    args = parser.parse_args()
    if args.missing or not (pathlib.Path(args.page) / 'index.html').is_file():
        skip(args.missing or f'no page in {args.page}')
    if By is None:
        skip(f'Selenium is not installed for {sys.executable} (python3-selenium)')
    args.chromium = find_program('SQRESTORE_CHROMIUM', 'chromium', 'chromium-browser', 'google-chrome')
    args.chromedriver = find_program('SQRESTORE_CHROMEDRIVER', 'chromedriver')
    if not args.chromium or not args.chromedriver:
        skip('Chromium or chromedriver is not on PATH (chromium, chromium-driver)')

    check = Checks()
    with tempfile.TemporaryDirectory(prefix='page-test-') as scratch:
        work = pathlib.Path(scratch)
        native = native_restorer(args.native, work)
        squeezer = fixtures.Squeezer(args.squeezer, work)
        libraries = fixtures.LibraryMaker(args.library, work)
        table = fixtures.fixtures(squeezer, libraries, args.example, native)
        for fixture in table:
            status, data, _ = native(fixture.data)
            if fixture.restored is not None:
                check(data == fixture.restored, f'native: {fixture.file_name} restores as the page must')
        by_name = {f.file_name: f for f in table}
        table += [dataclasses.replace(by_name['GUIDE.SQ'], file_name='dropped-guide.sq'),
                  dataclasses.replace(by_name['LETTER.TQT'], file_name='dropped-LETTER.TQT')]
        big_text = fixtures.big_text(BIG_BYTES)
        big = fixtures.Fixture('BIG.TQT', squeezer.squeeze(big_text, 'BIG.TXT'), 'BIG.TXT', 'Checksum ok',
                               restored=big_text, text=True)
        native_times = []

        def native_time():
            native_times.append(native(big.data)[2])
            return native_times[-1]
        figures = {way: run_session(way, args, work, check, table, big, native_time) for way in ('http', 'file')}

    page_times = []
    for way, (ready_ms, (times, _)) in figures.items():
        print(f'{way}: ready {ready_ms:.0f} ms after asking for the page; the 32 MB file restored in '
              + ', '.join(f'{ms:.0f}' for ms in times) + ' ms')
        page_times += times
    page_ms, native_ms = statistics.median(page_times), statistics.median(native_times)
    print(f'the 32 MB file, median of {len(page_times)} restores in the page: {page_ms:.1f} ms; '
          f'of {len(native_times)} natively, each before one in the page: {native_ms:.1f} ms; '
          f'native time / page time: {native_ms / page_ms:.2f} (target 0.8 or more)')
    print(f'{check.passed} passed, {check.failed} failed')
    return 0 if check.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
