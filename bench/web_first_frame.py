#!/usr/bin/env python3
"""The browser version's first frames, page load by page load, for one build or two side by side.

bench/web_first_frame.py BUILD_WEB_DIR [OTHER_BUILD_WEB_DIR] [LOADS]
For each build, LOADS (default 5) fresh page loads in headless Chromium, alternating between the builds so that
both see the same machine; per build, min / median / max of:
- the first frame's step, whole and the part spent decoding sound clips;
- the longest step of the next frames (until 180 have run), whole and its sound clip part, and how many of those
  frames spent over 3 ms decoding clips (a count that a stall for want of a core moves less than a longest frame);
- the first frame's time after the page started loading, and the music's (when it began to play; a build that
  does not say gives none), also after the first frame.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import LIMIT, Page, Server  # noqa: E402
from cdp import Browser  # noqa: E402

LATER_FRAMES = 180


def one_load(b, port):
    page = Page(b, tempfile.mkdtemp(prefix="squish-bench-"))
    page.load("http://127.0.0.1:%d/?verbose" % port)
    b.wait_for("%d frames" % LATER_FRAMES, lambda: b.eval("window.squish.frames") > LATER_FRAMES, LIMIT)
    marks = lambda: b.eval("window.squish.marks || {}")
    if b.eval("'marks' in window.squish"):
        b.wait_for("the music", lambda: "music" in marks(), LIMIT)
    s = b.eval("({names: window.squish.partNames, step: window.squish.stepMs.slice(0, %d),"
               " parts: window.squish.partsMs.slice(0, %d), first: window.squish.firstFrameMs})"
               % (LATER_FRAMES + 1, LATER_FRAMES + 1))
    sounds = s["names"].index("sounds")
    later = max(range(1, len(s["step"])), key=lambda i: s["step"][i])
    return {"first step": s["step"][0], "first step, sounds": s["parts"][0][sounds],
            "longest later step": s["step"][later],
            "longest later, sounds": max(p[sounds] for p in s["parts"][1:]),
            "later over 3 ms, sounds": sum(1 for p in s["parts"][1:] if p[sounds] > 3.0),
            "first frame after load": s["first"],
            "music after load": marks().get("music", float("nan")),
            "music after first frame": marks().get("music", float("nan")) - s["first"]}


def main():
    dirs = [os.path.abspath(d) for d in sys.argv[1:] if not d.isdigit()]
    loads = next((int(d) for d in sys.argv[1:] if d.isdigit()), 5)
    servers = [Server(d) for d in dirs]
    results = [[] for _ in dirs]
    b = Browser(360, 640, 2.0)
    try:
        b.open_page()
        for _ in range(loads):
            for k, server in enumerate(servers):
                results[k].append(one_load(b, server.port))
    finally:
        b.close()
        for server in servers:
            server.stop()
    keys = list(results[0][0].keys())
    print("%d page loads each; ms, min / median / max" % loads)
    for key in keys:
        row = ["%-24s" % key]
        for r in results:
            v = [x[key] for x in r if x[key] == x[key]]
            row.append("%7.1f / %7.1f / %7.1f" % (min(v), statistics.median(v), max(v)) if v else "%25s" % "-")
        print("   ".join(row))
    print("columns: " + ", ".join(dirs))


if __name__ == "__main__":
    main()
