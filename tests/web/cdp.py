"""A small DevTools-protocol client for Debian's Chromium, over --remote-debugging-pipe (no websocket needed).

Chromium reads commands from fd 3 and writes replies and events to fd 4, each a JSON text ended by a NUL byte.
"""
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


def find_chromium():
    for name in (os.environ.get("SQUISH_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no Chromium found on PATH (set SQUISH_CHROMIUM to its path)")


class Browser:
    def __init__(self, width=390, height=844, scale=2.0, mobile=True):
        self.profile = tempfile.mkdtemp(prefix="squish-chromium-")
        args = [find_chromium(), "--headless=new", "--remote-debugging-pipe", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--disable-features=Translate,MediaRouter", "--autoplay-policy=no-user-gesture-required",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height), "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start as root with its sandbox
        to_child_r, self._out = os.pipe()
        self._in, from_child_w = os.pipe()
        # The child's fd 3 reads commands, its fd 4 writes answers (moved out of the way first, so that neither
        # dup2 overwrites the other's source).
        def setup():
            r, w = to_child_r, from_child_w
            while r < 5:
                r = os.dup(r)
            while w < 5:
                w = os.dup(w)
            os.dup2(r, 3)
            os.dup2(w, 4)
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     preexec_fn=setup, close_fds=False)
        os.close(to_child_r)
        os.close(from_child_w)
        self._next = 0
        self._lock = threading.Lock()
        self._replies = {}
        self._cond = threading.Condition(self._lock)
        self.events = []  # (session, method, params)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        self.size = (width, height, scale, mobile)

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._in, 1 << 20)
            if not chunk:
                with self._cond:
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._cond:
                    if "id" in msg:
                        self._replies[msg["id"]] = msg
                    else:
                        self.events.append((msg.get("sessionId"), msg["method"], msg.get("params", {})))
                    self._cond.notify_all()

    def post(self, method, params=None, session=True):
        """Sends a command without waiting for its answer; returns its id for wait()."""
        with self._lock:
            self._next += 1
            ident = self._next
        msg = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        data = json.dumps(msg).encode() + b"\0"
        while data:
            n = os.write(self._out, data)
            data = data[n:]
        return ident

    def send(self, method, params=None, session=True, timeout=120):
        return self.wait(self.post(method, params, session), method, timeout)

    def wait(self, ident, method="", timeout=120):
        deadline = time.monotonic() + timeout
        with self._cond:
            while ident not in self._replies:
                if self.proc.poll() is not None:
                    raise RuntimeError("Chromium exited (%s)" % self.proc.returncode)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(method)
                self._cond.wait(min(left, 1.0))
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise RuntimeError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable")
        width, height, scale, mobile = self.size
        self.set_viewport(width, height, scale, mobile)
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def set_viewport(self, width, height, scale=2.0, mobile=True):
        self.size = (width, height, scale, mobile)
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": scale, "mobile": mobile})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def eval(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: %s" % r["exceptionDetails"].get("text"))
        return r["result"].get("value")

    def wait_for(self, what, predicate, limit=120.0, every=0.1):
        """Polls predicate() until it is true; fails naming what after a generous limit."""
        deadline = time.monotonic() + limit
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("timed out waiting for " + what)
            time.sleep(every)

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console(self):
        """(level, text) of every console message and uncaught exception so far."""
        out = []
        for _, method, p in list(self.events):
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
                out.append((p.get("type"), text))
            elif method == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                out.append(("error", d.get("text", "") + " " + str(d.get("exception", {}).get("description", ""))))
            elif method == "Log.entryAdded":
                e = p.get("entry", {})
                out.append((e.get("level"), e.get("text", "") + " " + e.get("url", "")))
        return out

    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def swipe(self, x0, y0, x1, y1, steps=4):
        """A quick flick: the events go out together, as a finger's would within a frame or two of a phone's,
        even when software rendering makes each frame slow."""
        ids = [self.post("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x0, "y": y0}]})]
        for i in range(1, steps + 1):
            t = i / steps
            ids.append(self.post("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [
                {"x": x0 + (x1 - x0) * t, "y": y0 + (y1 - y0) * t}]}))
        ids.append(self.post("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []}))
        for i in ids:
            self.wait(i, "Input.dispatchTouchEvent")

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        time.sleep(0.05)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
