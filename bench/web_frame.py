#!/usr/bin/env python3
"""The browser version's costs next to the desktop build's, in one run on this machine.

bench/web_frame.py BUILD_DIR BUILD_WEB_DIR [PICTURES_DIR]
- the play frame's engine step, median over the frames of level 1 with its tutorial, on a 720x1280 screen:
  WebAssembly in headless Chromium next to the native game offscreen, and the ratio. Like for like is the step
  before the GL driver (behaviours, frame tasks, UI, the draw lists built), measured at the same point on both
  hosts; the whole step adds the draw calls, which natively run the software driver's rasteriser and in the
  browser only queue commands for its GPU process, so that pair is shown but not compared;
- a hint on XSokoban 1, opened through the menu's file chooser: the longest and the 95th-percentile frame step
  while the search runs in slices, whole and before the driver, next to the same play screen's frames without a
  hint (the plain baseline) and the ratio; the search's own time, which is how long one frame would stall
  searching it whole; and where the longest frames' time went, by part;
- the first frame's time after the page started loading;
- what the page downloads, raw and gzip-compressed (what a static host sends with compression on).
With PICTURES_DIR it also writes the phone-sized pictures (portrait and landscape) there.
"""
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import HINT, IMPORT_LINE, LIMIT, PLAY, Page, Server, player_moved, retry  # noqa: E402
from cdp import Browser  # noqa: E402

SECONDS = float(os.environ.get("SQUISH_WEB_BENCH_SECONDS", "8"))
BASELINE_FRAMES = 60


def native_step_ms(build):
    """(whole step, step before the driver) medians of the native game, in ms."""
    data = tempfile.mkdtemp(prefix="squish-bench-")
    out = subprocess.run([os.path.join(build, "squish"), "--headless", "--mute", "--level", "1", "--window",
                          "720x1280", "--seconds", str(SECONDS), "--data-dir", data, "--verbose"],
                         capture_output=True, text=True, timeout=600,
                         env={**os.environ, "SDL_AUDIODRIVER": "dummy"}).stdout
    whole = re.search(r"Frame step median ([0-9.]+) ms", out)
    own = re.search(r"Frame step before the driver median ([0-9.]+) ms", out)
    if not whole or not own:
        raise RuntimeError("the native game printed no frame step figures:\n" + out)
    return float(whole.group(1)), float(own.group(1))


def percentile(values, p):
    """The p-th percentile (nearest rank) of values."""
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, -(-len(ordered) * p // 100) - 1))] if ordered else float("nan")


def frames_since(b, start):
    """The frames since index start: (whole step, step before the driver, parts by name) each, in ms."""
    steps, owns, parts = (b.eval("(window.squish.%s || []).slice(%d)" % (k, start))
                          for k in ("stepMs", "ownMs", "partsMs"))
    names = b.eval("window.squish.partNames || []")
    parts += [[]] * (len(steps) - len(parts))  # an older page without the parts
    return [(s, o, dict(zip(names, p))) for s, o, p in zip(steps, owns, parts)]


def hint_in_slices(page):
    """(frames without a hint, frames while the hint is searched, the search's own time in ms)."""
    b = page.b
    page.load()
    b.send("Page.setInterceptFileChooserDialog", {"enabled": True})
    chooser = lambda: [p for _, m, p in list(b.events) if m == "Page.fileChooserOpened"]
    seen = len(chooser())
    retry(page, "the import line", lambda: b.tap(*IMPORT_LINE), lambda: len(chooser()) > seen)
    levels = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "levels", "xsokoban.txt")
    b.send("DOM.setFileInputFiles", {"files": [os.path.abspath(levels)],
                                     "backendNodeId": chooser()[-1]["backendNodeId"]})
    page.wait_log("Scene loaded: Play")
    loaded = b.eval("window.squish.frames")
    b.wait_for("the entrance wave's frames", lambda: b.eval("window.squish.frames") > loaded + 90, LIMIT)
    # The baseline: the same screen for as many frames without the hint.
    start = b.eval("window.squish.stepMs.length")
    b.wait_for("the frames without a hint", lambda: b.eval("window.squish.stepMs.length") > start + BASELINE_FRAMES,
               LIMIT)
    plain = frames_since(b, start)
    start = b.eval("window.squish.stepMs.length")
    retry(page, "the hint button", lambda: b.tap(*HINT), lambda: any("Hint: " in t for t in page.lines()))
    hinted = frames_since(b, start)
    line = [t for t in page.lines() if "Hint: " in t][-1]
    m = re.search(r"searched for ([0-9]+) ms", line)
    return plain, hinted, float(m.group(1)) if m else float("nan")


