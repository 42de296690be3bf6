#!/usr/bin/python3
"""The page on every screen and with every control, in a headless Chromium, against the native
program: the whole frame at the right scale in each window size; touch and a (stand-in) gamepad
steer, and what they steer replays natively; P pauses, F11 goes fullscreen, F12 saves the native
shot; the status line tells the truth in both languages; the page installs and plays offline.

Usage: page_controls_test.py NATIVE_PROGRAM DIST_DIR
"""
import glob
import os
import sys
import tempfile

from page_session import (HEIGHT, WIDTH, Browser, Checks, Server,
                          png_pixels, removed_at_end, run_native, until)

ENTER, LEFT, UP, RIGHT, X = 0x0D, 0x25, 0x26, 0x27, 0x58
QUIT = 40001

# name, width, height, phone, the scale expected: a whole number, or (low, high) below 1
SCREENS = [
    ('phone 390x844', 390, 844, True, (0.6, 0.66)),
    ('phone turned 844x390', 844, 390, True, (0.35, 0.5)),
    ('800x600', 800, 600, False, (0.7, 0.9)),
    ('1366x650', 1366, 650, False, (0.8, 0.95)),
    ('1920x1080', 1920, 1080, False, 1),
    ('2560x1440', 2560, 1440, False, 2),
]

LAYOUT = '''(() => {
  const box = element => element.getBoundingClientRect().toJSON();
  const canvas = document.getElementById('screen');
  return {frame: box(document.getElementById('frame')), canvas: box(canvas),
          rendering: getComputedStyle(canvas).imageRendering,
          scrolls: document.documentElement.scrollHeight > innerHeight ||
                   document.documentElement.scrollWidth > innerWidth,
          controls: [...document.querySelectorAll('#pad span:not(:nth-child(5)), #keys button')]
                        .filter(e => e.offsetParent).map(box)};
})()'''

# Stands in for navigator.getGamepads: one standard pad, plugged in and out by the test.
GAMEPAD = '''
window.standInPad = {id: 'stand-in', index: 0, connected: true, mapping: 'standard',
              axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false}))};
window.padPlugged = false;
window.padPolls = 0;
Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => {
  ++window.padPolls;
  return [window.padPlugged ? window.standInPad : null, null, null, null];
}});
window.plugPad = plugged => {
  window.padPlugged = plugged;
  window.dispatchEvent(new Event(plugged ? 'gamepadconnected' : 'gamepaddisconnected'));
};
'''

native, dist = sys.argv[1:3]
scratch = tempfile.mkdtemp(prefix='velkor2-page-')
check = Checks()


def inside(box, width, height):
    return box['left'] >= 0 and box['top'] >= 0 and box['right'] <= width and box['bottom'] <= height


def key_lines(recording):
    return [line.split(' ', 1)[1] for line in recording.splitlines()
            if ' key' in line and not line.startswith('#')]


def replays_natively(page, what):
    recording = page.recording()
    _, native_trace = run_native(native, scratch, recording, what.replace(' ', '-'))
    check(len(native_trace) > 0 and page.trace().startswith(native_trace),
          f'{what}: the recording replays natively to the page\'s trace '
          f'({native_trace.count(chr(10))} lines)')


def wait_for_key_line(page, line, what):
    page.wait_for(f'Module.UTF8ToString(Module._web_recording()).includes(" {line}\\n")', what)


def screens(desktop, phone):
    for name, width, height, on_phone, expected in SCREENS:
        page = phone if on_phone else desktop
        page.resize(width, height, on_phone)
        page.wait_for(f'innerWidth == {width} && innerHeight == {height}', name)
        page.wait_for('new Promise(resolve => requestAnimationFrame(() => resolve(true)))', name)
        layout = page.js(LAYOUT)
        scale = layout['canvas']['width'] / WIDTH
        exact = (layout['canvas']['width'], layout['canvas']['height']) == (
            WIDTH * expected, HEIGHT * expected) if isinstance(expected, int) else None
        right = exact if exact is not None else expected[0] <= scale <= expected[1]
        crisp = layout['rendering'] == ('pixelated' if scale >= 1 else 'auto')
        check(right and crisp and abs(layout['canvas']['height'] - HEIGHT * scale) <= 1,
              f'{name}: the picture at scale {scale:.3f}, {layout["rendering"]}')
        check(inside(layout['frame'], width, height) and not layout['scrolls'],
              f'{name}: the whole frame in the viewport, nothing to scroll')
        if on_phone:
            controls = layout['controls']
            check(len(controls) == 11 and all(
                inside(b, width, height) and b['width'] >= 48 and b['height'] >= 48
                for b in controls), f'{name}: eleven touch controls, each at least 48 pixels, '
                                    'in the viewport')
    phone.resize(390, 844, True)


