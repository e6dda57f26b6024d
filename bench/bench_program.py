#!/usr/bin/env python3
"""Whole-program figures of the built player under an X server, against the
demo site (bin/quorvi-site over the build tree's site/root): start until
MainWindow is shown (against xmessage, a minimal X program, started and timed
the same way), resident memory after start, and the CPU of the idle program
over a window of seconds, first just started (no engine chosen: the 10 ms
state poll returns at once), then with the FLV engine active: an HD programme
chosen as a person does (高清网络电视, 推荐, double-click on the first
programme), played and stopped, so that every 10 ms poll asks the FLV engine
for its state.

Prints one JSON object. Needs DISPLAY (bench/run starts Xvfb when unset).
Usage: bench_program.py BIN_DIR [--runs N] [--idle-seconds S] [--shots DIR]
"""
import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


class DemoSite:
    """bin/quorvi-site on a free loopback port, with its access log."""

    def __init__(self, bin_dir):
        root = pathlib.Path(bin_dir, "..", "site", "root").resolve()
        if not (root / ".generated").exists():
            raise RuntimeError(f"no demo site in {root} (scripts/make-site)")
        self.log = pathlib.Path(tempfile.mkdtemp(prefix="quorvi-bench-log-"), "access.log")
        self.proc = subprocess.Popen([str(pathlib.Path(bin_dir, "quorvi-site")), "--port", "0",
                                      "--root", str(root), "--log", str(self.log)],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("PORT "):
            stop(self.proc)
            raise RuntimeError("quorvi-site did not report its port")
        self.base = f"http://127.0.0.1:{int(line[5:])}"

    def requested(self, prefix):
        try:
            lines = self.log.read_text(encoding="utf-8", errors="replace").splitlines()
        except OSError:
            return False
        return any(len(l.split(" ")) >= 3 and l.split(" ")[1].startswith(prefix) for l in lines)

    def wait_for(self, prefix, timeout):
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            if self.requested(prefix):
                return True
            time.sleep(0.1)
        return False

    def close(self):
        stop(self.proc)
        shutil.rmtree(self.log.parent, ignore_errors=True)


def private_config(base):
    home = tempfile.mkdtemp(prefix="quorvi-bench-")
    conf = pathlib.Path(home, "quorvi", "quorvi.conf")
    conf.parent.mkdir(parents=True)
    conf.write_text(f"[site]\nbase={base}\n[http]\nconnectTimeoutMs=2000\ntotalTimeoutMs=4000\n",
                    encoding="utf-8")
    return home


RETRIES = {"count": 0}


def shown_after(argv, env, name, timeout=60, attempts=3):
    """Starts argv; returns (process, seconds until a visible window of it named name exists).
    A start that ends without a window (on this shared machine the X server has been seen
    refusing a connection now and then) is tried again, and counted."""
    for attempt in range(attempts):
        try:
            return shown_once(argv, env, name, timeout)
        except RuntimeError as e:
            if attempt == attempts - 1:
                raise
            RETRIES["count"] += 1
            print(f"bench_program: {e}; trying again", file=sys.stderr)


def shown_once(argv, env, name, timeout):
    output = tempfile.TemporaryFile()  # kept for the error message
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=output, stderr=subprocess.STDOUT)
    while time.perf_counter() - start < timeout:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid),
                            "--name", name], capture_output=True, text=True)
        if r.stdout.split():
            return proc, time.perf_counter() - start
        if proc.poll() is not None:
            break
        time.sleep(0.01)
    stop(proc)
    output.seek(0)
    said = output.read()[-2000:].decode("utf-8", "replace")
    raise RuntimeError(f"{argv[0]} showed no window (exit {proc.returncode}):\n{said}")


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def click(wid, x, y, times=1):
    """A left click (or double click) at x, y inside the window's client area."""
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "sleep", "0.2",
                    "click", "--repeat", str(times), "--delay", "80", "1"], check=True)


def window_of(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                        "QUORVI"], capture_output=True, text=True)
    ids = r.stdout.split()
    if not ids:
        raise RuntimeError("the player's window is gone")
    return ids[0]