def sizes(folder):
    rows = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not re.search(r"\.(html|js|css|wasm|data|webmanifest|png)$", name):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        rows.append((name, len(raw), len(gzip.compress(raw, 9))))
    return rows


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pictures = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    server = Server(web)
    b = Browser(360, 640, 2.0)
    try:
        b.open_page()
        page = Page(b, tempfile.mkdtemp(prefix="squish-bench-"))
        page.load("http://127.0.0.1:%d/?verbose" % server.port)
        first = b.eval("window.squish.firstFrameMs")
        if pictures:
            page.b.screenshot(os.path.join(pictures, "web-menu-portrait.png"))
        b.tap(*PLAY)
        page.wait_log("Panel shown: Panel-Levels")
        page.tap_on("Level-1")
        page.wait_log("Level 1 started")
        start = b.eval("window.squish.stepMs.length")
        time.sleep(SECONDS)
        samples = b.eval("window.squish.stepMs.slice(%d)" % start)
        own_samples = b.eval("window.squish.ownMs.slice(%d)" % start)
        if pictures:
            b.wait_for("the tutorial's demonstration", lambda: player_moved(page, "(1, 1)", "(2, 1)"), 180)
            page.b.screenshot(os.path.join(pictures, "web-play-portrait.png"))
            b.set_viewport(640, 360, 2.0, True)
            time.sleep(3)
            page.b.screenshot(os.path.join(pictures, "web-play-landscape.png"))
            b.set_viewport(360, 640, 2.0, True)
        hint = hint_in_slices(page)
    finally:
        b.close()
        server.stop()
    web_ms = statistics.median(samples) if samples else float("nan")
    web_own = statistics.median(own_samples) if own_samples else float("nan")
    native_ms, native_own = native_step_ms(build)
    ratio = lambda a, b: a / b if b > 0 else float("nan")
    print("play frame step, level 1 with the tutorial, 720x1280, median (%d browser frames):" % len(samples))
    print("                           before the driver   whole step")
    print("  WebAssembly in Chromium  %10.3f ms     %7.2f ms" % (web_own, web_ms))
    print("  native (the plain build) %10.3f ms     %7.2f ms" % (native_own, native_ms))
    print("  ratio, like for like     %10.2fx" % ratio(web_own, native_own))
    print("  (whole step %.2fx: natively the draw calls rasterise in software, the browser only queues them)"
          % ratio(web_ms, native_ms))
    plain, hinted, searched = hint
    print("a hint on XSokoban 1 in slices, %d frames; the search took %.0f ms (the one frame it would stall"
          " searched whole):" % (len(hinted), searched))
    # The page prints every log line for the harness (?verbose), which with the DevTools client listening costs
    # milliseconds a line; a player's page prints none of them. "Own" is the step before the driver less those.
    print("                                   whole step          before the driver     own (no console lines)")
    print("                                longest   95th pct     longest   95th pct     longest   95th pct")
    rows = []
    for label, frames in (("while the hint is searched", hinted), ("without a hint (%d frames)" % len(plain), plain)):
        row = []
        for values in ([f[0] for f in frames], [f[1] for f in frames], [f[1] - f[2].get("log", 0) for f in frames]):
            row += [max(values, default=float("nan")), percentile(values, 95)]
        rows.append(row)
        print("  %-27s" % label + "   ".join("%6.1f ms %6.1f ms" % tuple(row[k:k + 2]) for k in (0, 2, 4)))
    print("  %-27s" % "ratio" + "   ".join("%7.1fx  %7.1fx " % tuple(ratio(rows[0][k + j], rows[1][k + j])
                                                                   for j in (0, 1)) for k in (0, 2, 4)))
    print("  longest frame against the whole search: %.3f" % ratio(rows[0][0], searched))
    slices = [f[2].get("hint search", 0) for f in hinted if f[2].get("hint search", 0) > 0]
    print("  the search's slices: median %.1f ms, 95th pct %.1f ms, longest %.1f ms (asked for 4 ms; on a loaded"
          " machine a slice also holds the time the page waited for a core)" % (
              statistics.median(slices) if slices else float("nan"), percentile(slices, 95),
              max(slices, default=float("nan"))))
    print("  where the time went, by part (ms; parts nest; the driver is the time inside GL calls):")
    longest = sorted(range(len(hinted)), key=lambda i: -hinted[i][0])[:4]
    tap = [i for i, f in enumerate(hinted) if f[2].get("toast", 0) > 0][:1]
    for i in sorted(set(longest) | set(tap) | ({len(hinted) - 1} if hinted else set())):
        whole, own, parts = hinted[i]
        shown = ", ".join("%s %.1f" % (n, v) for n, v in parts.items() if v >= 0.3)
        what = "the tap's frame" if i in tap else "the hint's frame" if i == len(hinted) - 1 else "frame %d" % i
        print("    %-16s %5.1f ms: %s%sdriver %.1f" % (what, whole, shown, ", " if shown else "", whole - own))
    print("first frame after the page started: %.0f ms" % first)
    total_raw = total_gz = 0
    print("download (raw / gzip -9):")
    for name, raw, gz in sizes(web):
        total_raw += raw
        total_gz += gz
        print("  %-22s %9d / %9d bytes" % (name, raw, gz))
    print("  %-22s %9.2f / %9.2f MB" % ("total", total_raw / 1e6, total_gz / 1e6))


if __name__ == "__main__":
    main()
