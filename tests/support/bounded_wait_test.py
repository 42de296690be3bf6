#!/usr/bin/python3
"""run_bounded: a run that ends gives its status and output; one that hangs is killed with
what it started, and the test running it ends in one line.
"""
import os
import re
import subprocess
import sys
import tempfile

from bounded_wait import until

HELPER = f'''
import sys
sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r})
from bounded_wait import run_bounded
result = run_bounded(sys.argv[1:], seconds=1, capture_output=True, text=True)
print(result.returncode, repr(result.stdout), repr(result.stderr))
'''


def running(pid):
    """Whether the process is alive: gone, or dead and waiting to be reaped, is not."""
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except FileNotFoundError:
        return False


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        grandchild = os.path.join(scratch, 'grandchild')
        cases = [
            ('ends by itself', ['sh', '-c', 'echo out; echo err >&2; exit 3'],
             0, "3 'out\\n' 'err\\n'\n", ''),
            ('hangs, with a child of its own',
             ['sh', '-c', f'sleep 300 & echo $! >{grandchild}; exec sleep 300'],
             1, '', r'sh -c .* \(process \d+\): still running 1 s, killed\n'),
        ]
        for name, command, status, stdout, stderr in cases:
            ran = subprocess.run([sys.executable, '-c', HELPER] + command, capture_output=True,
                                 text=True, timeout=60)
            faults = []
            if (ran.returncode, ran.stdout) != (status, stdout) or \
                    not re.fullmatch(stderr, ran.stderr):
                faults.append(f'exit {ran.returncode}, out {ran.stdout!r}, err {ran.stderr!r}')
            if os.path.exists(grandchild):
                pid = int(open(grandchild).read())
                if not until(lambda: not running(pid)):
                    faults.append(f'its child (process {pid}) still runs')
            print(f'FAIL {name}: ' + '; '.join(faults) if faults else f'ok   {name}', flush=True)
            failures += faults
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