def cpu_percent(pid, seconds):
    """CPU of the process over a window, in per cent of one core."""
    hz = os.sysconf("SC_CLK_TCK")
    t0, c0 = time.perf_counter(), cpu_ticks(pid)
    time.sleep(seconds)
    t1, c1 = time.perf_counter(), cpu_ticks(pid)
    return 100.0 * (c1 - c0) / hz / (t1 - t0), t1 - t0


def start_flv_engine(wid, site):
    """Chooses and plays an HD programme through the window, then stops it."""
    click(wid, 101, 23)  # 按钮1 ◆ 高清网络电视 ◆
    time.sleep(0.5)
    click(wid, 38, 133, times=2)  # 高清地区列表框, first category: 推荐
    if not site.wait_for("/gaoqingtuijian.html", 15):
        raise RuntimeError("the HD category page was not asked for")
    time.sleep(3)  # the list is filled by the walks 1 and 2 s after the load
    # 节目列表框: 14-pixel rows from y = 172; the demo page's eighth anchor is
    # its first HD programme (the ones before are the site's own links).
    click(wid, 130, 172 + 7 * 14, times=2)
    if not site.wait_for("/media/hd/", 20):
        raise RuntimeError("the HD programme did not start")
    time.sleep(3)
    click(wid, 300, 435)  # 停止按钮
    time.sleep(2)


def rss_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    """user + system clock ticks of the process and its ended children it waited for."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return sum(int(x) for x in fields[11:15])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin_dir")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--shots", help="folder for screenshots of the idle states")
    a = ap.parse_args()

    site = DemoSite(a.bin_dir)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_CONFIG_HOME"] = private_config(site.base)
    # A private runtime folder: one instance per user is kept per folder.
    env["XDG_RUNTIME_DIR"] = env["XDG_CONFIG_HOME"]
    env["QUORVI_MPV_AO"] = "null"  # no sound device needed
    player = [str(pathlib.Path(a.bin_dir, "quorvi"))]
    if os.geteuid() == 0:  # the web engine's sandbox cannot run as root: asked off
        player.append("--no-sandbox")

    def shot(name, wid):
        if a.shots:
            pathlib.Path(a.shots).mkdir(parents=True, exist_ok=True)
            subprocess.run(["import", "-window", wid, str(pathlib.Path(a.shots, name))],
                           capture_output=True)

    result = {}
    try:
        starts, anchors = [], []
        for _ in range(a.runs):
            p, t = shown_after(["xmessage", "-name", "anchorwin", "anchor"], env,
                               "anchorwin|xmessage")
            anchors.append(t)
            stop(p)
            p, t = shown_after(player, env, "QUORVI")
            starts.append(t)
            stop(p)
        result["start_s"] = statistics.median(starts)
        result["start_anchor_s"] = statistics.median(anchors)

        p, _ = shown_after(player, env, "QUORVI")
        try:
            time.sleep(3)  # the start-up downloads and the hosted controls settle
            result["rss_mib"] = rss_kib(p.pid) / 1024
            wid = window_of(p.pid)
            shot("idle-started.png", wid)
            result["idle_cpu_percent"], result["idle_seconds"] = cpu_percent(
                p.pid, a.idle_seconds)
            try:
                start_flv_engine(wid, site)
                shot("idle-flv-engine.png", wid)
                result["flv_idle_cpu_percent"], result["flv_idle_seconds"] = cpu_percent(
                    p.pid, a.idle_seconds)
                result["flv_rss_mib"] = rss_kib(p.pid) / 1024
            except RuntimeError as e:  # the other figures still count
                shot("idle-flv-engine-failed.png", wid)
                result["flv_error"] = str(e)
        finally:
            stop(p)
    finally:
        site.close()
        shutil.rmtree(env["XDG_CONFIG_HOME"], ignore_errors=True)
    result["failed_starts"] = RETRIES["count"]
    json.dump(result, sys.stdout)
    print()
    if "flv_error" in result:
        print(f"FLV engine not started: {result['flv_error']}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
