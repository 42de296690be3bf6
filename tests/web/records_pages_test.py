#!/usr/bin/python3
"""The records service's pages in a headless Chromium: a name with markup shows as its own text
on every board page and the run page, and the run page plays its run in the browser build, from
the service's own copy of the replay, to the native trace; the game's page from the boards
offers Submit, which sends the run played there; no console error (a request the
pages' CSP refuses, or one that failed, would be one).

Usage: records_pages_test.py NATIVE_PROGRAM RECORDS_PROGRAM DIST_DIR SOURCE_DIR
"""
import contextlib
import json
import os
import re
import select
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from selenium.webdriver.common.by import By

from page_session import Browser, Checks, removed_at_end, run_native

native, records, dist, source = sys.argv[1:5]
scratch = tempfile.mkdtemp(prefix='velkor2-records-pages-')
# Markup, an entity and a script: each must reach the reader as the characters typed.
PLAYER = '<b>B</b> &amp; <img src=x>'
# Far longer than the service takes to start or stop on a loaded machine: only a hang reaches it.
SERVICE_BOUND = 60


@contextlib.contextmanager
def records_service():
    """The service's address, for the block; the service is stopped as the block ends."""
    service = subprocess.Popen(
        [records, '--listen', '127.0.0.1:0', '--database', 'sqlite:' + scratch + '/r.sqlite',
         '--web', dist, '--verifier', native],
        stdout=subprocess.PIPE)
    try:
        line = first_line(service, SERVICE_BOUND)
        match = re.search(r'http://127\.0\.0\.1:\d+', line)
        if not match:
            raise AssertionError(f'the records service (process {service.pid}) did not listen: '
                                 + line)
        yield match.group(0)
    finally:
        service.terminate()
        try:
            service.wait(timeout=SERVICE_BOUND)
        except subprocess.TimeoutExpired:
            service.kill()
            service.wait()
            raise AssertionError(f'the records service (process {service.pid}): still running '
                                 f'{SERVICE_BOUND} s after SIGTERM, killed')


def first_line(process, seconds):
    """What the service writes first on its standard output, up to its newline; the caller stops
    it when none comes within the seconds."""
    line = b''
    deadline = time.monotonic() + seconds
    while not line.endswith(b'\n'):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([process.stdout], [], [], left)[0]:
            raise AssertionError(f'the records service (process {process.pid}) wrote no line '
                                 f'within {seconds} s: {line!r}')
        byte = os.read(process.stdout.fileno(), 1)
        if not byte:
            break
        line += byte
    return line.decode()


def submit(url, replay):
    request = urllib.request.Request(
        url + '/api/runs?player=' + urllib.parse.quote(PLAYER), data=replay.encode(), method='POST')
    with urllib.request.urlopen(request, timeout=120) as answer:
        return json.load(answer)


def main():
    check = Checks()
    with (removed_at_end(scratch), records_service() as url,
          Browser(scratch, 1280, 1400) as page):
        with open(os.path.join(source, 'resources/routes/clear-level-1.replay')) as file:
            route = file.read()
        run = submit(url, route)['runs'][0]
        check(run['rank'] == 1 and run['board'] == 'tool', f'the route is verified first {run}')

        for path in ('/', '/levels/1?board=tool', f'/runs/{run["id"]}'):
            page.driver.get(url + path)
            shown = page.js('document.querySelector("main").innerText')
            injected = page.js('document.querySelectorAll("main b, main img").length')
            check(PLAYER in shown and injected == 0, f'{path} shows the name as text')

        page.driver.get(url + f'/runs/{run["id"]}')
        frame = page.driver.find_element(By.CSS_SELECTOR, 'iframe.run')
        player = frame.get_attribute('src')
        page.driver.switch_to.frame(frame)
        page.wait_for('document.getElementById("status").textContent.includes("'
                      f'{run["id"]}.replay")', 'the run to play in its page')
        page.driver.switch_to.default_content()

        # The same player with a trace, to compare with the native program's.
        _, route_native = run_native(native, scratch, route, 'route')
        page.open(player + '&trace')
        page.wait_for(f'Module.UTF8ToString(Module._web_trace()).length >= {len(route_native)}',
                      'the run to play', seconds=120)
        check(page.trace().startswith(route_native),
              f'the run page\'s player plays the run to the native trace ({player})')

        # The boards' link to the game offers Submit: the run played in the page is verified.
        page.driver.get(url + '/')
        game = page.driver.find_element(By.CSS_SELECTOR, 'a[href^="/play/"]').get_attribute('href')
        page.open(game + '&trace&replay=' + run['replay'])
        page.wait_for(f'Module.UTF8ToString(Module._web_trace()).length >= {len(route_native)}',
                      'the run to play', seconds=120)
        page.driver.find_element(By.CSS_SELECTOR, '#submit-run input').send_keys('page player')
        page.driver.find_element(By.CSS_SELECTOR, '#submit-run button').click()
        page.wait_for('Module.submitted !== undefined', 'the submission\'s answer', seconds=120)
        answer = page.js('Module.submitted')
        runs = answer.get('runs') or [{}]
        check(runs[0].get('player') == 'page player' and runs[0].get('ticks') == run['ticks'],
              f'Submit in the page sends the run played there {answer}')

        errors = page.console_errors()
        check(not errors, 'no console error' + ''.join('\n  ' + e for e in errors))
    return check.status()


if __name__ == '__main__':
    sys.exit(main())
