"""Helpers for whole-program tests: a recording HTTP server, a private
configuration, the built player under the current X display."""

import contextlib
import ctypes
import ctypes.util
import http.server
import os
import pathlib
import signal
import subprocess
import tempfile
import threading
import time

BIN = pathlib.Path(os.environ.get("QUORVI_BIN_DIR", "build/bin"))
BUILD = pathlib.Path(os.environ.get("QUORVI_BUILD_DIR", "build"))


class RecordingServer:
    """Serves files from a folder on a free loopback port and records every path asked."""

    def __init__(self, root=None):
        self.root = root
        self.paths = []
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **kw):
                super().__init__(*a, directory=outer.root or tempfile.gettempdir(), **kw)

            def do_GET(self):
                outer.paths.append(self.path)
                if outer.root is None:
                    body = b"<html><body>ok</body></html>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.base = f"http://127.0.0.1:{self.port}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def wait_for(self, path, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if any(p.split("?")[0] == path for p in self.paths):
                return True
            time.sleep(0.1)
        return False

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def private_config(settings):
    """A temporary XDG_CONFIG_HOME holding quorvi/quorvi.conf with the given INI sections."""
    home = tempfile.mkdtemp(prefix="quorvi-e2e-")
    conf = pathlib.Path(home, "quorvi", "quorvi.conf")
    conf.parent.mkdir(parents=True)
    lines = []
    for section, values in settings.items():
        lines.append(f"[{section}]")
        lines += [f"{k}={v}" for k, v in values.items()]
    conf.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return home


def demo_site_config(site, **sections):
    """A private configuration pointing the player at a running demo site, with
    short network time-outs; extra INI sections (e.g. mail=...) are added."""
    settings = {
        "site": {"base": site.base,
                 "videoHome": f"127.0.0.1:{site.port}/v/index.html",
                 "p2pDownloadPage": f"{site.base}/qvod/download.html"},
        "http": {"connectTimeoutMs": 3000, "totalTimeoutMs": 8000},
        # Films over BitTorrent stay on loopback: peers only as links name them.
        "p2p": {"dht": "false", "localDiscovery": "false", "trackers": "false",
                "portMapping": "false", "listen": "127.0.0.1:0"}}
    settings.update(sections)
    return private_config(settings)


def start_player_against(site, home, extra_env=None):
    """The player started from its own folder, silent, with its main window shown
    and its start-up page fetched from the site."""
    env = {"QUORVI_MPV_AO": "null"}
    env.update(extra_env or {})
    player = Player(home, cwd=str(BIN.resolve()), extra_env=env)
    main_window(player.proc.pid, timeout=30)
    if not site.wait_for_log("/tongji.html", timeout=30):
        player.stop()
        raise AssertionError("the player did not fetch the statistics page")
    return player


class Player:
    """The built program, started on the current display."""

    def __init__(self, config_home, extra_env=None, cwd=None, args=None):
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = config_home
        # Each player is its own single instance with its own data, unless a
        # test shares them on purpose (extra_env).
        for var, sub in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_DATA_HOME", "data")):
            folder = pathlib.Path(config_home, sub)
            folder.mkdir(mode=0o700, exist_ok=True)
            env[var] = str(folder)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        # The web engine's sandbox cannot run as root: then it is asked off.
        argv = [str(BIN.resolve() / "quorvi")] + (["--no-sandbox"] if os.geteuid() == 0 else [])
        self.proc = subprocess.Popen(argv + list(args or []), env=env, cwd=cwd,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def window_id(self, title_part="QUORVI", timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise AssertionError("the player ended early:\n" + self.output())
            r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(self.proc.pid), "--name", title_part],
                               capture_output=True, text=True, timeout=30)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise AssertionError("no window appeared")

    def output(self):
        try:
            out, _ = self.proc.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            return ""
        return (out or b"").decode("utf-8", "replace")

    def stop(self, sig=signal.SIGTERM, timeout=30):
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("the player did not end when asked")


def window_geometry(wid):
    """(x, y, width, height) of a window's client area on the root window."""
    r = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, check=True,
                       timeout=30)
    info = {}
    for line in r.stdout.splitlines():
        if ":" in line:
            k, v = line.strip().split(":", 1)
            info[k.strip()] = v.strip()
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
            int(info["Width"]), int(info["Height"]))


def window_title(wid):
    r = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, check=True,
                       timeout=30)
    return r.stdout.decode("utf-8").strip()


def screenshot(name, wid="root"):
    out = BUILD / "screenshots"
    out.mkdir(parents=True, exist_ok=True)
    path = out / f"{name}.png"
    subprocess.run(["import", "-window", wid, str(path)], check=True, capture_output=True)
    return path


