#!/usr/bin/env python3
"""Whole-program figures of the built player under an X server, against the
demo site (bin/quorvi-site over the build tree's site/root), each beside an
anchor measured in the same run: start until MainWindow is shown (against
SMPlayer, started and timed the same way, alternating), resident memory of
the main process 3 s after start with the proportional memory (PSS) of the
whole process tree (the web engine's helpers included), and the idle
program's CPU and context switches per second, whole process trees, over a
window of seconds: 15 s after start (no engine chosen, the advert arrived;
anchors SMPlayer and `mpv --idle --force-window` idle the same way), then
with an HD programme playing, then paused, then with the FLV engine chosen
and stopped: the programme chosen as a person does (高清网络电视, 推荐,
double-click on the first programme), its CPU measured while it plays
(anchor: the `mpv` command line playing the same address with the same video
output and window size), paused with 暂停 and measured, then stopped with 停止.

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

    def first(self, prefix):
        """The first path asked for that starts with prefix, or None."""
        try:
            lines = self.log.read_text(encoding="utf-8", errors="replace").splitlines()
        except OSError:
            return None
        return next((l.split(" ")[1] for l in lines
                     if len(l.split(" ")) >= 3 and l.split(" ")[1].startswith(prefix)), None)

    def requested(self, prefix):
        return self.first(prefix) is not None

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


def process_tree(pid):
    """pid and every process below it."""
    children = {}
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    tree = [pid]
    for p in tree:
        tree.extend(children.get(p, []))
    return tree


def tree_counters(pids):
    """CPU clock ticks by process (all its threads, ended ones included) and
    context switches by thread, of the processes."""
    ticks, switches = {}, {}
    for p in pids:
        try:
            fields = pathlib.Path(f"/proc/{p}/stat").read_text().rsplit(")", 1)[1].split()
            ticks[p] = int(fields[11]) + int(fields[12])
            for status in pathlib.Path(f"/proc/{p}/task").glob("*/status"):
                n = 0
                for line in status.read_text().splitlines():
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        n += int(line.split()[1])
                switches[(p, status.parent.name)] = n
        except OSError:
            continue
    return ticks, switches


def idle_load(pid, seconds):
    """CPU (per cent of one core) and context switches per second of the whole
    process tree over a window, and the window's length. Counted by process
    and by thread: what ran between the two readings, for those alive at the
    second (one born meanwhile counts from zero); a thread or process that
    ended meanwhile is left out (its counters are gone), so a helper ending
    never makes the figure fall below zero."""
    hz = os.sysconf("SC_CLK_TCK")
    t0, (c0, s0) = time.perf_counter(), tree_counters(process_tree(pid))
    time.sleep(seconds)
    pids = process_tree(pid)
    t1, (c1, s1) = time.perf_counter(), tree_counters(pids)
    cpu = sum(max(0, c - c0.get(p, 0)) for p, c in c1.items())
    switches = sum(max(0, n - s0.get(t, 0)) for t, n in s1.items())
    return {"cpu": 100.0 * cpu / hz / (t1 - t0), "switches": switches / (t1 - t0),
            "seconds": t1 - t0, "processes": len(pids)}


def tree_pss_kib(pid):
    total = 0
    for p in process_tree(pid):
        try:
            for line in pathlib.Path(f"/proc/{p}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total


# The video area the FLV engine draws into, which the anchor mpv's window gets too.
VIDEO_AREA = "709x390"
# The demo site's HD programmes last 20 s: the playing window fits inside one.
PLAY_SECONDS = 12


def play_hd_programme(wid, site):
    """Chooses and plays an HD programme through the window; returns its path."""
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
    return site.first("/media/hd/")


def playing_load(wid, pid, site, idle_seconds, result):
    """The player's whole tree while an HD programme plays, while it is paused
    (暂停) and once it is stopped (停止, the FLV engine stays chosen)."""
    path = play_hd_programme(wid, site)
    time.sleep(2)  # past the first pictures
    result["playing"] = idle_load(pid, PLAY_SECONDS)
    result["playing_path"] = path
    click(wid, 244, 435)  # 暂停按钮
    time.sleep(1)
    result["paused_idle"] = idle_load(pid, idle_seconds)
    click(wid, 300, 435)  # 停止按钮
    time.sleep(2)


def mpv_playing_load(env, url):
    """The anchor: the mpv command line playing the same address, same video
    output and window size, measured over the same window from 2 s after its
    window is shown."""
    p, _ = shown_after(["mpv", "--no-config", "--vo=gpu", "--gpu-sw=yes", "--ao=null",
                        "--no-input-terminal", f"--geometry={VIDEO_AREA}+0+0",
                        "--title=anchor-mpv", url], env, "anchor-mpv")
    try:
        time.sleep(2)
        return idle_load(p.pid, PLAY_SECONDS)
    finally:
        stop(p)


def rss_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def smplayer_env(env):
    """SMPlayer with a settings folder of its own (no earlier run's state)."""
    home = tempfile.mkdtemp(prefix="quorvi-bench-smplayer-")
    e = dict(env)
    e["HOME"] = home
    e["XDG_CONFIG_HOME"] = str(pathlib.Path(home, ".config"))
    return e


def idle_after_start(argv, env, name, since_start, seconds):
    """Starts argv, waits until since_start seconds after its start, measures it idle."""
    start = time.perf_counter()
    p, _ = shown_after(argv, env, name)
    try:
        time.sleep(max(0.0, since_start - (time.perf_counter() - start)))
        return idle_load(p.pid, seconds)
    finally:
        stop(p)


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
    smp_env = smplayer_env(env)
    smplayer = ["smplayer"]
    try:
        starts, anchors = [], []
        for _ in range(a.runs):
            p, t = shown_after(smplayer, smp_env, "SMPlayer")
            anchors.append(t)
            stop(p)
            p, t = shown_after(player, env, "QUORVI")
            starts.append(t)
            stop(p)
        result["start_s"] = statistics.median(starts)
        result["start_anchor_s"] = statistics.median(anchors)

        result["smplayer_idle"] = idle_after_start(smplayer, smp_env, "SMPlayer", 15,
                                                   a.idle_seconds)
        result["mpv_idle"] = idle_after_start(
            ["mpv", "--no-config", "--idle", "--force-window", "--vo=gpu", "--gpu-sw=yes",
             "--ao=null", "--title=anchor-mpv"], env, "anchor-mpv", 15, a.idle_seconds)

        start = time.perf_counter()
        p, _ = shown_after(player, env, "QUORVI")
        try:
            time.sleep(3)  # the start-up downloads and the hosted controls settle
            result["rss_mib"] = rss_kib(p.pid) / 1024
            result["pss_tree_mib"] = tree_pss_kib(p.pid) / 1024
            wid = window_of(p.pid)
            time.sleep(max(0.0, 15 - (time.perf_counter() - start)))
            shot("idle-started.png", wid)
            result["idle"] = idle_load(p.pid, a.idle_seconds)
            try:
                playing_load(wid, p.pid, site, a.idle_seconds, result)
                shot("idle-flv-engine.png", wid)
                result["flv_idle"] = idle_load(p.pid, a.idle_seconds)
                result["flv_rss_mib"] = rss_kib(p.pid) / 1024
            except RuntimeError as e:  # the other figures still count
                shot("idle-flv-engine-failed.png", wid)
                result["flv_error"] = str(e)
        finally:
            stop(p)
        if "playing_path" in result:
            result["playing_anchor"] = mpv_playing_load(env, site.base + result["playing_path"])
    finally:
        site.close()
        shutil.rmtree(env["XDG_CONFIG_HOME"], ignore_errors=True)
        shutil.rmtree(smp_env["HOME"], ignore_errors=True)
    result["failed_starts"] = RETRIES["count"]
    json.dump(result, sys.stdout)
    print()
    if "flv_error" in result:
        print(f"FLV engine not started: {result['flv_error']}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
