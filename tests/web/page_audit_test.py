#!/usr/bin/python3
"""The page audited as a browser's tools audit it: axe-core finds no violation on a desktop
window (also with the records view open) or a touch phone, and Lighthouse scores it at least 95 for accessibility and best
practices on both. Both come from the npm registry into NPM_DIR, pinned.

Lighthouse's performance score is a measure of time, which a busy machine lowers: the test prints
it, and `--performance ROUNDS` (what bench/web/lighthouse.sh runs) judges its median instead.

Usage: page_audit_test.py DIST_DIR NPM_DIR [--performance ROUNDS]
"""
import json
import os
import sys
import tempfile

from page_session import CHROMIUM, Browser, Checks, Server, removed_at_end, run_bounded

PACKAGES = ['lighthouse@12.2.3', 'axe-core@4.10.2']
CATEGORIES = ['performance', 'accessibility', 'best-practices']
LEAST_SCORE = 0.95

dist, npm_dir = sys.argv[1:3]
performance_rounds = int(sys.argv[4]) if sys.argv[3:4] == ['--performance'] else 0
scratch = tempfile.mkdtemp(prefix='velkor2-audit-')
check = Checks()


def install():
    os.makedirs(npm_dir, exist_ok=True)
    run_bounded(['npm', 'install', '--prefix', npm_dir, '--save-exact', '--no-audit',
                 '--no-fund', '--prefer-offline', '--loglevel=error', *PACKAGES],
                seconds=600, check=True)


# The records view open, with a best and a run in it.
RECORDS_VIEW = '''
  const run = {level: 1, outcome: 'clear', ticks: 1497, clock_left: 4000, fresh: true,
               live: false, speed: 60, date: '2026-12-26T08:00:00Z'};
  records.bests[1] = run;
  records.runs.unshift(run);
  document.getElementById('records-button').click();'''


def axe(server):
    source = open(os.path.join(npm_dir, 'node_modules/axe-core/axe.min.js')).read()
    for name, width, height, mobile, setup in [
            ('desktop 1366x650', 1366, 650, False, ''),
            ('desktop 1366x650, the records view', 1366, 650, False, RECORDS_VIEW),
            ('phone 390x844', 390, 844, True, '')]:
        with Browser(scratch, width, height, mobile) as page:
            page.open(server.url)
            page.driver.execute_script(setup + source)
            violations = page.js('axe.run().then(result => result.violations.map(v => '
                                 '`${v.id}: ${v.help} (${v.nodes.map(n => n.target).join(", ")})`))')
        check(not violations, f'axe-core, {name}: no violation' +
              ''.join('\n  ' + v for v in violations))


def lighthouse_run(server, preset, run):
    report = os.path.join(scratch, f'{preset}-{run}.json')
    run_bounded(
        ['node', os.path.join(npm_dir, 'node_modules/lighthouse/cli/index.js'), server.url,
         '--quiet', '--output=json', '--output-path=' + report,
         '--only-categories=' + ','.join(CATEGORIES),
         '--chrome-flags=--headless=new --no-sandbox --disable-gpu',
         *(['--preset=desktop'] if preset == 'desktop' else [])],
        env={**os.environ, 'CHROME_PATH': CHROMIUM}, seconds=300, check=True)
    result = json.load(open(report))
    scores = {name: result['categories'][name]['score'] or 0 for name in CATEGORIES}
    failing = [f'{audit["id"]}: {audit["title"]} ({audit["score"]})'
               for audit in result['audits'].values()
               if audit.get('scoreDisplayMode') in ('binary', 'numeric')
               and audit.get('score') is not None and audit['score'] < 0.9]
    print(f'Lighthouse, {preset}, run {run + 1}: {scores}' + ''.join('\n  ' + f for f in failing),
          flush=True)
    return scores


def lighthouse(server):
    for preset in ['mobile', 'desktop']:
        scores = lighthouse_run(server, preset, 0)
        check(all(scores[name] >= LEAST_SCORE for name in CATEGORIES if name != 'performance'),
              f'Lighthouse, {preset}: accessibility and best practices {scores}')


# Lighthouse's own advice for its variance: the median of several runs.
def performance(server):
    for preset in ['mobile', 'desktop']:
        runs = sorted(lighthouse_run(server, preset, run)['performance']
                      for run in range(performance_rounds))
        median = runs[len(runs) // 2]
        print(f'Lighthouse performance, {preset}: median {median:.2f} of {runs}', flush=True)
        check(median >= LEAST_SCORE, f'Lighthouse performance, {preset}: median {median:.2f}')


def main():
    install()
    with removed_at_end(scratch), Server(dist) as server:
        if performance_rounds:
            performance(server)
        else:
            axe(server)
            lighthouse(server)
        check(not server.failed, 'no failed request' + ''.join('\n  ' + r for r in server.failed))
    return check.status()


if __name__ == '__main__':
    sys.exit(main())
