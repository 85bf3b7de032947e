#!/usr/bin/env python3
"""Fails when an include of ours points up a layer or hides which layer it comes from.

The layers, lowest first: models, persistence, services, app, terminal, ui. A file may include
headers of its own layer and of the layers below it. Every include of a header under src/ names
its path from src/ ("app/AppStore.h"), so that the layer shows where the include is written.
"""
import os
import re
import sys

LAYERS = ['models', 'persistence', 'services', 'app', 'terminal', 'ui']
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"|Q_MOC_INCLUDE\("([^"]+)"\)', re.M)


def layer_of(path_from_src):
    first = path_from_src.split('/')[0]
    return LAYERS.index(first) if first in LAYERS else None


def main(root):
    src = os.path.join(root, 'src')
    headers = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if name.endswith('.h'):
                headers.setdefault(name, os.path.relpath(os.path.join(folder, name), src))
    faults = []
    for top in ('src', 'tests', 'bench', 'fuzz'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(folder, name)
                own = layer_of(os.path.relpath(path, src)) if top == 'src' else None
                with open(path, encoding='utf-8') as text:
                    content = text.read()
                for match in INCLUDE.finditer(content):
                    included = match.group(1) or match.group(2)
                    line = content.count('\n', 0, match.start()) + 1
                    where = f'{os.path.relpath(path, root)}:{line}'
                    if os.path.exists(os.path.join(src, included)):
                        target = layer_of(included)
                        if own is not None and target is not None and target > own:
                            faults.append(f'{where}: {included} is a layer above '
                                          f'{LAYERS[own]}/ ({" → ".join(reversed(LAYERS))})')
                    elif os.path.basename(included) in headers and (
                            top == 'src' or not os.path.exists(os.path.join(folder, included))):
                        faults.append(f'{where}: include "{headers[os.path.basename(included)]}" '
                                      f'instead of "{included}"')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')))
