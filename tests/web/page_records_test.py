#!/usr/bin/python3
"""The page's records in a headless Chromium: the level-1 route opened as a player opens a replay
is kept as the level's best, as --verify reads it, and is still listed after a reload; Export
gives a replay that verifies as the route; Watch plays it to the native trace with the ghost on;
the ghost is drawn over the picture and never into it; Delete asks once more, and the best stays
deleted after a reload; a browser that refuses IndexedDB gets one line and the game plays on.

Usage: page_records_test.py NATIVE_PROGRAM DIST_DIR SOURCE_DIR
"""
import json
import os
import sys
import tempfile

from selenium.webdriver.common.by import By

from page_session import Browser, Checks, Server, removed_at_end, run_bounded, run_native, until

native, dist, source = sys.argv[1:4]
scratch = tempfile.mkdtemp(prefix='velkor2-page-records-')
ROUTE = os.path.join(source, 'resources/routes/clear-level-1.replay')
BEST_ROW = '#records-bests tr[data-level="1"]'
# Any pixel the ghost's canvas holds.
GHOST_DRAWN = ('document.getElementById("ghost").getContext("2d").getImageData(0, 0, 592, 660)'
               '.data.some((value, i) => i % 4 == 3 && value > 0)')

# Whether the store holds a level's best, once the page's writes before are done: a read of the
# store waits for them.
STORED = '''new Promise(resolve => {
  const opened = indexedDB.open('velkor2');
  opened.onsuccess = () => {
    const read = opened.result.transaction('records').objectStore('records').get('best-%d');
    read.onsuccess = () => { opened.result.close(); resolve(read.result !== undefined); };
  };
})'''


def verify(path):
    result = run_bounded([native, '--verify', path], capture_output=True, text=True, check=True)
    return [json.loads(line) for line in result.stdout.splitlines()]


def cells(page, selector):
    return page.js('[...document.querySelectorAll(arguments[0] + " td")].map(c => c.textContent)',
                   selector)


def click(page, selector):
    page.driver.find_element(By.CSS_SELECTOR, selector).click()


def open_records(page):
    click(page, '#records-button')
    page.wait_for('document.getElementById("records").open', 'the records view')


def main():
    check = Checks()
    route = verify(ROUTE)[0]
    with removed_at_end(scratch), Server(dist) as server, Browser(scratch, 1280, 1000) as page:
        # Opening a replay is a run played in the page, as --replay is in the window: kept, and
        # told apart from a live run by its Live column.
        page.open(server.url + '?trace')
        page.driver.find_element(By.ID, 'replay-file').send_keys(ROUTE)
        page.wait_for('!document.getElementById("best-note").hidden', 'the new best\'s note')
        note = page.js('document.getElementById("best-note").textContent')
        check(note == f'New best for level 1: {route["ticks"]} ticks', f'the note says it: {note}')
        expected = ['1', f'{route["ticks"] / 60:.2f} s', str(route['ticks']),
                    str(route['clock_left'])]
        open_records(page)
        row = cells(page, BEST_ROW)
        check(row[:4] == expected and row[5] == 'no', f'the best is listed as --verify reads it {row}')
        runs = cells(page, '#records-runs tbody tr')
        check(runs[1:5] == ['1', 'clear', str(route['ticks']), str(route['clock_left'])],
              f'and among the last runs {runs}')

        page.wait_for(STORED % 1, 'the best stored')
        page.open(server.url + '?trace')
        page.wait_for(f'document.querySelector({json.dumps(BEST_ROW)}).textContent.includes('
                      f'"{route["ticks"]}")', 'the best read back')
        check(cells(page, BEST_ROW)[:4] == expected, 'the best is still listed after a reload')

        open_records(page)
        click(page, 'button[aria-label="Export the best of level 1"]')
        exported = os.path.join(page.downloads, 'level-1.replay')
        until(lambda: os.path.exists(exported))
        best = verify(exported)[0] if os.path.exists(exported) else {}
        check({k: best.get(k) for k in route if k not in ('sha256', 'live')} ==
              {k: route[k] for k in route if k not in ('sha256', 'live')},
              f'the exported best verifies as the route {best}')

        # Watch with the ghost on: the best plays to the native trace, its ghost over it.
        with open(exported) as file:
            _, best_native = run_native(native, scratch, file.read(), 'best')
        click(page, '#records form button')
        click(page, '#ghost-button')
        open_records(page)
        click(page, 'button[aria-label="Watch the best of level 1"]')
        page.wait_for(GHOST_DRAWN, 'the ghost while watching')
        page.wait_for(f'Module.UTF8ToString(Module._web_trace()).length >= {len(best_native)}',
                      'the best to play', seconds=120)
        check(page.trace().startswith(best_native), 'Watch plays the best to the native trace')

        # A live run from a fresh start, paused: the game's canvas with the ghost on and off,
        # read in one task of the page, so that no frame comes between.
        page.open(server.url + '?trace')
        page.wait_for(f'document.querySelector({json.dumps(BEST_ROW)}).textContent.includes('
                      f'"{route["ticks"]}")', 'the best read back')
        page.press('Enter', 'Enter', 0x0D)
        page.wait_for(GHOST_DRAWN, 'the ghost at the start of a live run')
        page.press('p', 'KeyP', 0x50)
        page.wait_for('document.getElementById("pause").getAttribute("aria-pressed") == "true"',
                      'the pause')
        drawn, gone, back, same = page.js(f'''(() => {{
            const screen = () => [...document.getElementById('screen').getContext('2d')
                                      .getImageData(0, 0, 592, 660).data].join();
            const toggle = () => document.getElementById('ghost-button').click();
            const drawn = {GHOST_DRAWN}, on = screen();
            toggle();
            const gone = !{GHOST_DRAWN}, off = screen();
            toggle();
            return [drawn, gone, {GHOST_DRAWN}, on == off && off == screen()];
        }})()''')
        check(drawn and gone and back and same,
              'the game\'s canvas is the same with the ghost on, off and on again')

        page.press('p', 'KeyP', 0x50)
        open_records(page)
        click(page, 'button[aria-label="Delete the best of level 1"]')
        check(str(route['ticks']) in page.js(f'document.querySelector({json.dumps(BEST_ROW)})'
                                             '.textContent'), 'Delete asks once more')
        click(page, f'{BEST_ROW} button.confirm')
        page.wait_for('%s.then(kept => !kept)' % (STORED % 1), 'the best deleted from the store')
        page.open(server.url)
        page.wait_for(f'document.querySelector({json.dumps(BEST_ROW)}).textContent.includes('
                      '"no clear yet")', 'the records read back')
        check(cells(page, '#records-runs tbody tr')[1:3] == ['1', 'clear'],
              'after the confirmation the best is gone, its run stays')
        errors = page.console_errors()
        check(not errors, 'no console error' + ''.join('\n  ' + e for e in errors))

        # A private window or a full disk: the store is refused.
        page.cdp('Page.addScriptToEvaluateOnNewDocument', source='''
            IDBFactory.prototype.open = () => {
              throw new DOMException('The user denied permission', 'SecurityError');
            };''')
        page.open(server.url + '?trace')
        page.wait_for('document.getElementById("status").textContent', 'the refusal')
        shown = page.js('document.getElementById("status").textContent')
        page.press('Enter', 'Enter', 0x0D)
        page.wait_for('Module.UTF8ToString(Module._web_trace()).includes(\'"game_started":1\')',
                      'the game to go on')
        check(shown == 'Records are not kept: The user denied permission',
              f'a refused store is said in one line, and the game plays on: {shown}')
    return check.status()


if __name__ == '__main__':
    sys.exit(main())
