#!/usr/bin/env python3
"""The browser version played as a player would, in real headless Chromium on a phone-sized touch screen.

browser_test.py BUILD_WEB_DIR [OUT_DIR]: serves the folder on 127.0.0.1, loads the page, checks that the menu
is drawn, plays levels 1 and 2 with touch swipes (the tutorial shows the first move of level 1), turns the
music off, reloads (progress and the setting come back from IndexedDB), then stops the server and reloads
again (the service worker's copy starts the game); then opens a level file through the menu's file chooser, as a
touch player does, plays it and asks for a hint. Every wait is for a condition, with a generous limit.
"""
import base64
import functools
import http.server
import os
import sqlite3
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402
from png import mean_rgb, read_png  # noqa: E402

# A 9:16 phone in CSS pixels at twice the density; the desktop tests' 540x960 window scaled by 2/3.
WIDTH, HEIGHT, SCALE = 360, 640, 2.0
PLAY = (180, 370)
CONTINUE = (180, 465)
SETTINGS = (270, 542)      # the menu's settings button
MUSIC_SWITCH = (265, 311)  # the settings panel's music switch
IMPORT_LINE = (180, 492)   # the menu's line on importing levels
HINT = (180, 581)          # the play screen's hint button
LIMIT = 180.0  # seconds for any one condition: software GL on a loaded two-core machine is slow


