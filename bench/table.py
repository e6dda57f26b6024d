#!/usr/bin/env python3
"""Turns the results of one bench/run (Google Benchmark JSON files and the
whole-program JSON) into one table. Each figure stands beside its anchor,
measured in the same run, and their ratio.

Usage: table.py RESULTS_DIR
"""
import json
import os
import pathlib
import sys


def load_benchmarks(path):
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return {}
    return {b["name"]: b for b in data.get("benchmarks", []) if not b.get("error_occurred")}


def read_lines(path):
    try:
        return [l for l in path.read_text().splitlines() if l.strip()]
    except OSError:
        return []


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def main():
    out = pathlib.Path(sys.argv[1])
    rows = []  # (benchmark, figure, anchor, anchor figure, ratio)

    def row(name, value, anchor_name="", anchor="", ratio=""):
        rows.append((name, value, anchor_name, anchor, ratio))

    prog = {}
    try:
        prog = json.loads((out / "program.json").read_text())
    except (OSError, ValueError):
        pass
    if "start_s" in prog:
        row("start → MainWindow shown, median", f"{prog['start_s'] * 1000:.0f} ms",
            "SMPlayer start → window shown", f"{prog['start_anchor_s'] * 1000:.0f} ms",
            f"{prog['start_s'] / prog['start_anchor_s']:.2f}×")
    if prog.get("failed_starts"):
        row("starts that showed no window (tried again)", str(prog["failed_starts"]))
    if "rss_mib" in prog:
        row("resident memory 3 s after start, main process", f"{prog['rss_mib']:.0f} MiB",
            "whole tree's PSS, same moment", f"{prog.get('pss_tree_mib', 0):.0f} MiB")
    if "flv_rss_mib" in prog:
        row("resident memory, HD programme played and stopped", f"{prog['flv_rss_mib']:.0f} MiB",
            "3 s after start", f"{prog['rss_mib']:.0f} MiB",
            f"{prog['flv_rss_mib'] / prog['rss_mib']:.2f}×")
    smp = prog.get("smplayer_idle")
    mpv_idle = prog.get("mpv_idle")

    def rate(per_second):  # a few switches a second keep their tenths
        return f"{per_second:.1f}" if per_second < 10 else f"{per_second:.0f}"

    def idle_rows(label, ours):
        if not ours:
            return
        secs = f"{ours['seconds']:.0f} s"
        if smp:
            row(f"{label}: CPU over {secs}, whole tree", f"{ours['cpu']:.2f} % of one core",
                "SMPlayer idle, 15 s after start", f"{smp['cpu']:.2f} %",
                f"{ours['cpu'] / smp['cpu']:.2f}×" if smp["cpu"] > 0 else "")
            row(f"{label}: context switches per second", rate(ours["switches"]),
                "SMPlayer idle", rate(smp["switches"]),
                f"{ours['switches'] / smp['switches']:.2f}×" if smp["switches"] > 0 else "")
        else:
            row(f"{label}: CPU over {secs}", f"{ours['cpu']:.2f} % of one core")
            row(f"{label}: context switches per second", rate(ours["switches"]))

    idle_rows("idle 15 s after start, advert in place", prog.get("idle"))
    if "flv_error" in prog:
        row("idle, FLV engine chosen and stopped", f"not measured: {prog['flv_error']}")
    idle_rows("idle, FLV engine chosen and stopped", prog.get("flv_idle"))
    idle_rows("HD programme paused (暂停)", prog.get("paused_idle"))
    playing, playing_mpv = prog.get("playing"), prog.get("playing_anchor")
    if playing and playing_mpv:
        row(f"HD programme playing: CPU over {playing['seconds']:.0f} s, whole tree",
            f"{playing['cpu']:.1f} % of one core", "mpv command line, same address and output",
            f"{playing_mpv['cpu']:.1f} %",
            f"{playing['cpu'] / playing_mpv['cpu']:.2f}×" if playing_mpv["cpu"] > 0 else "")
    if mpv_idle:
        row("anchor: mpv --idle --force-window, 15 s after start",
            f"{mpv_idle['cpu']:.2f} % CPU, {mpv_idle['switches']:.0f} switches/s")

    play = load_benchmarks(out / "bench_playback.json")
    named = lambda prefix: next((b for n, b in play.items() if n.startswith(prefix)), None)
    ours = named("BM_ActivationToFirstFrame/")
    mpv = named("BM_MpvCommandLine/")
    running = named("BM_RunningMpvLoadfile/")
    if ours and running:
        row("activation → first frame shown, median (min–max)",
            f"{ours['median_ms']:.0f} ms ({ours['min_ms']:.0f}–{ours['max_ms']:.0f})",
            "running mpv told loadfile (IPC) → first frame",
            f"{running['median_ms']:.0f} ms ({running['min_ms']:.0f}–{running['max_ms']:.0f})",
            f"{ours['median_ms'] / running['median_ms']:.2f}×")
    # Where a play's time goes, from the player's own events (medians).
    def steps(bench, name):
        marks = [("returned_ms", "activation returned"), ("started_ms", "file started"),
                 ("loaded_ms", "loaded"), ("playing_ms", "playing")]
        seen = [f"{label} {bench[key]:.0f} ms" for key, label in marks if key in bench]
        if seen:
            row(f"  {name}: steps, medians", ", ".join(seen))

    if ours:
        steps(ours, "first channel")
    later = named("BM_LaterActivationToFirstFrame/")
    if later and running:
        row("later channel (player shown a picture before) → first frame, median (min–max)",
            f"{later['median_ms']:.0f} ms ({later['min_ms']:.0f}–{later['max_ms']:.0f})",
            "running mpv told loadfile (IPC) → first frame",
            f"{running['median_ms']:.0f} ms ({running['min_ms']:.0f}–{running['max_ms']:.0f})",
            f"{later['median_ms'] / running['median_ms']:.2f}×")
    if later:
        steps(later, "later channel")
    if ours:
        spread = lambda b: f"{b['median_ms']:.0f} ms ({b['min_ms']:.0f}–{b['max_ms']:.0f})"
        if mpv:
            row("activation → first frame shown, median (min–max)", spread(ours),
                "mpv command line → first frame shown", spread(mpv),
                f"{ours['median_ms'] / mpv['median_ms']:.2f}×")
        else:
            row("activation → first frame shown, median (min–max)", spread(ours))

    p2p = load_benchmarks(out / "bench_p2p.json")
    p2p_named = lambda prefix: next((b for n, b in p2p.items() if n.startswith(prefix)), None)
    magnet = p2p_named("BM_P2pMagnetToFirstFrame/")
    http = p2p_named("BM_P2pHttpToFirstFrame/")
    if magnet:
        spread = lambda b: f"{b['median_ms']:.0f} ms ({b['min_ms']:.0f}–{b['max_ms']:.0f})"
        if http:
            row("P2P film: magnet (local seeder) → first frame, median (min–max)", spread(magnet),
                "same film over http → first frame", spread(http),
                f"{magnet['median_ms'] / http['median_ms']:.2f}×")
        else:
            row("P2P film: magnet (local seeder) → first frame, median (min–max)", spread(magnet))

    cat = load_benchmarks(out / "bench_catalogue.json")
    base = cat.get("BM_WalkAndFill/1000")
    for n in (1000, 10000, 100000):
        b = cat.get(f"BM_WalkAndFill/{n}")
        if not b:
            continue
        if base:
            per = ms(b) / n
            per_base = ms(base) / 1000
            row(f"category walk + fill, {n:,} anchors", f"{ms(b):.1f} ms",
                "1,000 anchors, per anchor", f"{per_base * 1000:.1f} µs/anchor",
                f"{per / per_base:.2f}× per anchor")
        if "longest_ms" in b:
            row(f"  longest hold of the window's thread, {n:,} anchors",
                f"{b['longest_ms']:.1f} ms", "goal", "16 ms", f"{b['longest_ms'] / 16:.2f}×")
        fill = cat.get(f"BM_FillFromWalkResult/{n}")
        if fill:
            row(f"  fill alone (in steps), {n:,} anchors", f"{ms(fill):.1f} ms",
                "whole walk + fill", f"{ms(b):.1f} ms", f"{ms(fill) / ms(b):.2f}×")

    # A category load's first walk finds its page not laid out yet.
    for n in (10000, 100000):
        first = next((b for name, b in cat.items()
                      if name.startswith(f"BM_FirstWalkAndFill/{n}/")), None)
        if not first:
            continue
        later = cat.get(f"BM_WalkAndFill/{n}")
        row(f"category load's first walk + fill (page just loaded), {n:,} anchors",
            f"{ms(first):.1f} ms", "later walk of the same page" if later else "",
            f"{ms(later):.1f} ms" if later else "",
            f"{ms(first) / ms(later):.2f}×" if later else "")
        if n == 100000:
            row(f"  first walk + fill, {n:,} anchors, against the goal", f"{ms(first):.1f} ms",
                "goal", "500 ms", f"{ms(first) / 500:.2f}×")
        if "longest_ms" in first:
            row(f"  longest hold of the window's thread, first walk, {n:,} anchors",
                f"{first['longest_ms']:.1f} ms", "goal", "16 ms",
                f"{first['longest_ms'] / 16:.2f}×")

    src = load_benchmarks(out / "bench_sources.json")
    parse = src.get("BM_ChannelListParse/100000/real_time")
    lines = src.get("BM_ChannelListLines/100000/real_time")
    shown = src.get("BM_ChannelListShown/100000/real_time")
    if parse and lines:
        row("channel list, 100,000 entries: parse (off the window's thread)",
            f"{ms(parse):.0f} ms", "same bytes decoded and cut into lines", f"{ms(lines):.0f} ms",
            f"{ms(parse) / ms(lines):.1f}×")
    if shown:
        row("  download end → channels shown", f"{ms(shown):.0f} ms",
            "parse alone", f"{ms(parse):.0f} ms" if parse else "",
            f"{ms(shown) / ms(parse):.2f}×" if parse else "")
        row("  longest window-thread stretch meanwhile", f"{shown['window_ms']:.0f} ms")

    guide = load_benchmarks(out / "bench_guide.json")
    for n in (100000, 1000000, 5000000):
        ours = guide.get(f"BM_GuideImport/{n}/iterations:1/real_time")
        grep = guide.get(f"BM_GuideTvGrep/{n}/iterations:1/real_time")
        if not ours:
            continue
        label = f"guide import, {n:,} programmes ({ours['MB_gz']:.0f} MB gzip)"
        row(label, f"{ms(ours) / 1000:.1f} s", "tv_grep, same file and channels",
            f"{ms(grep) / 1000:.1f} s" if grep else "",
            f"{ms(ours) / ms(grep):.2f}×" if grep else "")
        row("  peak resident memory growth", f"{ours['rss_growth_MB']:.0f} MB",
            "tv_grep peak resident memory", f"{grep['rss_MB']:.0f} MB" if grep else "",
            f"{ours['rss_growth_MB'] / grep['rss_MB']:.2f}×" if grep else "")
        row("  longest stall of the window's thread", f"{ours['window_ms']:.0f} ms",
            "goal", "16 ms", f"{ours['window_ms'] / 16:.2f}×")

    search = guide.get("BM_GuideSearch/5000000/iterations:20/real_time")
    like = guide.get("BM_GuideSearchLike/5000000/iterations:3/real_time")
    if search:
        row("programme search, 5,000,000 programmes (two-character word)", f"{ms(search):.1f} ms",
            "LIKE '%word%' scan, same store", f"{ms(like):.0f} ms" if like else "",
            f"{ms(search) / ms(like):.3f}×" if like else "")
        row("  goal", "", "", "50 ms", f"{ms(search) / 50:.2f}×")

    gif = load_benchmarks(out / "bench_gif.json")
    ff = gif.get("BM_FfmpegPalette/1/real_time")

    def gif_rows(label, b):
        if not ff:
            row(f"{label}", f"{b['frame_ms']:.0f} ms/frame")
            return
        row(f"{label}: time per frame", f"{b['frame_ms']:.0f} ms",
            "ffmpeg palette per frame", f"{ff['frame_ms']:.0f} ms",
            f"{b['frame_ms'] / ff['frame_ms']:.2f}×")
        row(f"{label}: file size", f"{b['bytes'] / 1024:.0f} KiB",
            "ffmpeg palette per frame", f"{ff['bytes'] / 1024:.0f} KiB",
            f"{b['bytes'] / ff['bytes']:.2f}×")
        row(f"{label}: PSNR", f"{b['psnr_db']:.1f} dB",
            "ffmpeg palette per frame", f"{ff['psnr_db']:.1f} dB",
            f"{b['psnr_db'] - ff['psnr_db']:+.1f} dB")

    for name, b in gif.items():
        if name.startswith("BM_RecorderEncoder"):
            gif_rows(f"GIF recorder's encoder (default settings, {b['workers']:.0f} workers)", b)
    for name, b in gif.items():
        if name.startswith("BM_QuorviEncoder/"):
            gif_rows(f"GIF encoding speed {name.split('/')[1]}, one thread", b)
    for name, b in gif.items():
        if not name.startswith("BM_RecordMovingPicture/"):
            continue
        interval = name.split("/")[1]
        row(f"GIF recording, full screen moving, every {interval} ms: frames kept",
            f"{b['fps']:.2f}/s, {b['dropped']:.0f} of {b['ticks']:.0f} dropped",
            "one frame per interval", f"{b['nominal_fps']:.2f}/s", f"{b['fps'] / b['nominal_fps']:.2f}×")
        row(f"  window's longest stall; wait for the file after stop",
            f"{b['stall_ms']:.0f} ms; {b['drain_ms']:.0f} ms")
    ff0 = gif.get("BM_FfmpegPalette/0/real_time")
    if ff0:
        row("ffmpeg, one palette for all frames", f"{ff0['frame_ms']:.0f} ms/frame, "
            f"{ff0['bytes'] / 1024:.0f} KiB, {ff0['psnr_db']:.1f} dB")

    for line in read_lines(out / "machine.txt"):
        key, _, value = line.partition(" ")
        print(f"{key}: {value}")
    loads = [l.split() for l in read_lines(out / "load.txt")]
    if loads:
        ones = [float(l[1]) for l in loads if len(l) > 1]
        print(f"load average (1 min) before each part: {min(ones):.1f}–{max(ones):.1f} "
              f"on {os.cpu_count()} cores ({', '.join(f'{l[0]} {l[1]}' for l in loads)})")
    print()
    head = ("benchmark", "figure", "anchor (same run)", "anchor figure", "ratio")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(5)]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
