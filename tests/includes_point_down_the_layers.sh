#!/usr/bin/env bash
# The plan of the house holds: every #include "..." of a file in one of the
# rooms below names a header of its own room or of a room it may call, and no
# two parts include each other, directly or round a circle.  A part is a
# header and its source (X.h with X.cpp).  The rooms and what each may
# include are read from the table under "## Layers" in ARCHITECTURE.md, the
# plan's one copy; a folder holding code that is neither a room of the
# table nor one of the folders outside the layers fails too.
set -u
src=${2:?source folder}
exec python3 - "$src" <<'EOF'
import os, re, subprocess, sys

src = sys.argv[1]
# Each room and the rooms its files may include from, besides its own: the
# table's rows, | `room/` | `other/`, ... | (or "nothing of the project").
with open(os.path.join(src, "ARCHITECTURE.md"), encoding="utf-8") as f:
    plan = f.read()
section = re.search(r"^## Layers\n(.*?)(?=^## |\Z)", plan, re.M | re.S)
ROW = re.compile(r"^\|\s*`([a-z]+)/`\s*\|(.*)\|\s*$", re.M)
MAY_INCLUDE = {room: re.findall(r"`([a-z]+)/`", rest) for room, rest in ROW.findall(section.group(1) if section else "")}
if not MAY_INCLUDE:
    print("ARCHITECTURE.md has no table of rooms under ## Layers")
    print("0 passed, 1 failed")
    sys.exit(1)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

faults = [f"{room}/ may include {other}/, a room the table has no row for"
          for room, others in MAY_INCLUDE.items() for other in others if other not in MAY_INCLUDE]

# Every top-level folder holding code is a room of the table or one of the
# folders outside the layers, so that a row deleted, or written so that it
# no longer reads as a row, fails here instead of leaving its room unchecked.
# The folders are those git tracks, or without git (or with nothing of
# them tracked) those on disc; build folders are never rooms.
OUTSIDE = {"tests", "bench", "fuzz", "web", "tools", "dev", "packaging", "data", "docs"}
CODE = (".h", ".cpp", ".inc")
try:
    tracked = subprocess.run(["git", "-C", src, "ls-files", "-z"], capture_output=True, check=True).stdout
    code_folders = {path.split("/")[0] for path in tracked.decode("utf-8", "replace").split("\0")
                    if "/" in path and path.endswith(CODE)}
    if not code_folders:  # a copy of the sources inside some other repository
        raise OSError
except (OSError, subprocess.CalledProcessError):
    code_folders = set()
    for top in os.listdir(src):
        if top.startswith(".") or not os.path.isdir(os.path.join(src, top)):
            continue
        if any(name.endswith(CODE) for _, _, names in os.walk(os.path.join(src, top)) for name in names):
            code_folders.add(top)
faults += [f"{folder}/ holds code, but the table under ## Layers has no row for it"
           for folder in sorted(code_folders) if folder not in MAY_INCLUDE and folder not in OUTSIDE
           and not folder.startswith("build")]
edges = {}  # part -> parts it includes
for room in MAY_INCLUDE:
    folder = os.path.join(src, room)
    if not os.path.isdir(folder):
        faults.append(f"{room}/ is missing")
        continue
    for name in sorted(os.listdir(folder)):
        if not name.endswith((".h", ".cpp", ".inc")):
            continue
        path = f"{room}/{name}"
        part = os.path.splitext(path)[0]
        edges.setdefault(part, set())
        with open(os.path.join(src, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target_room = included.split("/")[0] if "/" in included else room
            if target_room != room and target_room not in MAY_INCLUDE[room]:
                faults.append(f"{path} includes {included}: {room}/ may include only from "
                              + ", ".join([room] + MAY_INCLUDE[room]))
            target = os.path.splitext(included)[0]
            if target != part and target_room in MAY_INCLUDE:
                edges[part].add(target)

# Circles: parts that reach themselves through the includes (Tarjan's
# strongly connected components, each one larger than a single part).
index, low, on_stack, stack, counter, circles = {}, {}, set(), [], [0], []
def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on_stack.add(v)
    for w in sorted(edges.get(v, ())):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            circles.append(sorted(component))
sys.setrecursionlimit(10000)
for v in sorted(edges):
    if v not in index:
        visit(v)
# One shortest circle through the first part of each component, to name.
def shortest_circle(start, members):
    paths, seen = [[start]], {start}
    while paths:
        path = paths.pop(0)
        for w in sorted(edges.get(path[-1], ())):
            if w == start:
                return path + [start]
            if w in members and w not in seen:
                seen.add(w)
                paths.append(path + [w])
    return [start]
for circle in circles:
    faults.append("parts that include each other: " + " -> ".join(shortest_circle(circle[0], set(circle))))

for fault in faults:
    print(fault)
print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
sys.exit(1 if faults else 0)
EOF
