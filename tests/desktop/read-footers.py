"""Reads the footer rows a screen reader finds in an application's windows, over AT-SPI.

Usage: read-footers.py APPLICATION [SCREENSHOT.png]
Prints JSON: one list per footer row shown, of [description, name] per cell (the column's
title and the text shown). Needs UI_TOOLS, the folder of ui.py.
"""
import json
import os
import sys

sys.path.insert(0, os.environ["UI_TOOLS"])
import pyatspi  # noqa: E402
import ui  # noqa: E402


def footer_rows(node, out, depth=0):
    """Rows named 合计行 among what is shown; tables are not entered (their rows are the list's)."""
    if node is None or depth > 40:
        return
    role = node.getRoleName()
    if role in ("table", "tree table"):
        return
    if depth > 0 and not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    if role == "table row" and node.name == "合计行":
        out.append([[c.description or "", c.name or ""] for c in node])
        return
    for child in node:
        footer_rows(child, out, depth + 1)


def main():
    app = ui.app(sys.argv[1])
    if len(sys.argv) > 2:
        ui.screenshot(sys.argv[2])
    rows = []
    footer_rows(app, rows)
    print(json.dumps(rows, ensure_ascii=False))


main()
