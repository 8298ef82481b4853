#!/usr/bin/env python3
"""Checks the source tree against the table of layers.

The table (lowest layer first) comes from the top CMakeLists.txt (ANZHUANG_LAYERS); the
same table stands in CONTRIBUTING.md, and the two must agree. The check fails on:
  - an #include "a/b.h" from a folder into a layer above its own (upwards or sideways);
  - a library that links a library of a layer above its own;
  - a declared link to a layer that the folder's code never includes;
  - a layer whose code includes a lower layer that it does not link (directly or through
    the libraries it links);
  - a cycle of includes between the units of one folder (a unit is a .h/.cpp pair), or
    between folders.

Usage: check_layers.py SOURCE_DIR [LINK_TABLE]
LINK_TABLE is the file that the build writes (layer_links.txt); without it only the includes
and the tables are checked.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Folders that are not part of the layered product.
OUTSIDE = {"build", "tests", "bench", "fuzz", "docs", "examples", "scripts", "cmake", ".git", ".ci"}


class Layer:
    def __init__(self, rank, folder, target):
        self.rank = rank
        self.folder = folder
        self.target = target

    def __repr__(self):
        return self.folder


def parse_cmake_table(text):
    """The entries of set(ANZHUANG_LAYERS ...) as (folder, target) pairs."""
    match = re.search(r"set\(ANZHUANG_LAYERS\s+([^)]*)\)", text)
    if not match:
        raise ValueError("CMakeLists.txt has no set(ANZHUANG_LAYERS ...)")
    entries = []
    for word in match.group(1).split():
        folder, _, target = word.partition(":")
        entries.append((folder, target or folder.replace("/", "_")))
    return entries


def parse_contributing_table(text):
    """The folders of the layer table in CONTRIBUTING.md: rows '| n | `folder` | ... |'."""
    return [m.group(1) for m in re.finditer(r"^\|\s*\d+\s*\|\s*`([^`]+)`", text, re.M)]


def layer_of(path, layers):
    """The layer whose folder is the longest prefix of path (a folder or a file), or None."""
    best = None
    for layer in layers:
        if path == layer.folder or path.startswith(layer.folder + "/"):
            if best is None or len(layer.folder) > len(best.folder):
                best = layer
    return best


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        top = rel_dir.split(os.sep)[0]
        if top in OUTSIDE or top.startswith("build"):
            dirnames[:] = []
            continue
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")


def resolve_include(root, source, included):
    """The tree path of a quoted include: from the tree's root, else beside the source."""
    if os.path.exists(os.path.join(root, included)):
        return os.path.normpath(included).replace(os.sep, "/")
    beside = os.path.normpath(os.path.join(os.path.dirname(source), included))
    if os.path.exists(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    return None


def unit_of(path):
    return os.path.splitext(path)[0]


def find_cycles(graph):
    """The strongly connected components with more than one node (Tarjan), each sorted."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    cycles = []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return cycles


def check_includes(root, layers):
    """Include errors, plus the map layer -> set of layers its code includes."""
    errors = []
    uses = {}
    unit_graph = {}
    folder_graph = {}
    for source in source_files(root):
        own = layer_of(source, layers)
        if own is None:
            continue
        folder = os.path.dirname(source)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line_no, included in numbered_includes(text):
            target = resolve_include(root, source, included)
            if target is None:
                continue
            other = layer_of(target, layers)
            if other is None:
                errors.append(f"{source}:{line_no}: includes {target}, which belongs to no layer")
                continue
            uses.setdefault(own, set()).add(other)
            if other.rank > own.rank:
                errors.append(
                    f"{source}:{line_no}: includes {target}: layer {other} is above {own}")
            target_folder = os.path.dirname(target)
            if target_folder == folder:
                if unit_of(target) != unit_of(source):
                    unit_graph.setdefault(unit_of(source), set()).add(unit_of(target))
            else:
                folder_graph.setdefault(folder, set()).add(target_folder)
    for cycle in find_cycles(unit_graph):
        errors.append("units include each other: " + " <-> ".join(cycle))
    for cycle in find_cycles(folder_graph):
        errors.append("folders include each other: " + " <-> ".join(cycle))
    return errors, uses


def numbered_includes(text):
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def read_link_table(path):
    """target -> (folder, [linked targets]) from the file that the build writes."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 2:
                continue
            links = parts[2].split(";") if len(parts) > 2 and parts[2] else []
            clean = []
            for link in links:
                link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
                if link and not link.startswith("$<"):
                    clean.append(link)
            table[parts[0]] = (parts[1], clean)
    return table


def check_links(layers, link_table, uses):
    """Link errors: links upwards, declared links that nothing includes, includes not linked."""
    errors = []
    by_target = {layer.target: layer for layer in layers}

    def layer_of_target(target):
        if target in by_target:
            return by_target[target]
        if target in link_table:
            return layer_of(link_table[target][0], layers)
        return None

    def expand(target, seen):
        """The layer targets a link reaches: non-layer project targets (umbrellas) are
        looked through; outside libraries are ignored."""
        if target in seen:
            return set()
        seen.add(target)
        if target in by_target:
            return {target}
        if target in link_table:
            reached = set()
            for link in link_table[target][1]:
                reached |= expand(link, seen)
            return reached
        return set()

    def closure(target):
        """Every layer target reachable from target's links."""
        reached = set()
        todo = list(link_table.get(target, ("", []))[1])
        seen = set()
        while todo:
            link = todo.pop()
            if link in seen:
                continue
            seen.add(link)
            if link in link_table:
                todo.extend(link_table[link][1])
            if link in by_target:
                reached.add(link)
        return reached

    for target, (folder, links) in sorted(link_table.items()):
        own = layer_of(folder, layers)
        if own is None:
            continue
        for link in links:
            for reached in sorted(expand(link, set())):
                other = by_target[reached]
                if other.rank > own.rank:
                    errors.append(f"target {target} links {link}: layer {other} is above {own}")
    for layer in layers:
        if layer.target not in link_table:
            continue
        used = {other for other in uses.get(layer, set()) if other is not layer}
        for link in link_table[layer.target][1]:
            reached = {by_target[t] for t in expand(link, set())} - {layer}
            # An umbrella target counts as used when any library it stands for is.
            if reached and not reached & used:
                errors.append(f"target {layer.target} links {link}, which {layer} never includes")
        reachable = {by_target[t] for t in closure(layer.target)}
        for other in sorted(used, key=lambda l: l.rank):
            if other.rank < layer.rank and other not in reachable and other.target in link_table:
                errors.append(f"{layer} includes {other} but target {layer.target} does not link it")
    return errors


def check(root, link_table_path=None):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        entries = parse_cmake_table(f.read())
    layers = [Layer(rank, folder, target) for rank, (folder, target) in enumerate(entries)]
    errors = []
    contributing = os.path.join(root, "CONTRIBUTING.md")
    if os.path.exists(contributing):
        with open(contributing, encoding="utf-8") as f:
            listed = parse_contributing_table(f.read())
        if listed != [layer.folder for layer in layers]:
            errors.append("the layer table of CONTRIBUTING.md differs from CMakeLists.txt: "
                          f"{listed} against {[layer.folder for layer in layers]}")
    include_errors, uses = check_includes(root, layers)
    errors += include_errors
    if link_table_path:
        errors += check_links(layers, read_link_table(link_table_path), uses)
    return errors


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: check_layers.py SOURCE_DIR [LINK_TABLE]", file=sys.stderr)
        return 2
    errors = check(argv[1], argv[2] if len(argv) == 3 else None)
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} layer errors")
        return 1
    print("layers: the tree keeps to the table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
