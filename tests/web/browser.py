"""Headless Chromium for the page test, driven by Selenium through
chromedriver, started as this machine needs it: no background networking,
a fresh profile, the sandbox off only when running as root. Also the local
server that serves the page, which records every request it answers."""
import functools
import http.server
import json
import os
import pathlib
import shutil
import threading
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:  # the page test is skipped without Selenium
    webdriver = None


def find_program(setting, *names):
    """The program named by the environment variable `setting`, else the first of `names` on PATH."""
    if os.environ.get(setting):
        return shutil.which(os.environ[setting])
    return next((found for found in map(shutil.which, names) if found), None)


def chromium_flags(profile):
    flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', f'--user-data-dir={profile}', '--window-size=1280,1000']
    # Chromium's sandbox cannot run as root; users are not root, so it stays on for them.
    if hasattr(os, 'geteuid') and os.geteuid() == 0:
        flags.append('--no-sandbox')
    return flags


class Browser:
    def __init__(self, chromium, chromedriver, folder):
        self.folder = pathlib.Path(folder)
        self.folder.mkdir(parents=True)
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in chromium_flags(self.folder / 'profile'):
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        service = Service(chromedriver, log_path=str(self.folder / 'chromedriver.log'))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.downloads = 0

    def quit(self):
        self.driver.quit()

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def wait(self, what, timeout=60, step=0.005):
        """Waits until `what()` is true; returns its value, or None after `timeout` seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = what()
            if value:
                return value
            time.sleep(step)
        return None

    def download_folder(self):
        """A new empty folder that the next downloads go to."""
        self.downloads += 1
        folder = self.folder / f'downloads-{self.downloads}'
        folder.mkdir()
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': str(folder)})
        return folder

    def download(self, click, timeout=30):
        """Runs `click`, which starts one download; the downloaded file's path,
        or None. Chromium drops one download now and then when many come
        within a few seconds (about every eleventh): when none has begun after
        a while, `click` is run once more."""
        folder = self.download_folder()
        click()
        if not self.wait(lambda: any(folder.iterdir()), 2, 0.01):
            click()

        def finished():
            files = [path for path in folder.iterdir() if not path.name.endswith('.crdownload')]
            return files[0] if len(files) == 1 and not any(folder.glob('*.crdownload')) else None
        return self.wait(finished, timeout, 0.01)

    def console(self):
        """The console's entries since the last call."""
        return self.driver.get_log('browser')

    def requested_urls(self, base):
        """The URLs that the page at `base` (and its workers) asked for since
        the last call; Chromium's own pages (chrome://) are not the page's."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                if message['params'].get('documentURL', '').startswith((base, 'blob:')):
                    urls.append(message['params']['request']['url'])
            elif message['method'] == 'Network.webSocketCreated':
                urls.append(message['params']['url'])
        return urls


class PageServer:
    """The page's folder served on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_request(self, code='-', size='-'):
                server.requests.append((self.path, int(code) if str(code).isdigit() else code))

            def log_message(self, *arguments):
                pass

        handler = functools.partial(Handler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = f'http://127.0.0.1:{self.httpd.server_address[1]}/'
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
