#!/usr/bin/env python3
"""The browser version's costs next to the desktop build's, in one run on this machine.

bench/web_frame.py BUILD_DIR BUILD_WEB_DIR [PICTURES_DIR]
- the play frame's engine step (behaviours, frame tasks, UI, the draw commands handed to GL), median over the
  frames of level 1 with its tutorial, on a 720x1280 screen: WebAssembly in headless Chromium next to the native
  game offscreen, and the ratio;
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
from browser_test import FIRST_CELL, PLAY, Page, Server, player_moved  # noqa: E402
from cdp import Browser  # noqa: E402

SECONDS = float(os.environ.get("SQUISH_WEB_BENCH_SECONDS", "8"))


def native_step_ms(build):
    data = tempfile.mkdtemp(prefix="squish-bench-")
    out = subprocess.run([os.path.join(build, "squish"), "--headless", "--mute", "--level", "1", "--window",
                          "720x1280", "--seconds", str(SECONDS), "--data-dir", data, "--verbose"],
                         capture_output=True, text=True, timeout=600,
                         env={**os.environ, "SDL_AUDIODRIVER": "dummy"}).stdout
    m = re.search(r"Frame step median ([0-9.]+) ms", out)
    if not m:
        raise RuntimeError("the native game printed no frame step figure:\n" + out)
    return float(m.group(1))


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
        b.tap(*FIRST_CELL)
        page.wait_log("Level 1 started")
        start = b.eval("window.squish.stepMs.length")
        time.sleep(SECONDS)
        samples = b.eval("window.squish.stepMs.slice(%d)" % start)
        if pictures:
            b.wait_for("the tutorial's demonstration", lambda: player_moved(page, "(1, 1)", "(2, 1)"), 180)
            page.b.screenshot(os.path.join(pictures, "web-play-portrait.png"))
            b.set_viewport(640, 360, 2.0, True)
            time.sleep(3)
            page.b.screenshot(os.path.join(pictures, "web-play-landscape.png"))
    finally:
        b.close()
        server.stop()
    web_ms = statistics.median(samples) if samples else float("nan")
    native_ms = native_step_ms(build)
    print("play frame step, level 1 with the tutorial, 720x1280, median:")
    print("  WebAssembly in Chromium  %7.2f ms  (%d frames)" % (web_ms, len(samples)))
    print("  native (the plain build) %7.2f ms" % native_ms)
    print("  ratio                    %7.2fx" % (web_ms / native_ms if native_ms > 0 else float("nan")))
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
