#!/usr/bin/env python3
"""Whole-program figures of the built player under an X server: start until
MainWindow is shown (against xmessage, a minimal X program, started and timed
the same way), resident memory after start, and the CPU of the idle program
(the FLV engine's 10 ms poll running) over a window of seconds.

Prints one JSON object. Needs DISPLAY (bench/run starts Xvfb when unset).
Usage: bench_program.py BIN_DIR [--runs N] [--idle-seconds S]
"""
import argparse
import http.server
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def quiet_server():
    """A loopback server answering every GET with a small page (the start-up downloads)."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = b"<html><body>ok</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def private_config(base):
    home = tempfile.mkdtemp(prefix="quorvi-bench-")
    conf = pathlib.Path(home, "quorvi", "quorvi.conf")
    conf.parent.mkdir(parents=True)
    conf.write_text(f"[site]\nbase={base}\n[http]\nconnectTimeoutMs=2000\ntotalTimeoutMs=4000\n",
                    encoding="utf-8")
    return home


def shown_after(argv, env, name, timeout=60):
    """Starts argv; returns (process, seconds until a visible window of it named name exists)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.perf_counter() - start < timeout:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid),
                            "--name", name], capture_output=True, text=True)
        if r.stdout.split():
            return proc, time.perf_counter() - start
        if proc.poll() is not None:
            break
        time.sleep(0.01)
    stop(proc)
    raise RuntimeError(f"{argv[0]} showed no window")


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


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
    a = ap.parse_args()

    httpd = quiet_server()
    base = f"http://127.0.0.1:{httpd.server_address[1]}"
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_CONFIG_HOME"] = private_config(base)
    player = [str(pathlib.Path(a.bin_dir, "quorvi"))]

    result = {}
    starts, anchors = [], []
    for _ in range(a.runs):
        p, t = shown_after(["xmessage", "-name", "anchorwin", "anchor"], env, "anchorwin|xmessage")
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
        hz = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.perf_counter(), cpu_ticks(p.pid)
        time.sleep(a.idle_seconds)
        t1, c1 = time.perf_counter(), cpu_ticks(p.pid)
        result["idle_cpu_percent"] = 100.0 * (c1 - c0) / hz / (t1 - t0)
        result["idle_seconds"] = t1 - t0
    finally:
        stop(p)
        httpd.shutdown()
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
