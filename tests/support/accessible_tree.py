#!/usr/bin/python3
"""Prints the AT-SPI tree of one process as JSON, as a screen reader reads it.

Usage: accessible_tree.py PID
Each node: {"role", "name", "description", "states": [...], "children": [...]}.
Exits 1 when no application of that process is on the accessibility bus.
"""
import json
import sys

import pyatspi


def node(accessible):
    return {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates()),
        "children": [node(child) for child in accessible if child is not None],
    }


def main():
    pid = int(sys.argv[1])
    # A process may be on the bus twice: GTK, loaded for the desktop's file chooser, registers an
    # application of its own beside Qt's, with no windows until a chooser opens.
    applications = [application for application in pyatspi.Registry.getDesktop(0)
                    if application is not None and application.get_process_id() == pid]
    if not applications:
        return 1
    json.dump(node(max(applications, key=lambda application: application.childCount)), sys.stdout,
              ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
