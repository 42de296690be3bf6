#!/usr/bin/python3
"""The page's own peak memory on a replay: headless Chromium opens the replay in the page and
plays it until the game runs on after it; prints the peak resident memory (VmHWM) of the
page's renderer process in kB. Not a test: it only reports. Part of many_events_at_one_tick.sh.

Usage: page_peak.py DIST_DIR REPLAY
"""
import os
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tests/web'))
from page_session import Browser, Server, removed_at_end, until  # noqa: E402


def children(pid):
    found = []
    try:
        tasks = os.listdir(f'/proc/{pid}/task')
    except OSError:
        return found
    # Each thread lists the children it forked itself.
    for task in tasks:
        try:
            with open(f'/proc/{pid}/task/{task}/children') as file:
                found += [int(child) for child in file.read().split()]
        except OSError:
            pass
    return found


def descendants(pid):
    found, todo = [], [pid]
    while todo:
        below = children(todo.pop())
        found += below
        todo += below
    return found


def peak_kb(pid):
    try:
        with open(f'/proc/{pid}/status') as file:
            for line in file:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def is_renderer(pid):
    try:
        with open(f'/proc/{pid}/cmdline', 'rb') as file:
            return b'--type=renderer' in file.read()
    except OSError:
        return False


def main():
    dist, replay = sys.argv[1:3]
    scratch = tempfile.mkdtemp(prefix='velkor2-page-peak-')
    with removed_at_end(scratch), Server(dist) as server, Browser(scratch, 592, 660) as page:
        page.open(server.url)
        # The page's script may run for minutes at once, taking in millions of events.
        page.driver.set_script_timeout(1800)
        page.driver.set_page_load_timeout(1800)
        page.driver.find_element(By.ID, 'replay-file').send_keys(os.path.abspath(replay))
        # The status says so once the replay's last event has been taken; two frames more and
        # the game runs on after it. Loading and playing millions of events takes minutes; a
        # page that fails says so on its console instead.
        errors = []
        played = 'document.getElementById("status").textContent.includes("has been played")'
        if not until(lambda: page.js(played) or errors.extend(page.console_errors()) or errors,
                     seconds=1800) or errors:
            sys.exit('page_peak.py: the page did not play the replay: ' +
                     (errors[0][:500] if errors else 'no end'))
        frames = page.js('Module.framesShown')
        page.wait_for(f'Module.framesShown >= {frames + 2}', 'the game to run on', seconds=600)
        renderers = [pid for pid in descendants(page.driver.service.process.pid)
                     if is_renderer(pid)]
        # Every tab has its renderer; the page's is the one that held the replay.
        print(max(peak_kb(pid) for pid in renderers))


main()