def touch_run(phone):
    """Enter by touch, up on the pad with X by a second finger, then a diagonal."""
    enter = phone.centre('#keys button[data-code="13"]')
    x_key = phone.centre('#keys button[data-code="88"]')
    pad = phone.js('document.getElementById("pad").getBoundingClientRect().toJSON()')
    cell = lambda column, row: (pad['left'] + pad['width'] * (column + 0.5) / 3,
                                pad['top'] + pad['height'] * (row + 0.5) / 3)
    phone.touch('touchStart', (1, *enter))
    phone.touch('touchEnd')
    phone.wait_for('Module.UTF8ToString(Module._web_trace()).includes(\'"game_started":1\')',
                   'the start by touch')
    start = phone.last_state()['ball_y']
    phone.touch('touchStart', (1, *cell(1, 0)))
    wait_for_key_line(phone, f'keydown {UP}', 'up from the pad')
    phone.touch('touchStart', (1, *cell(1, 0)), (2, *x_key))
    wait_for_key_line(phone, f'keydown {X}', 'X from a second finger')
    phone.touch('touchEnd', (2, *x_key))
    wait_for_key_line(phone, f'keyup {X}', 'X let go')
    phone.touch('touchMove', (1, *cell(2, 0)))
    wait_for_key_line(phone, f'keydown {RIGHT}', 'up and right from the diagonal')
    phone.touch('touchEnd')
    phone.wait_for(f'Module.UTF8ToString(Module._web_recording()).includes("keyup {UP}")',
                   'the pad let go')
    keys = key_lines(phone.recording())
    check(keys == [f'keydown {ENTER}', f'keyup {ENTER}', f'keydown {UP}', f'keydown {X}',
                   f'keyup {X}', f'keydown {RIGHT}', f'keyup {UP}', f'keyup {RIGHT}'],
          f'touch: Enter, up held with X from a second finger, then the diagonal {keys}')
    check(phone.last_state()['ball_y'] < start, 'touch: the ball climbed')
    replays_natively(phone, 'touch')


def gamepad_run(page):
    page.js('plugPad(true)')
    page.js('standInPad.buttons[0].pressed = true')
    page.wait_for('Module.UTF8ToString(Module._web_trace()).includes(\'"game_started":1\')',
                  'the start from the pad\'s A')
    page.js('standInPad.buttons[0].pressed = false')
    page.js('standInPad.axes[1] = -0.8')
    wait_for_key_line(page, f'keydown {UP}', 'up from the stick')
    # Held on the pad and the keyboard, the key goes up once both have let go.
    page.key('rawKeyDown', 'ArrowUp', 'ArrowUp', UP)
    page.js('standInPad.axes[1] = -0.3')
    polls = page.js('padPolls')
    page.wait_for(f'padPolls > {polls + 2}', 'the pad polled')
    still_held = key_lines(page.recording())[-1] == f'keydown {UP}'
    page.key('keyUp', 'ArrowUp', 'ArrowUp', UP)
    wait_for_key_line(page, f'keyup {UP}', 'up let go')
    page.js('standInPad.buttons[15].pressed = true')
    wait_for_key_line(page, f'keydown {RIGHT}', 'right from the d-pad')
    page.js('plugPad(false)')
    wait_for_key_line(page, f'keyup {RIGHT}', 'the unplugged pad let go')
    keys = key_lines(page.recording())
    check(still_held and keys == [f'keydown {ENTER}', f'keyup {ENTER}', f'keydown {UP}',
                                  f'keyup {UP}', f'keydown {RIGHT}', f'keyup {RIGHT}'],
          f'gamepad: A, the stick with the keyboard on the same key, the d-pad, unplugged {keys}')
    replays_natively(page, 'gamepad')


