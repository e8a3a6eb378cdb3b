"""One browser over the page, opened one way, and the checks made there:
the rows, the downloads, the text view and clean-up, the zip, the 32 MB
file, the names and keys for people who use a screen reader or a keyboard,
the phone-sized window and both schemes, the console and the requests."""
import base64
import datetime
import pathlib
import re
import time
import zipfile

import fixtures
from browser import Browser, PageServer

try:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:  # the page test is skipped, and says why
    By = None

BIG_ROUNDS = 5   # restores of the 32 MB file in each way, for its time
FINAL_STATES = ('restored', 'library', 'mismatch', 'damaged', 'not-squeezed', 'failed')

# Each file's group of rows: the file's row, then its members'.
ROWS = """const read = row => {
  const cell = key => row.querySelector('.cell-' + key);
  const link = row.querySelector('a.save');
  const note = key => cell(key).querySelector('.note') ? cell(key).querySelector('.note').textContent : '';
  return {state: row.dataset.state, file: cell('file').textContent, kind: cell('kind').textContent,
          name: cell('name').firstChild ? cell('name').firstChild.textContent : '',
          sha256: cell('name').querySelector('code') ? cell('name').querySelector('code').textContent : null,
          size: cell('size').firstChild ? cell('size').firstChild.textContent : '', sizeNote: note('size'),
          result: cell('result').textContent, date: cell('date').textContent,
          time: cell('time').textContent, download: link ? link.download : null,
          note: note('take'), view: row.querySelector('button.view') !== null};
};
return Array.from(document.querySelectorAll('#results tbody.entry'), group => ({
  ...read(group.querySelector('tr.file-row')),
  members: Array.from(group.querySelectorAll('tr.member-row'), read)}));"""

DROP = """const [files] = arguments;
const transfer = new DataTransfer();
for (const {name, data} of files) {
  transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));
}
const zone = document.getElementById('drop-zone');
for (const type of ['dragenter', 'dragover', 'drop']) {
  zone.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
}"""

# The element at a selector in a file's row, or in its member's; null when there is none.
ROW_ELEMENT = """const [file, member, css] = arguments;
for (const group of document.querySelectorAll('#results tbody.entry')) {
  if (group.querySelector('tr.file-row .cell-file').textContent !== file) continue;
  for (const row of group.querySelectorAll(member === null ? 'tr.file-row' : 'tr.member-row')) {
    if (member !== null && row.querySelector('.cell-file').textContent !== member) continue;
    return row.querySelector(css);
  }
}
return null;"""

# Records which rows ever showed a progress bar.
WATCH_PROGRESS = """window.progressShown = new Set();
new MutationObserver(() => {
  for (const bar of document.querySelectorAll('#results progress')) {
    window.progressShown.add(bar.closest('tr').querySelector('.cell-file').textContent);
  }
}).observe(document.getElementById('results'), {subtree: true, childList: true});"""


