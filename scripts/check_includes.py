#!/usr/bin/env python3
"""Fails when a source file includes a folder that the layout map in HACKING.md does not allow.

Usage: check_includes.py REPOSITORY_ROOT. The map is the table under "## Layout map": the first
column names a folder, the third what it may include (folders end in '/', anything else is a
single file; "nothing" for none). A file belongs to the longest folder of the map that holds it;
files outside every folder of the map (tests, fuzz, bench, tools) are not checked.
"""
import pathlib
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CODE = re.compile(r"`([^`]+)`")


def read_map(hacking):
    allowed = {}
    in_map = False
    for number, line in enumerate(hacking.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("## "):
            in_map = line.strip() == "## Layout map"
            continue
        if not in_map or not line.startswith("| `"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 3:
            sys.exit(f"{hacking}:{number}: a map row needs three cells, not {len(cells)}")
        folder = CODE.fullmatch(cells[0])
        if folder is None or not folder.group(1).endswith("/"):
            sys.exit(f"{hacking}:{number}: the first cell must be a `folder/`")
        allowed[folder.group(1)] = set(CODE.findall(cells[2]))
    if not allowed:
        sys.exit(f"{hacking}: no layout map found under '## Layout map'")
    return allowed


def owner(path, folders):
    holding = [folder for folder in folders if path.startswith(folder)]
    return max(holding, key=len) if holding else None


def find_cycle(edges):
    """A cycle of the graph as a list of nodes, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for target in sorted(edges.get(node, ())):
            if state.get(target) == "open":
                return path[path.index(target):] + [target] if target in path else [node, target]
            if target not in state:
                cycle = visit(target, path + [target])
                if cycle:
                    return cycle
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node, [node])
            if cycle:
                return cycle
    return None


def includes_of(path):
    return [m.group(1) for m in map(INCLUDE.match, path.read_text(encoding="utf-8").splitlines())
            if m]


def source_files(root):
    """The C++ files git tracks; in a source tarball, which has no git, all outside build*/."""
    top = subprocess.run(["git", "-C", str(root), "rev-parse", "--show-toplevel"],
                         capture_output=True, text=True)
    if top.returncode == 0 and pathlib.Path(top.stdout.strip()).resolve() == root:
        return subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"],
                              capture_output=True, text=True, check=True).stdout.split()
    return sorted(path.relative_to(root).as_posix() for pattern in ("*.cpp", "*.h")
                  for path in root.rglob(pattern)
                  if not path.relative_to(root).parts[0].startswith("build"))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    allowed = read_map(root / "HACKING.md")
    listed = source_files(root)
    faults = []
    # The map itself must run one way. A single file named in it stands for itself, with what
    # it includes as its edges.
    edges = {folder: set(entries) for folder, entries in allowed.items()}
    for entries in allowed.values():
        for entry in entries:
            if not entry.endswith("/"):
                edges[entry] = {owner(target, allowed) or target
                                for target in includes_of(root / entry)}
    cycle = find_cycle(edges)
    if cycle:
        faults.append("the layout map has a cycle: " + " -> ".join(cycle))
    for name in listed:
        source = owner(name, allowed)
        if source is None:
            continue
        for number, line in enumerate((root / name).read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            target = match.group(1)
            target_folder = owner(target, allowed)
            if target_folder == source or target in allowed[source]:
                continue
            if target_folder is not None and target_folder in allowed[source]:
                continue
            where = target_folder or "a folder outside the map"
            faults.append(f"{name}:{number}: {source} may not include {target} ({where})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layout map in HACKING.md")
        return 1
    print(f"{len(listed)} files: every include keeps to the layout map")
    return 0


if __name__ == "__main__":
    sys.exit(main())
