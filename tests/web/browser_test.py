#!/usr/bin/python3
"""The page in a real headless Chromium, against the native program.

Serves dist/ on 127.0.0.1 on a free port and checks: the first canvas frame equals the native
first frame pixel for pixel; the menu chooses levels with the mouse and with Alt and its
mnemonics, and the panel shows レベル３ as natively; Enter removes the banner; a held arrow moves
the ball; the recording the page downloads replays natively to the page's own trace; an opened
replay plays as natively; a share link made natively, and one made by the page, play the
level-1 route as natively; no console error and no failed request.

Usage: browser_test.py NATIVE_PROGRAM DIST_DIR SOURCE_DIR
"""
import json
import os
import sys
import tempfile
import time
import zlib

from selenium.webdriver.common.by import By

from page_session import (Browser, Server, removed_at_end, run_bounded, run_native as run_program,
                          until)

BANNER = (150, 50, 180, 30)  # x, y, width, height of the start banner
YELLOW = (255, 255, 0)
LEVEL_3 = 40005

native, dist, source = sys.argv[1:4]
scratch = tempfile.mkdtemp(prefix='velkor2-browser-')


def run_native(replay_text, name, shots=False):
    """The native program headless on a replay: its first shot's pixels and its trace."""
    return run_program(native, scratch, replay_text, name, shots)


def banner_yellow(pixels):
    (width, _), rgb = pixels
    x0, y0, w, h = BANNER
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]) == YELLOW)


def first_difference(a, b):
    (width, _), left = a
    for i in range(0, min(len(left), len(b[1])), 3):
        if left[i:i + 3] != b[1][i:i + 3]:
            return f'first at ({i // 3 % width}, {i // 3 // width})'
    return 'in size'


checks = []


def check(ok, what):
    checks.append((ok, what))
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)