class Session:
    """One browser over the page opened one way: 'http' (served by a server
    of the test) or 'file' (from the disk)."""

    def __init__(self, way, args, work, check, table, big):
        self.way, self.args, self.check, self.table, self.big = way, args, check, table, big
        self.work = work / way
        self.server = PageServer(args.page) if way == 'http' else None
        self.base = self.server.url if self.server else pathlib.Path(args.page).resolve().as_uri() + '/'
        self.browser = Browser(args.chromium, args.chromedriver, self.work / 'browser')
        self.inputs = self.work / 'inputs'
        self.inputs.mkdir()

    def close(self):
        self.browser.quit()
        if self.server:
            self.server.stop()

    def open(self):
        started = time.perf_counter()
        self.browser.driver.get(self.base + 'index.html')
        ready = self.browser.wait(lambda: self.browser.run('return document.body.dataset.state') == 'ready', 20)
        self.ready_ms = (time.perf_counter() - started) * 1000
        self.check(ready, f'{self.way}: the page gets ready')
        self.browser.run(WATCH_PROGRESS)

    def rows(self):
        return {row['file']: row for row in self.browser.run(ROWS)}

    def wait_for_rows(self, count):
        def done():
            rows = self.rows()
            return rows if len(rows) == count and all(r['state'] in FINAL_STATES for r in rows.values()) else None
        return self.browser.wait(done, 90, 0.02) or self.rows()

    def choose(self, fixtures_given):
        paths = []
        for fixture in fixtures_given:
            path = self.inputs / fixture.file_name
            path.write_bytes(fixture.data)
            paths.append(str(path))
        self.browser.driver.find_element(By.ID, 'file-input').send_keys('\n'.join(paths))

    def drop(self, fixtures_given):
        files = [{'name': f.file_name, 'data': base64.b64encode(f.data).decode()} for f in fixtures_given]
        self.browser.run(DROP, files)

    def element(self, css):
        return self.browser.driver.find_element(By.CSS_SELECTOR, css)

    def row_element(self, file_name, css, member=None):
        """The element at `css` in the row of the file, or of its member; None when there is none."""
        return self.browser.run(ROW_ELEMENT, file_name, member, css)

    def takeables(self):
        """Every file and member that the page offers: (fixture, member or
        None, what it is called in a check)."""
        for fixture in self.table:
            yield fixture, None, fixture.file_name
            for member in fixture.members:
                yield member, fixture, f'{fixture.file_name}: {member.name}'

    def check_rows(self, rows):
        check, way = self.check, self.way
        for fixture in self.table:
            row = rows.get(fixture.file_name)
            if not check(row is not None, f'{way}: a row for {fixture.file_name}'):
                continue
            what = f'{way}: {fixture.file_name}'
            check(row['kind'] == fixture.kind, f'{what}: kind', row['kind'])
            check(row['name'] == fixture.name, f'{what}: restored as', row['name'])
            check(row['size'].startswith(fixture.size), f'{what}: size', row['size'])
            check(row['time'].endswith(' ms'), f'{what}: time taken', row['time'])
            self.check_takeable(what, row, fixture)
            if fixture.kind.endswith('library'):
                members = f'{len(fixture.members)} member' + ('s' if len(fixture.members) != 1 else '')
                check(row['sizeNote'] == (members if fixture.members else ''), f'{what}: members counted',
                      row['sizeNote'])
            names = [member['file'] for member in row['members']]
            if not check(names == [member.name for member in fixture.members], f'{what}: the members\' rows', names):
                continue
            for member, shown in zip(fixture.members, row['members']):
                self.check_member(f'{what}: {member.name}', shown, member)

    def check_member(self, what, row, member):
        check = self.check
        check(row['kind'] == member.kind, f'{what}: kind', row['kind'])
        check(row['name'] == member.taken_as, f'{what}: restored as', row['name'])
        size = f'{len(member.restored or b""):,} byte'
        check(row['size'].startswith(size) and row['sizeNote'] == member.size_note, f'{what}: size',
              (row['size'], row['sizeNote']))
        check(row['time'] == '—', f'{what}: no time of its own', row['time'])
        check(row['note'] == member.note or member.partial, f'{what}: the note on the download', row['note'])
        self.check_takeable(what, row, member)

    def check_takeable(self, what, row, fixture):
        """What file and member rows alike show of their outcome and offer."""
        check = self.check
        check(row['result'] == fixture.result, f'{what}: result', row['result'])
        check(row['date'] == fixture.date, f'{what}: date', row['date'])
        check(row['download'] == fixture.download, f'{what}: download name', row['download'])
        check(row['view'] == (fixture.text and fixture.download is not None), f'{what}: view offered for text only')
        if fixture.restored is not None:
            check(row['sha256'] == fixture.sha256, f'{what}: SHA-256 of the restored bytes in the page')
        if fixture.partial:
            check('the part before the damage' in row['note'], f'{what}: marked as the part before the damage')

    def check_downloads(self, cleaned):
        for fixture, library, what in self.takeables():
            if fixture.download is None:
                continue
            expected = fixtures.clean_text(fixture.restored) if cleaned and fixture.text else fixture.restored
            file_name, member = (library.file_name, fixture.name) if library else (fixture.file_name, None)
            what = f'{self.way}: download of {what}' + (' cleaned' if cleaned else '')
            # The link of a cleaned text comes once the text is cleaned.
            link = self.browser.wait(lambda: self.row_element(file_name, 'a.save', member), 10)
            path = self.browser.download(link.click) if link else None
            if self.check(path is not None, f'{what} arrives'):
                self.check(path.name == fixture.download, f'{what}: file name', path.name)
                self.check(path.read_bytes() == expected, f'{what}: bytes')

    def switch_clean_up(self, by_keyboard):
        switch = self.element('#clean-text')
        if by_keyboard:
            switch.send_keys(Keys.SPACE)
        else:
            switch.click()
        self.browser.wait(lambda: all('text cleaned up' in row['note'] for group in self.rows().values()
                                      for row in [group, *group['members']] if row['view']), 20)

    def check_view(self, fixture):
        """The text of `fixture` in the panel by keyboard: Enter opens it, Escape closes it."""
        button = self.row_element(fixture.file_name, 'button.view')
        button.send_keys(Keys.ENTER)
        shown = self.browser.wait(lambda: self.browser.run(
            "return !document.getElementById('viewer').hidden && document.activeElement.id"), 10)
        self.check(shown == 'viewer-title', f'{self.way}: the view opens with the focus on its title', shown)
        text = self.element('#viewer-text').get_attribute('textContent')
        expected = fixtures.clean_text(fixture.restored).decode('cp1252')
        self.check(text == expected, f'{self.way}: the view shows the cleaned text of {fixture.file_name}')
        self.browser.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        back = self.browser.run("return document.getElementById('viewer').hidden && document.activeElement")
        self.check(back == button, f'{self.way}: Escape closes the view and gives the focus back')

    def check_zip(self):
        path = self.browser.download(lambda: self.element('#download-all').click(), 60)
        if not self.check(path is not None and path.name == 'restored.zip', f'{self.way}: the zip arrives'):
            return
        # Every file and member taken whole, the members in their library's
        # folder; the dropped copies come second under their names.
        expected = {}
        for fixture, library, _ in self.takeables():
            if not fixture.zipped:
                continue
            name = f'{library.folder}/{fixture.download}' if library else fixture.name
            if not library and fixture.file_name.startswith('dropped-'):
                stem, extension = name.rsplit('.', 1)
                name = f'{stem} (2).{extension}'
            expected[name] = fixture
        with zipfile.ZipFile(path) as archive:
            infos = {info.filename: info for info in archive.infolist()}
            self.check(sorted(infos) == sorted(expected), f'{self.way}: the zip holds every restored file',
                       sorted(infos))
            now = datetime.datetime.now()
            for name, fixture in expected.items():
                if name not in infos:
                    continue
                data = archive.read(name)
                wanted = fixtures.clean_text(fixture.restored) if fixture.text else fixture.restored
                self.check(data == wanted, f'{self.way}: zip entry {name}: bytes (text cleaned)')
                when = datetime.datetime(*infos[name].date_time)
                if fixture.date != 'none':
                    self.check(when.strftime('%Y-%m-%d %H:%M:%S') == fixture.date,
                               f'{self.way}: zip entry {name}: dated by its own date', when)
                else:
                    self.check(abs((now - when).total_seconds()) < 300, f'{self.way}: zip entry {name}: dated now',
                               when)

    def check_big(self, native_time):
        """The 32 MB file: restored, checked, downloaded cleaned; then
        restored again BIG_ROUNDS - 1 times, each after one native restore
        (`native_time()`, its milliseconds). The page's times and the
        native ones, in milliseconds."""
        times = [self.restore_big()]
        rows = self.rows()
        row = rows.get(self.big.file_name, {})
        what = f'{self.way}: the 32 MB file'
        self.check(row.get('result') == 'Checksum ok', f'{what} restores', row.get('result'))
        self.check(row.get('sha256') == self.big.sha256, f'{what}: SHA-256 in the page')
        shown = self.browser.run('return Array.from(window.progressShown)')
        self.check(shown == [self.big.file_name], f'{what} alone shows a progress bar', shown)
        link = self.row_element(self.big.file_name, 'a.save')
        path = self.browser.download(link.click, 60) if link else None
        self.check(path is not None and path.read_bytes() == fixtures.clean_text(self.big.restored),
                   f'{what}: downloaded, cleaned')
        native_times = []
        for _ in range(BIG_ROUNDS - 1):
            native_times.append(native_time())
            times.append(self.restore_big())
        return times, native_times

    def restore_big(self):
        """Gives the page the 32 MB file once more; the time its row shows,
        once the row offers the file (and the worker that cleaned it is
        free again)."""
        self.choose([self.big])
        time_shown = f"""const rows = Array.from(document.querySelectorAll('#results tr.file-row'))
          .filter(row => row.querySelector('.cell-file').textContent === '{self.big.file_name}');
        return rows.length === arguments[0] && rows[rows.length - 1].querySelector('a.save')
          ? rows[rows.length - 1].querySelector('.cell-time').textContent : null;"""
        self.big_rounds = getattr(self, 'big_rounds', 0) + 1
        shown = self.browser.wait(lambda: self.browser.run(time_shown, self.big_rounds), 90, 0.01)
        self.check(shown is not None, f'{self.way}: the 32 MB file restored, round {self.big_rounds}')
        return float(shown.split()[0].replace(',', '')) if shown else float('nan')

    def check_access(self):
        """Names for a screen reader, the live region, the keyboard's order."""
        names = {'#file-input': 'Choose or drop files', '#download-all': 'Download all as a zip'}
        for css, name in names.items():
            self.check(self.element(css).accessible_name == name, f'{self.way}: accessible name of {css}',
                       self.element(css).accessible_name)
        self.check(self.element('#clean-text').accessible_name.startswith('Clean up CP/M text'),
                   f'{self.way}: the clean-up switch is named by its label')
        self.check(self.element('#clean-text').aria_role == 'switch', f'{self.way}: the clean-up is a switch')
        self.check(self.element('#status').aria_role == 'status', f'{self.way}: results in a live region')
        self.check(self.row_element('LETTER.TQT', 'button.view').accessible_name == 'View the text of LETTER.TXT',
                   f'{self.way}: the view button names its file')
        self.element('h1').click()   # Tab goes on from the place clicked last
        order = []
        for _ in range(3):
            ActionChains(self.browser.driver).send_keys(Keys.TAB).perform()
            order.append(self.browser.run('return document.activeElement.id'))
        self.check(order == ['file-input', 'clean-text', 'download-all'], f'{self.way}: the order of Tab', order)

    def take_screenshot(self, screenshot, shown):
        """The page, whole, into the file `screenshot` (when one is named),
        once the rows of the fixtures `shown` offer their files."""
        if not screenshot:
            return
        offered = sum(f.download is not None for f in shown) + sum(m.download is not None for f in shown
                                                                   for m in f.members)
        self.browser.wait(lambda: self.browser.run("return document.querySelectorAll('a.save').length") == offered, 20)
        driver = self.browser.driver
        # The window as high as the page, less what the window's frame takes.
        missing = 'return document.documentElement.scrollHeight - window.innerHeight'
        driver.set_window_size(1280, 1000 + self.browser.run(missing))
        driver.set_window_size(1280, driver.get_window_size()['height'] + self.browser.run(missing))
        self.browser.run('window.scrollTo(0, 0)')
        driver.save_screenshot(screenshot)
        driver.set_window_size(1280, 1000)

    def check_screens(self):
        """A phone-sized window and the dark scheme."""
        driver = self.browser.driver
        driver.set_window_size(390, 844)
        fits = self.browser.run('return document.documentElement.scrollWidth <= window.innerWidth')
        self.check(fits, f'{self.way}: nothing wider than a phone-sized window')
        cards = self.browser.run("return getComputedStyle(document.querySelector('tr.file-row')).display")
        self.check(cards == 'block', f'{self.way}: each file a card on a phone', cards)
        background = "return getComputedStyle(document.body).backgroundColor"
        light = self.browser.run(background)
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                               {'features': [{'name': 'prefers-color-scheme', 'value': 'dark'}]})
        dark = self.browser.run(background)
        self.check(brightness(light) > 0.8 and brightness(dark) < 0.2, f'{self.way}: light and dark schemes',
                   f'{light}, {dark}')
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})
        driver.set_window_size(1280, 1000)

    def check_quiet(self):
        """No console message, and no request beyond the page's own files."""
        console = self.browser.console()
        self.check(not console, f'{self.way}: nothing on the console', console)
        urls = self.browser.requested_urls(self.base)
        urls += self.browser.run("return performance.getEntriesByType('resource').map(entry => entry.name)")
        foreign = [url for url in urls if not url.startswith((self.base, 'blob:', 'data:'))]
        self.check(urls and not foreign, f'{self.way}: requests only for the page\'s own files', foreign)
        if self.server:
            page_files = {f'/{path.name}' for path in pathlib.Path(self.args.page).iterdir()}
            odd = [(path, code) for path, code in self.server.requests if path not in page_files or code != 200]
            self.check(self.server.requests and not odd, f'{self.way}: the server answered the page\'s files alone',
                       odd)


def brightness(css_color):
    red, green, blue = (int(part) for part in re.findall(r'\d+', css_color)[:3])
    return (red + green + blue) / 765
