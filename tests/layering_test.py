#!/usr/bin/env python3
"""The layering of the sources: each folder includes only its own headers and those of the
folders on the levels below it (platform < core < store < flow < diag < lsp and driver, side by
side < dap < cmd), and no production source includes anything of tests/. Unit tests and fuzz
targets may include any layer.

Usage: layering_test.py SOURCE_DIR
"""
import pathlib
import re
import sys

# The levels from the bottom up; the folders of one level never include each other.
LAYERS = [["platform"], ["core"], ["store"], ["flow"], ["diag"], ["lsp", "driver"], ["dap"], ["cmd"]]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def is_test_code(path):
    return path.parts[0] == "tests" or re.search(r"_(test|fuzz)\.cpp$", path.name) is not None


def faults(root):
    found = []
    for layer in LEVEL:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".in"):
                continue
            relative = path.relative_to(root)
            if is_test_code(relative):
                continue
            rank = LEVEL[layer]
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                top = included.split("/")[0]
                if top == "tests":
                    found.append(f"{relative}: production code includes {included}")
                elif top in LEVEL and LEVEL[top] > rank:
                    found.append(f"{relative}: {layer}/ includes {included}, a layer above it")
                elif top in LEVEL and top != layer and LEVEL[top] == rank:
                    found.append(f"{relative}: {layer}/ includes {included}, a layer beside it")
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    missing = [layer for layer in LEVEL if not (root / layer).is_dir()]
    if missing:
        print("no such layer folder: " + ", ".join(missing))
        return 1
    found = faults(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
