#!/usr/bin/python3
"""The page audited as a browser's tools audit it: axe-core finds no violation on a desktop
window or a touch phone, and Lighthouse scores it at least 95 for performance, accessibility
and best practices (on a phone, accessibility and best practices). Both come from the npm
registry into NPM_DIR, pinned.

Usage: page_audit_test.py DIST_DIR NPM_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from page_session import CHROMIUM, Browser, Checks, Server

PACKAGES = ['lighthouse@12.2.3', 'axe-core@4.10.2']
CATEGORIES = ['performance', 'accessibility', 'best-practices']
LEAST_SCORE = 0.95

dist, npm_dir = sys.argv[1:3]
scratch = tempfile.mkdtemp(prefix='velkor2-audit-')
check = Checks()


def install():
    os.makedirs(npm_dir, exist_ok=True)
    subprocess.run(['npm', 'install', '--prefix', npm_dir, '--save-exact', '--no-audit',
                    '--no-fund', '--prefer-offline', '--loglevel=error', *PACKAGES],
                   check=True, timeout=600)


def axe(server):
    source = open(os.path.join(npm_dir, 'node_modules/axe-core/axe.min.js')).read()
    for name, width, height, mobile in [('desktop 1366x650', 1366, 650, False),
                                        ('phone 390x844', 390, 844, True)]:
        page = Browser(scratch, width, height, mobile)
        try:
            page.open(server.url)
            page.driver.execute_script(source)
            violations = page.js('axe.run().then(result => result.violations.map(v => '
                                 '`${v.id}: ${v.help} (${v.nodes.map(n => n.target).join(", ")})`))')
        finally:
            page.quit()
        check(not violations, f'axe-core, {name}: no violation' +
              ''.join('\n  ' + v for v in violations))


def lighthouse_run(server, preset, run):
    report = os.path.join(scratch, f'{preset}-{run}.json')
    subprocess.run(
        ['node', os.path.join(npm_dir, 'node_modules/lighthouse/cli/index.js'), server.url,
         '--quiet', '--output=json', '--output-path=' + report,
         '--only-categories=' + ','.join(CATEGORIES),
         '--chrome-flags=--headless=new --no-sandbox --disable-gpu',
         *(['--preset=desktop'] if preset == 'desktop' else [])],
        env={**os.environ, 'CHROME_PATH': CHROMIUM}, check=True, timeout=300)
    result = json.load(open(report))
    scores = {name: result['categories'][name]['score'] or 0 for name in CATEGORIES}
    failing = [f'{audit["id"]}: {audit["title"]} ({audit["score"]})'
               for audit in result['audits'].values()
               if audit.get('scoreDisplayMode') in ('binary', 'numeric')
               and audit.get('score') is not None and audit['score'] < 0.9]
    print(f'Lighthouse, {preset}, run {run + 1}: {scores}' + ''.join('\n  ' + f for f in failing),
          flush=True)
    return scores


# Lighthouse's own advice for its variance: the median of several runs. The phone's simulated
# slow processor multiplies whatever else keeps this machine busy, so there its performance is
# reported, not judged; the desktop's run on this processor as it is judges it.
def lighthouse(server):
    phone = lighthouse_run(server, 'mobile', 0)
    check(all(phone[name] >= LEAST_SCORE for name in CATEGORIES if name != 'performance'),
          f'Lighthouse, phone: accessibility and best practices {phone}')
    runs = [lighthouse_run(server, 'desktop', run) for run in range(3)]
    median = {name: sorted(run[name] for run in runs)[1] for name in CATEGORIES}
    check(all(score >= LEAST_SCORE for score in median.values()),
          f'Lighthouse, desktop: the median of three runs {median}')


def main():
    install()
    server = Server(dist)
    try:
        axe(server)
        lighthouse(server)
        check(not server.failed, 'no failed request' + ''.join('\n  ' + r for r in server.failed))
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    return check.status()


if __name__ == '__main__':
    sys.exit(main())
