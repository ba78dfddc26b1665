"""Reads the footer rows a screen reader finds in an application's windows, over AT-SPI.

Usage: read-footers.py APPLICATION
Stays up and reads on request: each line on stdin ("read", or "read SHOT.png" to take a
screenshot first) is answered by one line of JSON on stdout: one list per footer row shown, of
[description, name] per cell (the column's title and the text shown). "toggle CAPTION" runs the
toggle action of the radio button shown with that caption, as a screen reader does, and answers
{"toggled": CAPTION}. Ends at the end of stdin.
Needs UI_TOOLS, the folder of ui.py.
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


def shown_radio(node, caption, depth=0):
    """The radio button shown with the caption, or None."""
    if node is None or depth > 40:
        return None
    if depth > 0 and not node.getState().contains(pyatspi.STATE_SHOWING):
        return None
    if node.getRoleName() == "radio button" and (node.name or "").replace("&", "") == caption:
        return node
    for child in node:
        found = shown_radio(child, caption, depth + 1)
        if found is not None:
            return found
    return None


def toggle(app, caption):
    radio = shown_radio(app, caption)
    if radio is None:
        return {"error": f"no radio button {caption!r} shown"}
    action = radio.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    names = [n.lower() for n in names]
    if "toggle" not in names:
        return {"error": f"{caption!r} has no toggle action: {names}"}
    action.doAction(names.index("toggle"))
    return {"toggled": caption}


def main():
    app = ui.app(sys.argv[1])
    for line in sys.stdin:
        words = line.split(maxsplit=1)
        if not words or words[0] not in ("read", "toggle"):
            continue
        if words[0] == "toggle":
            app.clear_cache()
            try:
                reply = toggle(app, words[1].strip() if len(words) > 1 else "")
            except Exception as e:
                reply = {"error": str(e)}
            print(json.dumps(reply, ensure_ascii=False), flush=True)
            continue
        if len(words) > 1:
            ui.screenshot(words[1].strip())
        # The pages change between requests: what the bus cached of the last one is dropped.
        app.clear_cache()
        rows = []
        try:
            footer_rows(app, rows)
        except Exception as e:  # a window closing while it is walked: the reply says so
            print(json.dumps({"error": str(e)}), flush=True)
            continue
        print(json.dumps(rows, ensure_ascii=False), flush=True)


main()
