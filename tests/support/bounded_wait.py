"""What the Python tests wait for, bounded: a state, and a program's run. subprocess.run's own
timeout kills the program alone, leaving what it started, and fails with a traceback; here the
program leads a process group of its own, the whole group is killed at the deadline, and the
test ends in one line that says what ran and how long it was given, as the C++ tests' bounded
waits do.
"""
import os
import signal
import subprocess
import sys
import time

# Far longer than any run of the program takes on a loaded machine: only a hang reaches it.
CHILD_BOUND = 120


def until(done, seconds=60):
    """Polls until done() holds; False at a deadline that only a hang reaches."""
    end = time.monotonic() + seconds
    while not done():
        if time.monotonic() > end:
            return False
        time.sleep(0.02)
    return True


def run_bounded(args, seconds=CHILD_BOUND, capture_output=False, check=False, **options):
    """subprocess.run's answer; a run still going after `seconds` ends the test."""
    if capture_output:
        options.update(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with subprocess.Popen(args, start_new_session=True, **options) as child:
        try:
            stdout, stderr = child.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            # Not reaped yet, so the group is still this child's.
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            sys.exit(f'{" ".join(args)} (process {child.pid}): still running {seconds} s, killed')
    result = subprocess.CompletedProcess(args, child.returncode, stdout, stderr)
    if check:
        result.check_returncode()
    return result
