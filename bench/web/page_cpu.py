#!/usr/bin/python3
"""Processor time a tick of the page takes, against the native program's: headless Chromium
plays a replay in the page (a new run every 50 ticks, so that every tick moves and paints) at
the game's own pace; the time all of Chromium's processes use (user and system) between two
frame counts, divided by the frames between them. The native figure is the same replay run
headless, less a one-tick run. Prints both, per tick in microseconds, medians of ROUNDS with
their spread. Not a test: it only reports.

Usage: page_cpu.py NATIVE_PROGRAM DIST_DIR [TICKS] [ROUNDS]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tests/web'))
from page_session import Browser, Server, removed_at_end, until  # noqa: E402

CLOCK = os.sysconf('SC_CLK_TCK')
SKIPPED_FRAMES = 120  # the replay's load and the engine's first compiling


def replay_text(ticks):
    lines = ['velkor2-replay 1']
    for tick in range(0, ticks, 50):
        lines += [f'{tick} command 40002', f'{tick + 1} keydown 13', f'{tick + 2} keyup 13']
    return '\n'.join(lines + [f'{ticks} command 40001']) + '\n'


def descendants(pid):
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        try:
            tasks = os.listdir(f'/proc/{parent}/task')
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f'/proc/{parent}/task/{task}/children') as file:
                    below = [int(child) for child in file.read().split()]
            except OSError:
                below = []
            found += below
            todo += below
    return found


def kind(pid):
    try:
        with open(f'/proc/{pid}/cmdline', 'rb') as file:
            arguments = file.read().replace(b'\0', b' ').split()
    except OSError:
        return 'gone'
    for argument in arguments:
        if argument.startswith(b'--type='):
            return argument[7:].decode()
    return 'browser'


def cpu_seconds(pid):
    try:
        with open(f'/proc/{pid}/stat') as file:
            fields = file.read().rsplit(')', 1)[1].split()
    except OSError:
        return 0
    return (int(fields[11]) + int(fields[12])) / CLOCK  # utime, stime


def cpu_by_kind(pids):
    seconds = {}
    for pid in pids:
        seconds[kind(pid)] = seconds.get(kind(pid), 0) + cpu_seconds(pid)
    return seconds


def page_round(dist, replay, frames):
    scratch = tempfile.mkdtemp(prefix='velkor2-page-cpu-')
    with removed_at_end(scratch), Server(dist) as server, Browser(scratch, 592, 660) as page:
        page.open(server.url)
        page.driver.find_element(By.ID, 'replay-file').send_keys(replay)
        pids = descendants(page.driver.service.process.pid)
        # Polled seldom: each poll is work for the page as well.
        start = page.js('Module.framesShown') + SKIPPED_FRAMES
        if not until(lambda: time.sleep(0.2) or page.js('Module.framesShown') >= start, 120):
            sys.exit('page_cpu.py: the page does not play the replay')
        shown, before = page.js('Module.framesShown'), cpu_by_kind(pids)
        end = shown + frames
        if not until(lambda: time.sleep(0.2) or page.js('Module.framesShown') >= end, 600):
            sys.exit('page_cpu.py: the page stopped playing')
        after, shown_after = cpu_by_kind(pids), page.js('Module.framesShown')
        per_frame = {name: (after[name] - before.get(name, 0)) / (shown_after - shown)
                     for name in after}
        per_frame['all of Chromium'] = sum(per_frame.values())
        return per_frame


def native_round(program, replay, short, ticks):
    def run(path):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([program, '--headless', '--replay', path], check=True,
                       stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    return (run(replay) - run(short)) / ticks


def main():
    if len(sys.argv) < 3:
        sys.exit('usage: page_cpu.py NATIVE_PROGRAM DIST_DIR [TICKS] [ROUNDS]')
    program, dist = sys.argv[1:3]
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    work = tempfile.mkdtemp(prefix='velkor2-page-cpu-replays-')
    with removed_at_end(work):
        replay = os.path.join(work, 'long.replay')
        short = os.path.join(work, 'short.replay')
        # Long enough that the page is still playing it at the last count.
        ticks = frames + SKIPPED_FRAMES + 600
        with open(replay, 'w') as file:
            file.write(replay_text(ticks))
        with open(short, 'w') as file:
            file.write('velkor2-replay 1\n1 command 40001\n')
        figures = {}
        for _ in range(rounds):
            for name, seconds in page_round(dist, replay, frames).items():
                figures.setdefault('page, ' + name, []).append(seconds * 1e6)
            figures.setdefault('native', []).append(
                native_round(program, replay, short, ticks) * 1e6)
    for name, values in sorted(figures.items()):
        print(f'{name}: {statistics.median(values):.1f} us of processor time a tick '
              f'({min(values):.1f}-{max(values):.1f}), {rounds} rounds')
    page, native = figures['page, all of Chromium'], figures['native']
    print(f'page / native processor time a tick {statistics.median(page) / statistics.median(native):.0f}')


main()
