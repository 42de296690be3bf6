#!/usr/bin/python3
"""The default MP4 and WebM as people share them: each played to its end in headless Chromium's
<video> element, with the duration and the size the program wrote.

Usage: browser_playback_test.py PROGRAM REPLAY
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../support'))
from bounded_wait import run_bounded  # noqa: E402

# The replay ends after tick 30; at 60 a second, with the two seconds' hold, the last frame
# starts at (30 + 120) / 60 s and lasts 1/60 s.
DURATION = (30 + 120 + 1) / 60
WIDTH, HEIGHT = 592 * 2, 660 * 2
PAGE = """<!doctype html><meta charset="utf-8"><title>playback</title>
<video id="clip" muted playsinline></video>
<script>
  const clip = document.getElementById('clip');
  window.facts = {ended: false, error: null};
  clip.addEventListener('ended', () => { window.facts.ended = true; });
  clip.addEventListener('error', () => { window.facts.error = String(clip.error.code); });
  clip.src = location.hash.slice(1);
  clip.play().catch(e => { window.facts.error = String(e); });
</script>
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def wait_for(driver, condition, what, seconds=30):
    end = time.time() + seconds
    while not driver.execute_script('return ' + condition):
        if time.time() > end:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.05)


def main():
    program, replay = sys.argv[1:3]
    scratch = tempfile.mkdtemp(prefix='velkor2-playback-')
    failures = []
    server = None
    driver = None
    try:
        for name in ('clip.mp4', 'clip.webm'):
            run_bounded([program, '--headless', '--replay', replay, '--video', name], cwd=scratch,
                        check=True)
        with open(os.path.join(scratch, 'index.html'), 'w') as page:
            page.write(PAGE)
        server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(QuietHandler, directory=scratch))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ['--headless', '--disable-gpu', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
                     '--disable-background-networking', '--disable-component-update',
                     '--user-data-dir=' + os.path.join(scratch, 'profile')]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        driver.set_script_timeout(10)
        driver.set_page_load_timeout(20)
        for name in ('clip.mp4', 'clip.webm'):
            driver.get(f'http://127.0.0.1:{server.server_address[1]}/index.html#{name}')
            wait_for(driver, 'window.facts.ended || window.facts.error !== null', name + ' to end')
            error = driver.execute_script('return window.facts.error')
            width, height, duration, played = driver.execute_script(
                'const c = document.getElementById("clip");'
                'return [c.videoWidth, c.videoHeight, c.duration, c.currentTime];')
            faults = []
            if error is not None:
                faults.append('playback failed: ' + error)
            if (width, height) != (WIDTH, HEIGHT):
                faults.append(f'size {width}x{height}, not {WIDTH}x{HEIGHT}')
            if abs(duration - DURATION) > 0.02:
                faults.append(f'duration {duration:.3f} s, not {DURATION:.3f} s')
            if abs(played - duration) > 0.02:
                faults.append(f'stopped at {played:.3f} s of {duration:.3f} s')
            print(('FAIL ' if faults else 'ok   ') + name + ': ' +
                  ('; '.join(faults) if faults else f'{width}x{height}, {duration:.3f} s'),
                  flush=True)
            failures += faults
    finally:
        if driver is not None:
            driver.quit()
        if server is not None:
            server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