def visible_windows(pid):
    """Ids of the visible windows of a process (xdotool; its conditions combine
    with "or" unless told --all, so the process is the only one given)."""
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                       capture_output=True, text=True, timeout=30)
    return set(r.stdout.split())


def wait_new_window(pid, known, timeout=20):
    """The first visible window of pid not in known, waiting up to timeout seconds."""
    end = time.time() + timeout
    while time.time() < end:
        new = visible_windows(pid) - set(known)
        if new:
            time.sleep(0.5)  # let it paint
            return sorted(new)[0]
        time.sleep(0.1)
    raise AssertionError("no new window appeared")


def wait_gone(wid, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        r = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, timeout=30)
        if r.returncode != 0 or "IsViewable" not in r.stdout:
            return True
        time.sleep(0.1)
    return False


def _xlib():
    """libX11 through ctypes, with the few calls these tests make."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    dpy_t, ulong, c_int = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
    x.XOpenDisplay.restype = dpy_t
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ulong
    x.XInternAtom.argtypes = [dpy_t, ctypes.c_char_p, c_int]
    x.XSendEvent.argtypes = [dpy_t, ulong, c_int, ctypes.c_long, ctypes.c_void_p]
    x.XDisplayKeycodes.argtypes = [dpy_t, ctypes.POINTER(c_int), ctypes.POINTER(c_int)]
    x.XGetKeyboardMapping.restype = ctypes.POINTER(ulong)
    x.XGetKeyboardMapping.argtypes = [dpy_t, ctypes.c_ubyte, c_int, ctypes.POINTER(c_int)]
    x.XChangeKeyboardMapping.argtypes = [dpy_t, c_int, c_int, ctypes.POINTER(ulong), c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [dpy_t, c_int]
    x.XFlush.argtypes = [dpy_t]
    x.XCloseDisplay.argtypes = [dpy_t]
    return x


@contextlib.contextmanager
def _display():
    """libX11 and a connection to the X display, for the length of a with-block."""
    x = _xlib()
    dpy = x.XOpenDisplay(None)
    if not dpy:
        raise AssertionError("no X display")
    try:
        yield x, dpy
    finally:
        x.XCloseDisplay(dpy)


def ask_to_close(wid):
    """Sends WM_DELETE_WINDOW to a window, as a window manager's close button does."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 12)]

    with _display() as (x, dpy):
        ev = ClientMessage()
        ev.type = 33  # ClientMessage
        ev.window = int(wid)
        ev.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.data[1] = 0  # CurrentTime
        x.XSendEvent(dpy, int(wid), 0, 0, ctypes.byref(ev))
        x.XFlush(dpy)


@contextlib.contextmanager
def _keys_for(chars):
    """Binds characters that have no key of their own (Chinese) to spare key
    codes for the length of a with-block, so that xdotool types them with keys
    that stay put. xdotool's own way binds one spare key per character and
    unbinds it right after the key press; a client that reads the key map a
    moment late (a busy machine) then sees no character, and it is lost."""
    if not chars:
        yield
        return
    with _display() as (x, dpy):
        lo, hi, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x.XDisplayKeycodes(dpy, ctypes.byref(lo), ctypes.byref(hi))
        syms = x.XGetKeyboardMapping(dpy, lo.value, hi.value - lo.value + 1, ctypes.byref(per))
        n = per.value
        spare = [kc for kc in range(max(lo.value, 9), hi.value + 1)
                 if not any(syms[(kc - lo.value) * n + i] for i in range(n))]
        x.XFree(syms)
        if len(spare) < len(chars):
            raise AssertionError(f"{len(chars)} characters but {len(spare)} spare keys")
        bound = spare[:len(chars)]
        try:
            for ch, kc in zip(chars, bound):
                keysym = 0x1000000 | ord(ch)  # the Unicode keysym
                row = (ctypes.c_ulong * n)(*([keysym, keysym] + [0] * (n - 2)))
                x.XChangeKeyboardMapping(dpy, kc, n, row, 1)
            x.XSync(dpy, 0)
            time.sleep(0.5)  # clients read the new key map
            yield
            time.sleep(0.5)  # the last key press is read with the key map it was typed with
        finally:
            for kc in bound:
                x.XChangeKeyboardMapping(dpy, kc, n, (ctypes.c_ulong * n)(), 1)
            x.XSync(dpy, 0)


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, capture_output=True,
                   timeout=30)


def pointer():
    r = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                       text=True, check=True, timeout=30)
    values = dict(line.split("=", 1) for line in r.stdout.split())
    return int(values["X"]), int(values["Y"])


