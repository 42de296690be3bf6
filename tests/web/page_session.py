"""What the page's browser tests share: the page served from dist/, a headless Chromium driving
it, and the native program to compare with. Each test runs under the suite's reaper, which
ends whatever the test leaves running; the test itself still quits what it starts: the
server, the browser and the scratch folder are context managers, ended as its block ends.
"""
import base64
import contextlib
import functools
import http.server
import json
import os
import shutil
import struct
import sys
import tempfile
import threading
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../support'))
from bounded_wait import run_bounded, until  # noqa: E402

WIDTH, HEIGHT = 592, 660
CHROMIUM = '/usr/bin/chromium'
CHROMIUM_FLAGS = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--no-sandbox', '--lang=en-US']


class Server:
    """dist/ over HTTP on 127.0.0.1, on a free port; remembers every request that failed."""

    def __init__(self, folder):
        self.failed = []
        failed = self.failed

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              '.wasm': 'application/wasm',
                              '.webmanifest': 'application/manifest+json',
                              '.js': 'text/javascript'}

            def log_message(self, *args):
                pass

            def log_request(self, code='-', size='-'):
                if str(code) >= '400':
                    failed.append(f'{self.path}: {code}')

        self.httpd = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f'http://127.0.0.1:{self.httpd.server_address[1]}/'

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


@contextlib.contextmanager
def removed_at_end(folder):
    """The scratch folder stays for the block, and goes however the block ends."""
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Browser:
    """A headless Chromium on a page, at a viewport size, as a desktop or as a touch phone."""

    def __init__(self, scratch, width, height, mobile=False, scripts=()):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in CHROMIUM_FLAGS + ['--user-data-dir=' + tempfile.mkdtemp(dir=scratch)]:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(20)
        self.driver.set_page_load_timeout(30)
        self.downloads = tempfile.mkdtemp(dir=scratch)
        self.cdp('Browser.setDownloadBehavior', behavior='allow', downloadPath=self.downloads)
        self.resize(width, height, mobile)
        if mobile:
            self.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        for script in scripts:
            self.cdp('Page.addScriptToEvaluateOnNewDocument', source=script)

    def resize(self, width, height, mobile=False):
        self.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height,
                 deviceScaleFactor=3 if mobile else 1, mobile=mobile)

    def open(self, url):
        self.driver.get(url)
        self.wait_for('typeof Module == "object" && Module.framesShown >= 1', 'the first frame')

    def quit(self):
        self.driver.quit()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.quit()

    def cdp(self, command, **arguments):
        return self.driver.execute_cdp_cmd(command, arguments)

    def js(self, script, *arguments):
        return self.driver.execute_script('return ' + script, *arguments)

    def wait_for(self, condition, what, seconds=60):
        """Waits for the page's state; the deadline only catches a hang."""
        if not until(lambda: self.js(condition), seconds):
            raise AssertionError('timed out waiting for ' + what)

    def key(self, kind, key, code, key_code, modifiers=0):
        self.cdp('Input.dispatchKeyEvent', type=kind, key=key, code=code,
                 windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code,
                 modifiers=modifiers)

    def press(self, key, code, key_code, modifiers=0):
        self.key('rawKeyDown', key, code, key_code, modifiers)
        self.key('keyUp', key, code, key_code, modifiers)

    def touch(self, kind, *points):
        """Touch points as (id, x, y); each event lists the fingers still down."""
        self.cdp('Input.dispatchTouchEvent', type=kind,
                 touchPoints=[{'id': n, 'x': x, 'y': y} for n, x, y in points])

    def centre(self, selector):
        box = self.js('document.querySelector(arguments[0]).getBoundingClientRect().toJSON()',
                      selector)
        return box['x'] + box['width'] / 2, box['y'] + box['height'] / 2

    def recording(self):
        return self.js('Module.UTF8ToString(Module._web_recording())')

    def trace(self):
        return self.js('Module.UTF8ToString(Module._web_trace())')

    def last_state(self):
        lines = self.trace().splitlines()
        return json.loads(lines[-1]) if lines else {}

    def canvas(self):
        """The canvas's RGB bytes, as the page shows them."""
        data = self.driver.execute_script('''
            const canvas = document.getElementById('screen');
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < rgba.length; i += 4)
              text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
            return [canvas.width, canvas.height, btoa(text)];''')
        return (data[0], data[1]), base64.b64decode(data[2])

    def screenshot(self, path):
        shot = self.cdp('Page.captureScreenshot', format='png')
        with open(path, 'wb') as file:
            file.write(base64.b64decode(shot['data']))

    def console_errors(self):
        return [entry['message'] for entry in self.driver.get_log('browser')
                if entry['level'] == 'SEVERE']


def png_pixels(path):
    """The RGB rows of an 8-bit RGB or RGBA, non-interlaced PNG, as bytes."""
    data = open(path, 'rb').read()
    position, chunks, size, channels = 8, b'', None, 3
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            size = struct.unpack('>II', body[:8])
            assert body[8] == 8 and body[9] in (2, 6) and body[12] == 0, 'not 8-bit RGB(A)'
            channels = 3 if body[9] == 2 else 4
        elif kind == b'IDAT':
            chunks += body
        position += 12 + length
    width, height = size
    raw, stride, out = zlib.decompress(chunks), width * channels, bytearray()
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        out += row if channels == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3)
        previous = row
    return (width, height), bytes(out)


def run_native(native, scratch, replay_text, name, shots=False):
    """The native program headless on a replay: its first shot's pixels (if asked) and trace."""
    replay = os.path.join(scratch, name + '.replay')
    with open(replay, 'w') as file:
        file.write(replay_text)
    folder = os.path.join(scratch, name)
    args = [native, '--headless', '--replay', replay, '--trace', '-']
    if shots:
        os.makedirs(folder, exist_ok=True)
        args += ['--shots', folder]
    result = run_bounded(args, capture_output=True, text=True, check=True)
    return (png_pixels(os.path.join(folder, 'shot-0001.png')) if shots else None), result.stdout


class Checks:
    """Named checks, each printed as it is made; the test fails if any did."""

    def __init__(self):
        self.failures = []
        self.count = 0

    def __call__(self, ok, what):
        self.count += 1
        if not ok:
            self.failures.append(what)
        print(('ok   ' if ok else 'FAIL ') + what, flush=True)

    def status(self):
        print(f'{self.count - len(self.failures)} of {self.count} checks passed')
        return 1 if self.failures else 0
