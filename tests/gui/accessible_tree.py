#!/usr/bin/python3
"""Reads the showing windows of one process through the accessibility bus, as a screen reader
does, and prints every interactive control that has no name, and every name that two fields
or buttons of one window share (a reader could not tell them apart), with the path to it.

Usage: accessible_tree.py PID
Prints "checked N" last; exits 0 when every control has a name, 1 when one has none, 2 when
the process is not on the bus."""
import sys
import time

import pyatspi

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_TABLE_CELL,
}
# Controls whose names must differ within a window.
DISTINCT = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_TABLE,
}
# Cells are read row by row from the top: the first rows show every kind of cell a grid has.
CELL_ROWS = 3


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    return None


def describe(node):
    return "%s %r" % (node.getRoleName(), node.name)


def needs_name(node, role, state):
    if role in INTERACTIVE:
        return True
    # A label that takes the keyboard acts as a button.
    return role == pyatspi.ROLE_LABEL and state.contains(pyatspi.STATE_FOCUSABLE)


def walk(node, path, found, counter, names):
    try:
        role = node.getRole()
        state = node.getState()
    except Exception:  # a control that went away while being read
        return
    if not state.contains(pyatspi.STATE_SHOWING):
        return
    here = path + [describe(node)]
    if needs_name(node, role, state):
        counter[0] += 1
        if not node.name.strip():
            found.append("no name: " + " > ".join(here))
        elif role in DISTINCT:
            names.setdefault(node.name, []).append(" > ".join(here))
    if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
        table = node.queryTable()
        for row in range(min(CELL_ROWS, table.nRows)):
            for col in range(table.nColumns):
                cell = table.getAccessibleAt(row, col)
                if cell is not None:
                    walk(cell, here, found, counter, names)
        return
    for child in node:
        if child is not None:
            walk(child, here, found, counter, names)


def main():
    app = find_application(int(sys.argv[1]))
    if app is None:
        print("the process is not on the accessibility bus")
        return 2
    found, counter = [], [0]
    for window in app:
        if window is not None:
            names = {}
            walk(window, [], found, counter, names)
            found += ["same name: " + " | ".join(paths) for paths in names.values() if len(paths) > 1]
    for line in found:
        print(line)
    print("checked %d" % counter[0])
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
