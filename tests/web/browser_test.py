#!/usr/bin/env python3
"""LUSTR's web page in a real browser, against the native headless LUSTR.

Serves the web build (tools/web.sh) from a local HTTP server, drives
Debian's headless chromium through chromedriver (WebDriver: plain HTTP and
JSON), and runs the native LUSTR on the headless backend with the same
LUSTR.CFG and TRACE.PRE and the same input, then checks:

  - the first frame equals the native screenshot, pixel for pixel;
  - the pointer over the diffuse slider, the key 0 and a right click (a new
    render) give the native picture again;
  - the speaker is silent before the first click and sounds after it;
  - an export as PoV 1.0 with the texture name "my tex" downloads the same
    bytes as the native export, and its Copy button copies the same text
    and says so beside the list;
  - hiding the page (another tab in front) saves LUSTR.OPT with the bytes
    the native quit writes, and LUSTR runs on;
  - quitting saves LUSTR.OPT (the same bytes as the native one) and shows
    "Session ended" over the canvas;
  - after a reload the options came back (the native second start's
    picture) and so did the export list;
  - Open (F3) lists what the page's own storage holds, the export among
    it, with the highlighted texture drawn as the native Open draws it,
    and Esc gives the second start's picture again;
  - the overlay's button starts LUSTR again;
  - an edit, then a reload without quitting: the options came back with the
    edit (the bytes of a native session with the same edit and a quit);
  - the full page shows the canvas at a whole scale with crisp pixels.

Prints the measured figures (page load to the first complete frame, the
script's size, the render pass in the page (bench.html) and natively).
Exit code 0 when every check passed.

Usage: browser_test.py [--web build-web] [--native build] [--timeout 60]
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import socket
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib

# Where the diffuse slider of the shipped 640x480 main menu lies.
DIFFUSE_SLIDER = (253, 304)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_png_rgb(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB(A) without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if bpp == 3:
            out += line
        else:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
    return width, height, bytes(out)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class WebDriver:
    """The few WebDriver requests the test needs."""

    def __init__(self, port, chromium, profile, window="1700,1200"):
        self.base = "http://127.0.0.1:%d" % port
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--window-size=" + window]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome",
                                                 "goog:chromeOptions": {"binary": chromium, "args": args}}}}
        self.session = self.post("/session", caps)["sessionId"]

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=120) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError("WebDriver %s %s: %s" % (method, path, e.read().decode(errors="replace")[:2000]))

    def post(self, path, body):
        return self.request("POST", path, body)

    def s(self, path):
        return "/session/%s%s" % (self.session, path)

    def go(self, url):
        self.post(self.s("/url"), {"url": url})

    def js(self, script, *args):
        return self.post(self.s("/execute/sync"), {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        return self.post(self.s("/execute/async"), {"script": script, "args": list(args)})

    def actions(self, *sources):
        self.post(self.s("/actions"), {"actions": list(sources)})

    def quit(self):
        try:
            self.request("DELETE", self.s(""))
        except Exception:
            pass


def mouse(*steps):
    return {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": list(steps)}


def keyboard(text):
    acts = []
    for ch in text:
        acts += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
    return {"type": "key", "id": "keyboard", "actions": acts}


ENTER = "\ue007"
ESC = "\ue00c"
F3 = "\ue033"


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            self.items.append(what)
        return ok


def run_native(lustr, pack, script_text, workdir):
    os.makedirs(workdir, exist_ok=True)
    for name in os.listdir(pack):
        shutil.copy(os.path.join(pack, name), workdir)
    script = os.path.join(workdir, "session.txt")
    with open(script, "w") as f:
        f.write(script_text)
    env = dict(os.environ, LUSTR_BACKEND="headless", LUSTR_SCRIPT=script)
    r = subprocess.run([lustr], cwd=workdir, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if r.returncode != 99:
        raise RuntimeError("native LUSTR ended with %d: %s" % (r.returncode, r.stdout.decode(errors="replace")))


def canvas_rgb(d):
    b64 = d.js("""
      const c = document.getElementById('canvas');
      const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const rgb = new Uint8Array(c.width * c.height * 3);
      for (let i = 0, j = 0; i < px.length; i += 4, j += 3) { rgb[j] = px[i]; rgb[j+1] = px[i+1]; rgb[j+2] = px[i+2]; }
      let s = '';
      for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
      return [c.width, c.height, btoa(s)];""")
    return b64[0], b64[1], base64.b64decode(b64[2])


def differing_pixels(a, b):
    if len(a) != len(b):
        return -1
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def wait_for(d, condition, timeout, poll=0.05):
    end = time.time() + timeout
    while time.time() < end:
        value = d.js("return " + condition + ";")
        if value:
            return value
        time.sleep(poll)
    return None


def wait_for_picture(d, expected, timeout):
    """Polls the canvas until it equals the expected (w, h, rgb); returns the
    number of differing pixels at the end (0 when equal, -1 for another
    size)."""
    end = time.time() + timeout
    diff = -1
    while True:
        w, h, rgb = canvas_rgb(d)
        diff = differing_pixels(rgb, expected[2]) if (w, h) == expected[:2] else -1
        if diff == 0 or time.time() > end:
            return diff
        time.sleep(0.1)


def file_in_page(d, name):
    b64 = d.js("return window.lustrReadFile(arguments[0]);", name)
    return None if b64 is None else base64.b64decode(b64)


def main():
    # A timeout's SIGTERM still closes the browser and the server.
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(3))
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default=os.path.join(root, "build-web"))
    ap.add_argument("--native", default=os.path.join(root, "build"))
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    ap.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds any one step may take")
    args = ap.parse_args()
    lustr = os.path.join(args.native, "lustr", "lustr")
    pack = os.path.join(args.web, "pack")
    for needed in (lustr, os.path.join(args.web, "index.html"), os.path.join(args.web, "lustr.js"), pack):
        if not os.path.exists(needed):
            print("missing " + needed + " (run tools/build.sh and tools/web.sh)")
            return 2

    tmp = tempfile.mkdtemp(prefix="lustr-web-")
    procs = []
    httpd = None
    d = None
    fail = Failures()
    try:
        # The native references: the same files, the same input.
        x, y = DIFFUSE_SLIDER
        first_run = os.path.join(tmp, "native1")
        run_native(lustr, pack, "\n".join([
            "wait 500", "screenshot first.png",
            "move %d %d" % (x, y), "wait 200", "key 0", "wait 200", "click right", "wait 2000",
            "screenshot second.png",
            "key E", "wait 300", "type MYTEX", "key Enter", "wait 300", "type my tex", "key Enter", "wait 300",
            "key Q", ""]), first_run)
        second_run = os.path.join(tmp, "native2")
        os.makedirs(second_run)
        shutil.copy(os.path.join(first_run, "LUSTR.OPT"), second_run)
        # The export is in its folder as it is in the page's storage.
        shutil.copy(os.path.join(first_run, "MYTEX.dat"), second_run)
        run_native(lustr, pack, "\n".join([
            "wait 500", "screenshot restart.png", "key F3", "wait 500", "screenshot open.png", "key Esc",
            "wait 1000", "screenshot closed.png", "key Q", ""]), second_run)
        # The second start again, diffuse set to 1 by its key, then a quit.
        edit_run = os.path.join(tmp, "native3")
        os.makedirs(edit_run)
        shutil.copy(os.path.join(second_run, "LUSTR.OPT"), edit_run)
        run_native(lustr, pack, "\n".join([
            "wait 500", "move %d %d" % (x, y), "wait 200", "key 1", "wait 500", "key Q", ""]), edit_run)
        with open(os.path.join(edit_run, "LUSTR.OPT"), "rb") as f:
            edited_options = f.read()
        first = read_png_rgb(os.path.join(first_run, "first.png"))
        second = read_png_rgb(os.path.join(first_run, "second.png"))
        restart = read_png_rgb(os.path.join(second_run, "restart.png"))
        opened = read_png_rgb(os.path.join(second_run, "open.png"))
        closed = read_png_rgb(os.path.join(second_run, "closed.png"))
        with open(os.path.join(first_run, "MYTEX.dat"), "rb") as f:
            native_export = f.read()
        with open(os.path.join(first_run, "LUSTR.OPT"), "rb") as f:
            native_options = f.read()

        # The page, from a local server, in a fresh browser profile.
        handler = functools.partial(QuietHandler, directory=args.web)
        socketserver.TCPServer.allow_reuse_address = True
        httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        url = "http://127.0.0.1:%d/index.html" % httpd.server_address[1]
        port = free_port()
        # In a process group of its own, so that the browser it starts ends
        # with it.
        procs.append(subprocess.Popen([args.chromedriver, "--port=%d" % port], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True))
        end = time.time() + args.timeout
        while True:
            try:
                urllib.request.urlopen("http://127.0.0.1:%d/status" % port, timeout=2)
                break
            except Exception:
                if time.time() > end:
                    raise RuntimeError("chromedriver did not start")
                time.sleep(0.1)
        d = WebDriver(port, args.chromium, os.path.join(tmp, "profile"))

        d.go(url + "?scale=1&bare=1")
        idle = wait_for(d, "window.lustrStatus && window.lustrStatus.idles > 0", args.timeout)
        if not fail.check(idle, "the page runs LUSTR to its first idle poll"):
            print(d.js("return document.getElementById('output').textContent;"))
            return 1
        load_ms = d.js("return window.lustrStatus.firstFrameMs;")
        box = d.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                   "return [r.left, r.top, r.width, r.height, document.body.innerText.trim()];")
        fail.check(box[:4] == [0, 0, 640, 480] and box[4] == "",
                   "bare page: the canvas alone at the top-left at scale 1 (%s)" % box)
        fail.check(wait_for_picture(d, first, args.timeout) == 0, "first frame equals the native screenshot")
        # The speaker: silent until the page was clicked, as browsers require.
        silent = d.js("window.lustrTone(880); const hz = window.lustrStatus.toneHz; window.lustrTone(0); return hz;")
        fail.check(silent == 0, "before the first click the speaker stays silent")

        d.actions(mouse({"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}))
        time.sleep(0.2)
        d.actions(keyboard("0"))
        time.sleep(0.2)
        d.actions(mouse({"type": "pointerDown", "button": 2}, {"type": "pointerUp", "button": 2}))
        diff = wait_for_picture(d, second, args.timeout)
        fail.check(diff == 0, "diffuse 0 and a new render equal the native picture (%d pixels differ)" % diff)

        sounding = wait_for(d, "(window.lustrTone(880), window.lustrStatus.toneHz)", args.timeout)
        d.js("window.lustrTone(0);")
        fail.check(sounding == 880, "after a click the speaker sounds through Web Audio")

        d.actions(keyboard("E"))
        time.sleep(0.3)
        d.actions(keyboard("MYTEX" + ENTER))
        time.sleep(0.3)
        d.actions(keyboard("my tex" + ENTER))
        # The file is created before the texture name is asked: wait for the
        # listing of the whole text.
        listed = wait_for(d, "window.lustrStatus.exports.find(e => e.name === 'MYTEX.dat' && e.size === %d)"
                          % len(native_export), args.timeout)
        if fail.check(listed, "the export is listed beside the canvas"):
            got = base64.b64decode(d.js_async("""
              const done = arguments[arguments.length - 1];
              fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {
                const u = new Uint8Array(b); let s = '';
                for (let i = 0; i < u.length; i++) s += String.fromCharCode(u[i]);
                done(btoa(s)); });""", listed["url"]))
            fail.check(got == native_export, "the downloaded export equals the native one byte for byte (%d/%d bytes)"
                       % (len(got), len(native_export)))
            for name in ("clipboard-read", "clipboard-write"):
                d.post(d.s("/permissions"), {"descriptor": {"name": name}, "state": "granted"})
            d.js("[...document.querySelectorAll('#exports button')].find(b => b.textContent === 'Copy').click();")
            copied = d.js_async("""
              const done = arguments[arguments.length - 1];
              setTimeout(() => navigator.clipboard.readText().then(done, (e) => done('error: ' + e)), 200);""")
            fail.check(copied == native_export.decode("latin-1"), "the Copy button puts the export's text on the clipboard")
            said = wait_for(d, "document.getElementById('copied').textContent", args.timeout)
            fail.check(said == "Copied MYTEX.dat to the clipboard.", "the copy is confirmed beside the list (%r)" % said)

        # Another tab in front hides the page: it saves LUSTR.OPT as a quit
        # would, and LUSTR goes on.
        page_tab = d.request("GET", d.s("/window"))
        other_tab = d.post(d.s("/window/new"), {"type": "tab"})["handle"]
        d.post(d.s("/window"), {"handle": other_tab})
        time.sleep(0.3)
        d.request("DELETE", d.s("/window"))
        d.post(d.s("/window"), {"handle": page_tab})
        saved = wait_for(d, "window.lustrStatus.hideSaves > 0", args.timeout)
        fail.check(saved and file_in_page(d, "LUSTR.OPT") == native_options and
                   not d.js("return window.lustrStatus.ended;"),
                   "hiding the page saves LUSTR.OPT with the native quit's bytes, and LUSTR runs on")

        d.actions(keyboard("Q"))
        ended = wait_for(d, "window.lustrStatus.ended", args.timeout)
        overlay = d.js("const o = document.getElementById('overlay'); return [!o.hidden, o.innerText];")
        fail.check(ended and overlay[0] and "Session ended" in overlay[1], "quitting shows \"Session ended\"")
        fail.check(d.js("return window.lustrStatus.exitCode;") == 99, "LUSTR ended with its normal exit code")
        fail.check(file_in_page(d, "LUSTR.OPT") == native_options, "LUSTR.OPT equals the native one")

        d.go(url + "?scale=1&bare=1")
        wait_for(d, "window.lustrStatus && window.lustrStatus.idles > 0", args.timeout)
        diff = wait_for_picture(d, restart, args.timeout)
        fail.check(diff == 0, "after a reload the options came back (%d pixels differ from the native restart)" % diff)
        fail.check(wait_for(d, "window.lustrStatus.exports.length === 1 && window.lustrStatus.exports[0].name",
                            args.timeout) == "MYTEX.dat", "after a reload the export list came back")
        d.actions(keyboard(F3))
        diff = wait_for_picture(d, opened, args.timeout)
        fail.check(diff == 0, "Open lists the page's storage as the native Open lists its folder (%d pixels differ)"
                   % diff)
        d.actions(keyboard(ESC))
        diff = wait_for_picture(d, closed, args.timeout)
        fail.check(diff == 0, "Esc closes Open and the preview is drawn again (%d pixels differ)" % diff)

        d.actions(keyboard("Q"))
        wait_for(d, "window.lustrStatus.ended", args.timeout)
        d.js("document.getElementById('restart').click();")
        runs = wait_for(d, "window.lustrStatus.runs === 2 && window.lustrStatus.idles > 1 && "
                           "!window.lustrStatus.ended && window.lustrStatus.runs", args.timeout)
        diff = wait_for_picture(d, restart, args.timeout)
        fail.check(runs and diff == 0 and d.js("return document.getElementById('overlay').hidden;"),
                   "the overlay's button starts LUSTR again (%d pixels differ)" % diff)

        # An edit, then the page reloaded without a quit.
        presents = d.js("return window.lustrStatus.presents;")
        d.actions(mouse({"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}))
        time.sleep(0.2)
        d.actions(keyboard("1"))
        wait_for(d, "window.lustrStatus.presents > %d" % presents, args.timeout)
        time.sleep(0.5)
        d.go(url + "?scale=1&bare=1")
        wait_for(d, "window.lustrStatus && window.lustrStatus.idles > 0", args.timeout)
        fail.check(file_in_page(d, "LUSTR.OPT") == edited_options,
                   "an edit and a reload without quitting: the options came back with the edit")

        d.go(url)
        wait_for(d, "window.lustrStatus && window.lustrStatus.idles > 0", args.timeout)
        page = d.js("""const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();
                       return [r.width, r.height, getComputedStyle(c).imageRendering, innerWidth, innerHeight,
                               document.getElementById('help').offsetHeight > 0,
                               document.getElementById('files').offsetHeight > 0];""")
        # 1700 x 1200 leaves room for scale 2 beside the panel, not for 3.
        fail.check(page[:3] == [1280, 960, "pixelated"] and page[5] and page[6],
                   "full page: the canvas at the largest whole scale, pixelated, with help and file text (%s)" % page)

        # The render pass in the page and natively: figures, not checks.
        d.go(url.replace("index.html", "bench.html"))
        timing = wait_for(d, "window.timingDone && document.getElementById('out').textContent", args.timeout * 2)
        timing_native = ""
        native_timing = os.path.join(args.native, "bench", "render_timing")
        if os.path.exists(native_timing):
            timing_native = subprocess.run([native_timing, os.path.join(pack, "TRACE.PRE"), "20"],
                                           capture_output=True, text=True, timeout=300).stdout
        for line in (timing or "").strip().splitlines():
            print("figure: in the page, " + line)
        for line in timing_native.strip().splitlines():
            print("figure: native, " + line)
        print("figure: page load to the first complete frame %.0f ms" % load_ms)
        print("figure: packed script %d bytes" % os.path.getsize(os.path.join(args.web, "lustr.js")))
    finally:
        if d is not None:
            d.quit()
        for p in procs:
            try:
                os.killpg(p.pid, signal.SIGTERM)
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if httpd is not None:
            httpd.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)
    if fail.items:
        print("%d check(s) failed" % len(fail.items))
        return 1
    print("all browser checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