def move_pointer(x, y):
    """Moves the pointer and waits (bounded) until the X server has it there.
    (xdotool's own --sync waits for good when the pointer is already there.)"""
    xdo("mousemove", x, y)
    wait_until(lambda: pointer() == (x, y), 5, 0.05)


def small_screenshot(path, wid, scale=None):
    """A screenshot of one window as a small PNG (8-bit palette), for docs/;
    scale (such as "25%") shrinks a large one."""
    resize = ["-resize", scale] if scale else []
    subprocess.run(["import", "-window", wid, *resize, "-colors", "256", "PNG8:" + str(path)],
                   check=True, capture_output=True, timeout=60)
    return path


def screen_size():
    """Width and height of the display's screen."""
    out = subprocess.run(["xwininfo", "-root"], check=True, capture_output=True, text=True,
                         timeout=10).stdout
    size = {k.strip(): v.strip() for k, _, v in (l.partition(":") for l in out.splitlines())}
    return int(size["Width"]), int(size["Height"])


def wait_until(predicate, timeout=20, step=0.2):
    """Polls predicate until it gives a true value (returned) or timeout seconds pass (None)."""
    end = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() >= end:
            return None
        time.sleep(step)


MAIN_TITLE = "QUORVI网络电影电视 V1.7"


def main_window(pid, timeout=20):
    """The visible main window of pid (its title starts with the program's caption;
    full screen re-creates the native window, so ask again after each switch)."""
    def find():
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                            "--all", "--name", "^" + MAIN_TITLE.replace(".", r"\.")],
                           capture_output=True, text=True, timeout=30)
        ids = r.stdout.split()
        return ids[0] if ids else None
    wid = wait_until(find, timeout)
    if wid is None:
        raise AssertionError("the main window is not visible")
    return wid


def click_at(x, y, button=1, repeat=1):
    move_pointer(x, y)
    time.sleep(0.1)
    xdo("click", "--repeat", repeat, "--delay", 80, button)


def type_text(text):
    """Types text as key presses into the focused window (Chinese too)."""
    with _keys_for(sorted({c for c in text if ord(c) > 0x7e})):
        xdo("type", "--delay", 80, text)


class Picture:
    """A window's pixels (RGB, 8 bits per channel) as the X server holds them."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def of_window(cls, wid):
        r = subprocess.run(["import", "-window", str(wid), "-depth", "8", "ppm:-"],
                           capture_output=True, check=True, timeout=60)
        raw = r.stdout
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maximum; blanks between
            while raw[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            fields.append(raw[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise AssertionError("not a PPM picture")
        w, h = int(fields[1]), int(fields[2])
        return cls(w, h, raw[pos + 1:pos + 1 + w * h * 3])

    def crop(self, x, y, w, h):
        x, y = max(0, x), max(0, y)
        w, h = min(w, self.width - x), min(h, self.height - y)
        rows = [self.data[((y + j) * self.width + x) * 3:((y + j) * self.width + x + w) * 3]
                for j in range(h)]
        return Picture(w, h, b"".join(rows))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def colours(self, step=3):
        """The distinct colours of every step-th pixel."""
        d = self.data
        return {d[i:i + 3] for i in range(0, len(d) - 2, 3 * step)}

    def difference(self, other, step=3, tolerance=32):
        """The share of sampled pixels that differ by more than tolerance in a channel."""
        if (self.width, self.height) != (other.width, other.height):
            return 1.0
        a, b = self.data, other.data
        count = differ = 0
        for i in range(0, len(a) - 2, 3 * step):
            count += 1
            if (abs(a[i] - b[i]) > tolerance or abs(a[i + 1] - b[i + 1]) > tolerance
                    or abs(a[i + 2] - b[i + 2]) > tolerance):
                differ += 1
        return differ / count if count else 0.0


def enter_file_name(dialog, path):
    """Types a full path into the "File name" box of a Qt file dialog and accepts it.
    The box lies 51 pixels above the dialog's bottom; clicking it also gives the
    dialog the keyboard (no window manager moves the focus here)."""
    x, y, w, h = window_geometry(dialog)
    click_at(x + min(300, w // 2), y + h - 51)
    xdo("key", "ctrl+a")
    type_text(str(path))
    xdo("key", "Return")


def point_into(wid):
    """Moves the pointer to the middle of a window: without a window manager the
    keyboard goes to the window under the pointer."""
    x, y, w, h = window_geometry(wid)
    move_pointer(x + w // 2, y + h // 2)
    time.sleep(0.1)
