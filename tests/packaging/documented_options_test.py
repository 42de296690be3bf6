#!/usr/bin/python3
"""The man page, --help and the README say the same: every exit status of one is in the other
(the option table's own test holds the options to the man page), every option of --help has a
README example, and every command of the README's examples runs as it is written.

A window example runs without a display: it must fail only for the missing display (exit 1),
which shows that its command line was taken. Headless examples run for real in a scratch folder.

Usage: documented_options_test.py PROGRAM SOURCE_DIR
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../support'))
from bounded_wait import run_bounded  # noqa: E402

program, source = sys.argv[1:3]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print('FAIL ' + what, flush=True)


def options_in(text):
    return set(re.findall(r'(?<![\w-])--[a-z][a-z-]*[a-z]', text))


# 128 plus a signal's number is one status to tell, a range in the man page.
SIGNALED = '128+N'


def exit_statuses_of_help(help_text):
    paragraph = help_text[help_text.index('Exit status:'):]
    statuses = set(re.findall(r'\b(?<!\+)(\d+) (?:when|for)\b', paragraph))
    if '128 plus' in paragraph:
        statuses.add(SIGNALED)
    return statuses


def exit_statuses_of_man(man):
    section = man[man.index('.SH EXIT STATUS'):]
    section = section[:section.index('\n.SH', 1)]
    statuses = set(re.findall(r'^\.B (\d+)$', section, re.M))
    if re.search(r'^\.BR 129 " to "', section, re.M):
        statuses.add(SIGNALED)
    return statuses


def readme_commands(readme):
    """The README's example commands that name real files: code block lines and inline code."""
    commands = []
    in_block = False
    for line in readme.splitlines():
        if line.startswith('```'):
            in_block = not in_block
        elif in_block and line.startswith('velkor2'):
            commands.append(re.split(r'\s{2,}', line.split('#')[0].strip())[0])
    commands += re.findall(r'`(velkor2 [^`]*)`', readme)
    # A synopsis line stands for many commands.
    return [command for command in commands
            if not re.search(r'[\[\]|]|\b(?:N|FILE|LEVEL|OUT|DIR|SECONDS|REPLAY)\b', command)]


def run_example(command, scratch):
    arguments = command.split()[1:]
    environment = {key: value for key, value in os.environ.items()
                   if key not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    environment['XDG_CONFIG_HOME'] = os.path.join(scratch, 'config')
    result = run_bounded([program] + arguments, cwd=scratch, env=environment,
                         capture_output=True, text=True)
    if {'--headless', '--verify', '--share-link', '--help', '--version'} & set(arguments):
        check(result.returncode == 0, f'{command}: exit {result.returncode}: {result.stderr}')
    else:
        # Refused for the window alone: no display here, or a build without a window at all
        # (the source tarball's headless tests).
        check(result.returncode == 1 and ('no display' in result.stderr or
                                          'this build has no window' in result.stderr),
              f'{command}: not refused for the display alone: exit {result.returncode}: '
              f'{result.stderr}')


def main():
    help_text = run_bounded([program, '--help'], capture_output=True, text=True, check=True).stdout
    man = open(os.path.join(source, 'packaging/velkor2.6'), encoding='utf-8').read()
    readme = open(os.path.join(source, 'README.md'), encoding='utf-8').read()
    help_options = options_in(help_text)
    help_statuses, man_statuses = exit_statuses_of_help(help_text), exit_statuses_of_man(man)
    check(help_statuses == man_statuses,
          f'exit statuses in --help {sorted(help_statuses)}, in the man page '
          f'{sorted(man_statuses)}')

    commands = readme_commands(readme)
    shown = set()
    for command in commands:
        shown |= options_in(command)
    check(help_options <= shown,
          f'options of --help with no README example: {sorted(help_options - shown)}')

    scratch = tempfile.mkdtemp(prefix='velkor2-documented-')
    try:
        for name in ('run.replay', 'game.replay'):
            shutil.copy(os.path.join(source, 'tests/reliability/replays/three-shots.replay'),
                        os.path.join(scratch, name))
        for command in commands:
            for folder in re.findall(r'--shots (\S+)', command):
                os.makedirs(os.path.join(scratch, folder), exist_ok=True)
            run_example(command, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f'{len(commands)} README commands run', flush=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