def main():
    with removed_at_end(scratch), Server(dist) as server, Browser(scratch, 1280, 1400) as page:
        downloads = page.downloads
        page.open(server.url + '?trace')
        first_native, _ = run_native('velkor2-replay 1\n0 shot\n', 'first', shots=True)
        first_page = page.canvas()
        check(first_page == first_native,
              'the first canvas frame equals the native first frame'
              + ('' if first_page == first_native else ': ' + first_difference(first_page, first_native)))
        check(banner_yellow(first_page) > 0, 'the first frame shows the start banner')

        # The mouse: 難易度, then レベル２.
        titles = page.driver.find_elements(By.CSS_SELECTOR, '#menubar .title')
        names = [t.text for t in titles]
        check(names == [' FILE(f)', '難易度(n)'], f'the menu bar has the two menus {names}')
        titles[1].click()
        item = page.driver.find_element(By.CSS_SELECTOR, '[data-command="40004"]')
        check(item.text == 'レベル２(2)', 'the level menu shows レベル２')
        item.click()
        page.wait_for('Module.UTF8ToString(Module._web_trace()).includes(\'"w":40004\')', 'レベル２')
        check(page.last_state().get('speed_divisor') == 2, 'レベル２ from the mouse sets the level')

        # The keyboard: Alt+N opens 難易度, 3 chooses レベル３.
        page.press('n', 'KeyN', 0x4E, modifiers=1)
        page.press('3', 'Digit3', 0x33)
        page.wait_for(f'Module.UTF8ToString(Module._web_trace()).includes(\'"w":{LEVEL_3}\')',
                      'レベル３')
        level_native, _ = run_native(f'velkor2-replay 1\n0 command {LEVEL_3}\n1 shot\n', 'level3',
                                     shots=True)
        until(lambda: page.canvas() == level_native)
        level_page = page.canvas()
        check(level_page == level_native,
              'after Alt+N, 3 the page shows レベル３ as the native program does'
              + ('' if level_page == level_native else ': ' + first_difference(level_page, level_native)))

        # Enter starts the run; a held arrow moves the ball.
        page.press('Enter', 'Enter', 0x0D)
        page.wait_for('Module.UTF8ToString(Module._web_trace()).includes(\'"game_started":1\')',
                      'the start')
        until(lambda: banner_yellow(page.canvas()) == 0)
        check(banner_yellow(page.canvas()) == 0, 'Enter removes the banner')
        before = page.last_state()
        page.key('rawKeyDown', 'ArrowUp', 'ArrowUp', 0x26)
        until(lambda: page.last_state()['ball_y'] < before['ball_y'])
        page.key('keyUp', 'ArrowUp', 'ArrowUp', 0x26)
        after = page.last_state()
        check(after['ball_y'] < before['ball_y'],
              f'a held arrow moves the ball up ({before["ball_y"]} to {after["ball_y"]})')

        # The recording, downloaded with Ctrl+S, replays natively to the page's trace so far.
        page.press('s', 'KeyS', 0x53, modifiers=2)
        path = os.path.join(downloads, 'velkor2.replay')
        until(lambda: os.path.exists(path))
        page_trace = page.trace()
        recording = open(path).read() if os.path.exists(path) else ''
        check('keydown 38' in recording and f'command {LEVEL_3}' in recording,
              'the download holds the run so far')
        _, native_trace = run_native(recording, 'recorded')
        check(len(native_trace) > 0 and page_trace.startswith(native_trace),
              f'the recording replays natively to the page\'s trace ({native_trace.count(chr(10))} lines)')

        # Hidden behind another tab, the page lets go of held keys and deactivates the game;
        # back in front, it activates it again.
        page.key('rawKeyDown', 'ArrowRight', 'ArrowRight', 0x27)
        page.wait_for('Module.UTF8ToString(Module._web_recording()).trim().endsWith("keydown 39")',
                      'the held key')
        game_tab = page.driver.current_window_handle
        page.driver.switch_to.new_window('tab')
        time.sleep(0.3)
        page.driver.close()
        page.driver.switch_to.window(game_tab)
        page.wait_for('Module.UTF8ToString(Module._web_recording()).trim().endsWith("activate 1")',
                      'the activation')
        recorded = [line for line in page.js('Module.UTF8ToString(Module._web_recording())')
                    .splitlines() if not line.startswith('#')]
        tail = [line.split(' ', 1)[1] for line in recorded[-4:]]
        check(tail == ['keydown 39', 'keyup 39', 'activate 0', 'activate 1'],
              f'hidden, the page releases the held key and deactivates the game {tail}')
        check(page.last_state()['app_active'] == 1, 'in front again, the page activates the game')

        # The keypad follows Num Lock, as in the desktop window; Z and X are their letters.
        keys = [('4', 'Numpad4', 0x64), ('ArrowLeft', 'Numpad4', 0x25), ('Enter', 'NumpadEnter', 0x0D),
                ('z', 'KeyZ', 0x5A), ('X', 'KeyX', 0x58)]
        for key, code, key_code in keys:
            page.press(key, code, key_code)
        page.wait_for('Module.UTF8ToString(Module._web_recording()).trim().endsWith("keyup 88")',
                      'the keys')
        recorded = [line for line in page.js('Module.UTF8ToString(Module._web_recording())')
                    .splitlines() if not line.startswith('#')]
        downs = [line.split(' ', 1)[1] for line in recorded if ' keydown ' in line][-len(keys):]
        check(downs == ['keydown 100', 'keydown 37', 'keydown 13', 'keydown 90', 'keydown 88'],
              f'keypad with and without Num Lock, Enter, Z and X give the window\'s codes {downs}')

        # A replay opened with the file picker plays as natively, then the keyboard takes over.
        example = os.path.join(source, 'tests/game/examples/start-and-climb.replay')
        with open(example) as file:
            events = ''.join(line for line in file if 'close' not in line)
        # Comment lines make the file many pieces of the page's reading: every piece counts.
        padding = '# a comment that every reader skips\n' * 20000
        header, body = events.split('\n', 1)
        without_close = os.path.join(scratch, 'climb.replay')
        with open(without_close, 'w') as file:
            file.write(header + '\n' + padding + body)
        _, climb_native = run_native(events, 'climb')
        page.driver.find_element(By.ID, 'replay-file').send_keys(without_close)
        # The trace before the replay may be as long already: wait for the replay's own lines.
        played = f'Module.UTF8ToString(Module._web_trace()).startsWith({json.dumps(climb_native)})'
        page.wait_for(played, 'the replay to play')
        check(page.trace().startswith(climb_native), 'an opened replay plays as natively')

        # A file dropped on the page: a bad one is refused with the native message, and the
        # game goes on; a good one plays.
        def drop(name, text):
            page.driver.execute_script('''
                const transfer = new DataTransfer();
                transfer.items.add(new File([arguments[1]], arguments[0]));
                document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
                ''', name, text)

        # The fault lies pieces in, so its line is counted across them.
        bad = 'velkor2-replay 1\n' + padding + '0 keydown 300\n'
        with open(os.path.join(scratch, 'bad.replay'), 'w') as file:
            file.write(bad)
        refused = run_bounded([native, '--headless', '--replay', 'bad.replay'], cwd=scratch,
                              capture_output=True, text=True)
        trace_before = page.trace()
        drop('bad.replay', bad)
        page.wait_for('document.getElementById("status").textContent.includes("bad.replay")',
                      'the refusal')
        shown = page.js('document.getElementById("status").textContent')
        check(refused.returncode == 2 and shown == 'Not played: ' + refused.stderr.strip(),
              f'a bad dropped replay is refused with the native message: {shown}')
        check(page.trace().startswith(trace_before), 'the game goes on after a refused replay')
        # The same replay again: the trace starts over, shorter than it had grown.
        grown = len(page.trace())
        drop('climb.replay', events)
        page.wait_for(f'Module.UTF8ToString(Module._web_trace()).length < {grown}',
                      'the dropped replay to start')
        page.wait_for(played, 'the dropped replay to play')
        check(page.trace().startswith(climb_native), 'a dropped replay plays as natively')

        # F10, then the mnemonics: FILE, 終了 ends the game; a new game starts afresh.
        page.press('F10', 'F10', 0x79)
        page.press('f', 'KeyF', 0x46)
        page.press('s', 'KeyS', 0x53)
        page.wait_for('document.getElementById("status").textContent != "" && '
                      'Module.UTF8ToString(Module._web_trace()).includes(\'"w":40001\')', 'the quit')
        check(page.js('document.getElementById("status").textContent') == 'The game has ended.',
              'F10, F, S chooses 終了 and the page says the game has ended')
        # The last frame stays on the canvas, drawn from a copy and never from the freed one.
        page.driver.execute_async_script(
            'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));')
        recording = page.js('Module.UTF8ToString(Module._web_recording())')
        quit_tick = [line for line in recording.splitlines() if line.endswith(' command 40001')][-1]
        last_native, _ = run_native(
            recording.replace(quit_tick, quit_tick.split(' ')[0] + ' shot'), 'last', shots=True)
        last_page = page.canvas()
        check(last_page == last_native, 'the ended game\'s canvas shows its native last frame'
              + ('' if last_page == last_native else ': ' + first_difference(last_page, last_native)))
        frames = page.js('Module.framesShown')
        page.driver.find_element(By.ID, 'new-game').click()
        page.wait_for(f'Module.framesShown > {frames}', 'the new game')
        restarted = page.canvas()
        _, start_native = run_native('velkor2-replay 1\n', 'start')
        check(restarted == first_native and page.trace().startswith(start_native),
              'a new game starts afresh, from the first frame and the first trace lines')

        # A link made natively opens the run in the page, which plays it as natively; the
        # page's own Share makes a link that plays the same run again.
        route = os.path.join(source, 'resources/routes/clear-level-1.replay')
        with open(route) as file:
            _, route_native = run_native(file.read(), 'route')
        page_address = server.url + '?trace'
        link = run_bounded([native, '--share-link', route, '--page', page_address],
                           capture_output=True, text=True, check=True).stdout.strip()
        route_played = ('Module.UTF8ToString(Module._web_trace()).startsWith('
                        f'{json.dumps(route_native)})')
        for made_by in ('velkor2 --share-link', 'the page\'s Share'):
            page.js('Module.sharedLink = undefined')
            # Only the fragment is new, so the page stays and the run before goes on until the
            # link's run replaces it; the run before may be the route itself. A new game first
            # leaves a trace that never becomes the route's, so only the link's run can play it.
            page.driver.find_element(By.ID, 'new-game').click()
            page.wait_for(f'!({route_played})', 'a new game before the link')
            page.driver.get(link)
            page.wait_for(route_played, 'the linked run to play', seconds=60)
            check(len(link) < 2000 and page.trace().startswith(route_native),
                  f'a link from {made_by} ({len(link)} characters) plays the level-1 route as natively')
            page.driver.find_element(By.ID, 'share').click()
            page.wait_for('Module.sharedLink !== undefined', 'the shared link')
            link = page.js('Module.sharedLink')

        sizes = {name: len(zlib.compress(open(os.path.join(dist, name), 'rb').read(), 9))
                 for name in os.listdir(dist)}
        check(sum(sizes.values()) < 100 * 1024, f"dist/ is under 100 KB compressed {sizes}")

        errors = page.console_errors()
        check(not errors, 'no console error' + ''.join('\n  ' + e for e in errors))
        check(not server.failed, 'no failed request' + ''.join('\n  ' + r for r in server.failed))
    failures = [what for ok, what in checks if not ok]
    print(f'{len(checks) - len(failures)} of {len(checks)} checks passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
