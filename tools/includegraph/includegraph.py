#!/usr/bin/env python3
"""Prints which folders of engine/ and game/ include which, and fails on a cycle
or on an include that runs against the layering:

- engine/ never includes game/ or app/; game/ never includes app/;
- engine modules include each other without a cycle;
- game folders include only themselves and the folders before them in
  GAME_ORDER (core is the floor, bot the top).

Usage: includegraph.py [source root]   (default: the repository this file is in)
"""
import os
import re
import sys

GAME_ORDER = ["core", "services", "ui", "enemy", "player", "props", "bot"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game|app)/[^"]+)"')
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".inl")


def folder_of(path):
    """'engine/render/Mesh.h' -> 'engine/render'; 'app/Runtime.h' -> 'app'."""
    parts = path.split("/")
    if parts[0] == "app" or len(parts) < 3:
        return parts[0]
    return parts[0] + "/" + parts[1]


def collect(root):
    edges = {}  # (from, to) -> [file:line of the first few]
    for top in ("engine", "game", "app"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                src = folder_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        dst = folder_of(m.group(1))
                        if dst != src:
                            edges.setdefault((src, dst), []).append(f"{rel}:{number}")
    return edges


def upward(src, dst):
    s_top, d_top = src.split("/")[0], dst.split("/")[0]
    if d_top == "app" and s_top != "app":
        return "nothing below app/ includes it"
    if s_top == "engine" and d_top == "game":
        return "the engine never includes the game"
    if s_top == "game" and d_top == "game":
        s, d = src.split("/")[1], dst.split("/")[1]
        if s not in GAME_ORDER or d not in GAME_ORDER:
            return f"game folders are {', '.join(GAME_ORDER)}"
        if GAME_ORDER.index(d) > GAME_ORDER.index(s):
            return f"game/{d} sits above game/{s}"
    return None


def find_cycle(nodes, edges):
    graph = {n: sorted(d for (s, d) in edges if s == n) for n in nodes}
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in graph[n]:
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    edges = collect(root)
    nodes = sorted({n for e in edges for n in e})
    failures = []
    print("Folder-to-folder includes (folder: the folders it includes):")
    for n in nodes:
        targets = sorted(d for (s, d) in edges if s == n)
        if targets:
            print(f"  {n}: {', '.join(targets)}")
    for (s, d), where in sorted(edges.items()):
        why = upward(s, d)
        if why:
            failures.append(f"upward include {s} -> {d} ({why}): {', '.join(where[:3])}")
    cycle = find_cycle(nodes, edges)
    if cycle:
        failures.append("include cycle: " + " -> ".join(cycle))
    print("Game order, floor first: " + " <- ".join("game/" + g for g in GAME_ORDER))
    if failures:
        for f in failures:
            print("FAIL: " + f)
        return 1
    print("OK: no cycle, no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