def host_keys(page):
    # F12 first, while the frame is still the first one.
    page.press('F12', 'F12', 0x7B)
    until(lambda: glob.glob(os.path.join(page.downloads, 'velkor2-*.png')))
    shots = glob.glob(os.path.join(page.downloads, 'velkor2-*.png'))
    first_native, _ = run_native(native, scratch, 'velkor2-replay 1\n0 shot\n', 'first', shots=True)
    check(len(shots) == 1 and png_pixels(shots[0]) == first_native,
          f'F12 saves the frame as a PNG equal to the native shot {[os.path.basename(s) for s in shots]}')

    page.press('p', 'KeyP', 0x50)
    page.wait_for('!document.getElementById("pause-mark").hidden', 'the pause mark')
    page.wait_for('Module.UTF8ToString(Module._web_recording()).trim().endsWith("activate 0")',
                  'the pause')
    check(page.last_state()['app_active'] == 0, 'P pauses: the game deactivated, the mark shown')
    page.press('Pause', 'Pause', 0x13)
    page.wait_for('Module.UTF8ToString(Module._web_recording()).trim().endsWith("activate 1")',
                  'the end of the pause')
    check(page.js('document.getElementById("pause-mark").hidden') and
          not any(line.endswith(('keydown 80', 'keydown 19')) for line in page.recording().splitlines()),
          'Pause resumes, and the game heard neither key')

    for name, key, code, key_code, modifiers in [('F11', 'F11', 'F11', 0x7A, 0),
                                                 ('Alt+Enter', 'Enter', 'Enter', 0x0D, 1)]:
        page.press(key, code, key_code, modifiers)
        page.wait_for('document.fullscreenElement !== null', f'fullscreen from {name}')
        layout = page.js('''(() => {
          const frame = document.getElementById('frame').getBoundingClientRect();
          return [getComputedStyle(document.fullscreenElement).backgroundColor,
                  frame.left + frame.width / 2 - innerWidth / 2,
                  getComputedStyle(document.getElementById('tools')).display];})()''')
        check(layout[0] == 'rgb(0, 0, 0)' and abs(layout[1]) <= 1 and layout[2] == 'none',
              f'{name}: fullscreen, the picture centred on black {layout}')
        page.press(key, code, key_code, modifiers)
        page.wait_for('document.fullscreenElement === null', f'the window again from {name}')
    check(not any(line.endswith(' keydown 122') for line in page.recording().splitlines()),
          'the game did not hear F11')


MENU_TITLES = '[...document.querySelectorAll("#menubar .title")].map(title => title.textContent)'


def status_line(page):
    status = 'document.getElementById("status").textContent'
    check(page.js(MENU_TITLES) == [' FILE(f)', '難易度(n)'],
          'the page in the browser\'s English, the game\'s menu in Japanese, as the window\'s '
          'until English is chosen')
    page.js('''(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['velkor2-replay 1\\n0 keydown 0x26\\n30 keyup 0x26\\n'], 'short.replay'));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
      return true;})()''')
    page.wait_for(f'{status} == "Playing short.replay" || {status}.includes("has been played")',
                  'the replay playing')
    page.wait_for(f'{status} == "short.replay has been played; the keyboard has taken over."',
                  'the end of the replay')
    check(True, 'the status line says the replay is playing, then that the keyboard took over')
    page.driver.find_element('id', 'language').click()
    japanese = page.js(f'[{status}, document.documentElement.lang, '
                       'document.getElementById("new-game").textContent]')
    check(japanese == ['short.replay の再生が終わりました。ここからはキーボードで操作できます。', 'ja',
                       '新しいゲーム'], f'the language switch puts the page in Japanese {japanese}')
    page.driver.refresh()
    page.wait_for('typeof Module == "object" && Module.framesShown >= 1', 'the page again')
    check(page.js('document.getElementById("new-game").textContent') == '新しいゲーム',
          'the language chosen stays after a reload')
    page.driver.find_element('id', 'language').click()
    titles = page.js(MENU_TITLES)
    check(titles == ['File', 'Difficulty (n)'], f'English chosen, the game\'s menu is English {titles}')
    page.driver.execute_script(f'Module._web_command({QUIT})')
    page.wait_for(f'{status} == "The game has ended."', 'the end of the game')
    check(True, 'the status line says the game has ended')


def installs_and_plays_offline(page, server):
    page.wait_for('navigator.serviceWorker.controller !== null', 'the service worker')
    errors = page.cdp('Page.getInstallabilityErrors')['installabilityErrors']
    manifest = page.cdp('Page.getAppManifest')
    check(not errors and not manifest['errors'], f'the page is installable {errors} {manifest["errors"]}')
    page.wait_for('caches.open("velkor2").then(c => c.keys()).then(k => k.length >= 9)', 'the cache')
    server.stop()
    page.driver.get(server.url)
    page.wait_for('typeof Module == "object" && Module.framesShown >= 1', 'the page offline')
    page.press('Enter', 'Enter', ENTER)
    page.wait_for('Module.framesShown > 5', 'frames offline')
    check(True, 'with the server stopped, the service worker serves the page and it plays')


def main():
    with (removed_at_end(scratch), Server(dist) as server,
          Browser(scratch, 390, 844, mobile=True) as phone,
          Browser(scratch, 1366, 650, scripts=[GAMEPAD]) as desktop):
        desktop.open(server.url + '?trace')
        host_keys(desktop)
        phone.open(server.url + '?trace')
        screens(desktop, phone)
        touch_run(phone)
        desktop.js('localStorage.clear()')
        desktop.open(server.url + '?trace')
        gamepad_run(desktop)
        status_line(desktop)
        for name, page in [('phone', phone), ('desktop', desktop)]:
            errors = page.console_errors()
            check(not errors, f'{name}: no console error' + ''.join('\n  ' + e for e in errors))
        check(not server.failed, 'no failed request' + ''.join('\n  ' + r for r in server.failed))
        installs_and_plays_offline(desktop, server)
    return check.status()


if __name__ == '__main__':
    sys.exit(main())