class Server:
    def __init__(self, folder):
        handler = functools.partial(Handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def step(message):
    print("-- " + message, flush=True)


class Page:
    def __init__(self, browser, out):
        self.b = browser
        self.out = out
        self.seen = 0  # console lines before this index belong to earlier page loads

    def lines(self):
        return [text for level, text in self.b.console()[self.seen:] if level in ("log", "info")]

    def errors(self):
        return [(level, text) for level, text in self.b.console()
                if level in ("error", "assert") or (level == "warning" and "error" in text.lower())]

    def since_level_start(self):
        lines = self.lines()
        start = max((i for i, t in enumerate(lines) if t.startswith("Level ") and t.endswith(" started")),
                    default=0)
        return lines[start:]

    def wait_log(self, text, limit=LIMIT):
        self.b.wait_for("the log line '%s'" % text, lambda: any(text in t for t in self.lines()), limit)

    def place_of(self, name):
        """Where the game last drew button NAME, in page pixels (its "Button NAME at X Y" lines are in canvas
        pixels), or None while it has drawn none."""
        prefix = "Button %s at " % name
        found = [t for t in self.lines() if t.startswith(prefix)]
        if not found:
            return None
        x, y = (float(v) for v in found[-1][len(prefix):].split())
        ratio = self.b.eval("document.getElementById('canvas').width / document.getElementById('canvas').clientWidth")
        return x / ratio, y / ratio

    def tap_on(self, name):
        place = self.b.wait_for("the button %s drawn" % name, lambda: self.place_of(name), LIMIT)
        self.b.tap(*place)

    def load(self, url=None):
        self.seen = len(self.b.console())
        if url:
            self.b.navigate(url)
        else:
            self.b.reload()
        self.b.wait_for("the first frame", lambda: self.eval_while_loading("window.squish && window.squish.firstFrameMs"),
                        LIMIT)
        self.wait_log("Scene loaded: Menu")
        self.b.wait_for("the loading screen to go", lambda: self.b.eval("document.getElementById('loading').hidden"),
                        LIMIT)

    def eval_while_loading(self, expression):
        """eval, but false while the old page is still going away."""
        try:
            return self.b.eval(expression)
        except RuntimeError as e:
            if "navigated or closed" in str(e) or "context" in str(e).lower():
                return False
            raise

    def shot(self, name):
        path = os.path.join(self.out, name)
        self.b.screenshot(path)
        return path

    def store(self):
        """The preference table as the page's store folder holds it (after a load: as IndexedDB gave it)."""
        files = self.b.eval("""(function () {
            var out = {};
            FS.readdir('/data/squish').forEach(function (n) {
              if (n === '.' || n === '..') return;
              var bytes = FS.readFile('/data/squish/' + n), s = '';
              for (var i = 0; i < bytes.length; i += 8192)
                s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
              out[n] = btoa(s);
            });
            return out;
        })()""")
        folder = tempfile.mkdtemp(prefix="squish-store-")
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(base64.b64decode(data))
        db = sqlite3.connect(os.path.join(folder, "prefs.db"))
        try:
            return dict(db.execute("SELECT key, value FROM prefs").fetchall())
        finally:
            db.close()

    def wait_synced(self, before):
        self.b.wait_for("the store to be written to IndexedDB", lambda: self.b.eval(
            "Module.squishStore.confirmed > %d && !Module.squishStore.dirty && !Module.squishStore.syncing" % before),
            LIMIT)


def retry(page, what, action, condition, tries=3):
    """Does action, then waits for condition; again, up to tries times, when input was lost on a busy machine."""
    for attempt in range(tries):
        action()
        try:
            page.b.wait_for(what, condition, LIMIT / tries)
            return
        except TimeoutError:
            if attempt == tries - 1:
                raise


def player_moved(page, a, b):
    want = "moved from %s to %s" % (a, b)
    return any(t.startswith("Entity Player") and want in t for t in page.since_level_start())


def music_setting(page):
    """The stored settings record's music flag (None when no record holds one)."""
    import json
    for value in page.store().values():
        if isinstance(value, str) and '"music"' in value:
            try:
                return json.loads(value).get("music")
            except ValueError:
                return None
    return None


def swipe(page, dx, dy):
    cx, cy = 180, 333
    page.b.swipe(cx - dx * 80, cy - dy * 80, cx + dx * 80, cy + dy * 80)


def main():
    if len(sys.argv) < 2:
        fail("usage: browser_test.py BUILD_WEB_DIR [OUT_DIR]")
    folder = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="squish-web-")
    os.makedirs(out, exist_ok=True)
    for f in ("index.html", "squish.js", "squish.wasm", "squish.data", "sw.js", "manifest.webmanifest"):
        if not os.path.exists(os.path.join(folder, f)):
            fail("%s is missing from %s: build the browser version first (scripts/build-web.sh)" % (f, folder))
    server = Server(folder)
    url = "http://127.0.0.1:%d/?verbose" % server.port
    b = Browser(WIDTH, HEIGHT, SCALE)
    try:
        b.open_page()
        page = Page(b, out)

        step("the page loads and draws the menu")
        page.load(url)
        menu = read_png(page.shot("menu.png"))
        s = SCALE
        button = mean_rgb(menu, int((PLAY[0] - 50) * s), int((PLAY[1] - 12) * s), int(100 * s), int(24 * s))
        above = mean_rgb(menu, int((PLAY[0] - 50) * s), int((PLAY[1] - 90) * s), int(100 * s), int(24 * s))
        if not (button[0] > 180 and button[1] < 170 and button[0] - button[1] > 60):
            fail("no pink PLAY button in the menu (mean colour %s; see %s)" % (button, out))
        if abs(button[1] - above[1]) < 40:
            fail("the PLAY button does not stand out from the menu (%s against %s)" % (button, above))

        step("PLAY opens the level select, the first cell starts level 1 with its tutorial")
        b.tap(*PLAY)
        page.wait_log("Panel shown: Panel-Levels")
        page.tap_on("Level-1")
        page.wait_log("Level 1 started")
        b.wait_for("the tutorial's demonstration move", lambda: player_moved(page, "(1, 1)", "(2, 1)"), LIMIT)
        page.shot("tutorial.png")
        synced = b.eval("Module.squishStore.confirmed")

        step("a swipe right wins level 1")
        retry(page, "a swipe right to move the jelly", lambda: swipe(page, 1, 0),
              lambda: player_moved(page, "(2, 1)", "(3, 1)"))
        page.wait_log("Level 1 completed")
        page.wait_log("Panel shown: Panel-LevelCompleted")
        page.wait_synced(synced)
        retry(page, "continue to open level 2", lambda: b.tap(*CONTINUE),
              lambda: any("Level 2 started" in t for t in page.lines()))

        step("swipes up, right and down win level 2")
        for (dx, dy), (a, c) in (((0, -1), ("(1, 2)", "(1, 1)")), ((1, 0), ("(1, 1)", "(2, 1)")),
                                 ((0, 1), ("(2, 1)", "(2, 2)"))):
            retry(page, "a swipe to move the jelly from %s to %s" % (a, c),
                  lambda: swipe(page, dx, dy), lambda: player_moved(page, a, c))
        page.wait_log("Level 2 completed")
        # The reward is stored with the win; what the page holds once IndexedDB has confirmed it is compared
        # with what comes back after the reload.
        page.wait_log("Panel shown: Panel-LevelCompleted")
        b.wait_for("the store to be written to IndexedDB", lambda: b.eval(
            "!Module.squishStore.dirty && !Module.squishStore.syncing"), LIMIT)
        stored = page.store()
        coins_after_two = int(stored.get("_coins", 10))
        if coins_after_two <= 10:
            fail("no coins were stored for two wins: %s" % stored.get("_coins"))

        step("after a reload the progress is still there")
        b.wait_for("the store to settle", lambda: b.eval(
            "!Module.squishStore.dirty && !Module.squishStore.syncing"), LIMIT)
        page.load()
        stored = page.store()
        # A reward still being shown when the page went is paid at the next start, so never fewer, maybe more.
        if int(stored.get("_coins", 0)) < coins_after_two:
            fail("coins after a reload: %s, before: %d" % (stored.get("_coins"), coins_after_two))
        if int(stored.get("_lastLevelIndex", 0)) < 2:
            fail("level 3 is not open after a reload: %s" % stored)
        page.shot("menu-after-reload.png")

        step("the music is turned off in the settings, and stays off after a reload")
        retry(page, "the settings button", lambda: b.tap(*SETTINGS),
              lambda: any("Panel shown: Panel-Settings" in t for t in page.lines()))
        synced = b.eval("Module.squishStore.confirmed")
        retry(page, "the music switch", lambda: b.tap(*MUSIC_SWITCH), lambda: music_setting(page) is False)
        page.wait_synced(synced)
        page.load()
        if music_setting(page) is not False:
            fail("the music is on again after a reload")

        step("with the server gone the offline copy starts the game")
        b.wait_for("the service worker to control the page",
                   lambda: b.eval("!!(navigator.serviceWorker && navigator.serviceWorker.controller)"), LIMIT)
        server.stop()
        page.load()
        page.shot("menu-offline.png")

        step("a touch player is offered the file chooser: the chosen file is imported, played and hinted")
        page.wait_log("Menu: Tap here to import a level file")
        b.send("Page.setInterceptFileChooserDialog", {"enabled": True})
        chooser = lambda: [p for _, m, p in list(b.events) if m == "Page.fileChooserOpened"]
        retry(page, "the import line", lambda: b.tap(*IMPORT_LINE), chooser)
        level = os.path.join(out, "chosen.sok")
        with open(level, "w") as f:
            f.write("Title: Chosen\n#######\n#@ $ .#\n#######\n")
        b.send("DOM.setFileInputFiles", {"files": [level], "backendNodeId": chooser()[0]["backendNodeId"]})
        page.wait_log("Menu: Imported 1 level")
        page.wait_log("Scene loaded: Play")
        retry(page, "the hint button", lambda: b.tap(*HINT), lambda: any("Hint: " in t for t in page.lines()))
        page.shot("imported-hint.png")

        errors = page.errors()
        if errors:
            fail("console errors: %s" % errors)
        print("ok: browser test passed (pictures in %s)" % out, flush=True)
    finally:
        b.close()
        try:
            server.stop()
        except Exception:
            pass


if __name__ == "__main__":
    main()
