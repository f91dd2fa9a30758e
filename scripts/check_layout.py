#!/usr/bin/env python3
"""Checks the source tree's layout; run by the native test suite.

  scripts/check_layout.py [source-root]

- Every source sits in a module folder: src/<subsystem>/<module>/ or src/platform/,
  and tests/ mirrors it (tests/support/ holds shared helpers).
- Includes run downward only: shell may include workflow, recording and core;
  workflow recording and core; recording core; core/base only itself; platform
  only itself. Modules of one subsystem may include each other.
- Portable sources (every .cpp not ending in _win.cpp) and the headers they reach
  never include <windows.h>, a _win.h header, or a conditional directive.
- The modules' includes (headers and sources, _win files too) form no cycle of any
  length: one line per cycle names its modules in order, each edge with one include
  that makes it.
Prints one line per finding and exits 1 when there is any.
"""
import collections
import pathlib
import re
import sys

MODULES = {
    "core": {"base", "config", "theme", "registry", "appicon", "capture", "window", "styles",
             "compose", "annotate", "ocr", "output"},
    "recording": {"record", "mp4", "audio", "recdone", "trim"},
    "workflow": {"overlay", "scroll", "flow", "picker", "pin", "tweak"},
    "shell": {"main", "tray", "printscreen", "autostart", "settings", "icon", "spike"},
}
RANK = {"platform": 0, "core/base": 1, "core": 2, "recording": 3, "workflow": 4, "shell": 5}
SOURCE_SUFFIXES = {".h", ".cpp", ".rc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b", re.M)


def room(rel: str) -> str:
    """The layer of a path relative to src/: platform, core/base or a subsystem."""
    parts = rel.split("/")
    if parts[0] == "core" and len(parts) > 1 and parts[1] == "base":
        return "core/base"
    return parts[0]


def check_folders(tree: pathlib.Path, top: str, extra: set[str], findings: list[str]) -> None:
    for path in sorted(tree.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
            continue
        rel = path.relative_to(tree).as_posix()
        parts = rel.split("/")
        if parts[0] in extra:
            continue
        if parts[0] in MODULES and len(parts) == 3 and parts[1] in MODULES[parts[0]]:
            continue
        findings.append(f"{top}/{rel}: not in a module folder ({top}/<subsystem>/<module>/)")


def module(rel: str) -> str:
    """The module of a path relative to src/: src/platform/ is one module, else
    <subsystem>/<module>."""
    parts = rel.split("/")
    return parts[0] if parts[0] == "platform" else "/".join(parts[:2])


def shortest_path(edges: dict[str, dict[str, tuple[str, str]]], start: str, goal: str) -> list[str] | None:
    """The modules of a shortest include path from start to goal, both ends included."""
    came_from = {start: start}
    queue = collections.deque([start])
    while queue:
        here = queue.popleft()
        if here == goal:
            path = [goal]
            while path[-1] != start:
                path.append(came_from[path[-1]])
            return path[::-1]
        for there in sorted(edges.get(here, {})):
            if there not in came_from:
                came_from[there] = here
                queue.append(there)
    return None


def check_cycles(includes: dict[str, list[tuple[str, str]]], findings: list[str]) -> None:
    """One finding per include cycle between modules: for every edge, the shortest
    cycle through it, each cycle once, starting at its first module by name."""
    # edges[a][b]: the first include (file, header) by which module a reaches b.
    edges: dict[str, dict[str, tuple[str, str]]] = collections.defaultdict(dict)
    for rel, found in sorted(includes.items()):
        for kind, name in found:
            if kind == '"' and name in includes and module(name) != module(rel):
                edges[module(rel)].setdefault(module(name), (rel, name))
    cycles: set[tuple[str, ...]] = set()
    for mine in sorted(edges):
        for theirs in sorted(edges[mine]):
            back = shortest_path(edges, theirs, mine)
            if back is None:
                continue
            cycle = [mine] + back[:-1]
            first = cycle.index(min(cycle))
            cycles.add(tuple(cycle[first:] + cycle[:first]))
    for cycle in sorted(cycles):
        steps = []
        for i, here in enumerate(cycle):
            rel, name = edges[here][cycle[(i + 1) % len(cycle)]]
            steps.append(f'src/{rel} includes "{name}"')
        findings.append(f"include cycle {' -> '.join(cycle + (cycle[0],))}: {'; '.join(steps)}")


def check(root: pathlib.Path) -> list[str]:
    """Every finding for the tree at root, in the order they are printed."""
    src = root / "src"
    findings: list[str] = []
    check_folders(src, "src", {"platform"}, findings)
    check_folders(root / "tests", "tests", {"support"}, findings)

    texts = {p.relative_to(src).as_posix(): p.read_text(encoding="utf-8")
             for p in src.rglob("*") if p.is_file() and p.suffix in {".h", ".cpp"}}
    includes = {rel: [(kind, name) for kind, name in INCLUDE.findall(text)] for rel, text in texts.items()}

    for rel, found in sorted(includes.items()):
        for kind, name in found:
            if kind != '"':
                continue
            if name not in texts:
                findings.append(f"src/{rel}: includes \"{name}\", which is not under src/")
                continue
            mine, theirs = room(rel), room(name)
            if theirs == mine:
                continue
            if mine in ("platform", "core/base") or RANK[theirs] > RANK[mine]:
                findings.append(f"src/{rel}: upward include of \"{name}\" ({mine} may not include {theirs})")

    # The headers portable sources reach, followed through the tree.
    reached: dict[str, str] = {}
    pending = [rel for rel in texts if rel.endswith(".cpp") and not rel.endswith("_win.cpp")]
    for rel in pending:
        reached.setdefault(rel, rel)
    while pending:
        rel = pending.pop()
        for kind, name in includes[rel]:
            if kind == '"' and name in texts and name not in reached:
                reached[name] = reached[rel]
                pending.append(name)
    for rel, via in sorted(reached.items()):
        why = "" if rel == via else f" (reached from src/{via})"
        if rel.endswith("_win.h"):
            findings.append(f"src/{rel}: a Windows-only header in portable code{why}")
        if any(kind == "<" and name.lower() == "windows.h" for kind, name in includes[rel]):
            findings.append(f"src/{rel}: includes <windows.h> in portable code{why}")
        if CONDITIONAL.search(texts[rel]):
            findings.append(f"src/{rel}: a conditional directive in portable code{why}")

    check_cycles(includes, findings)
    return findings


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    findings = check(root)
    for line in findings:
        print(line)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
