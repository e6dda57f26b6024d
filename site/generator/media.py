"""The demo site's media, made by ffmpeg from test patterns and tones.

Every file shows its Latin label and a running clock over a test pattern
and plays its own tone, so that each one is told apart at a glance:
  media/hd/*.flv    H.264/AAC FLV with a keyframe index (HD net TV)
  media/film/*      MP4 and MKV films of a few minutes (online films)
  live/*.ts         MPEG-TS clips that the server loops as live channels
  media/film/duet.mkv  a film of two sound tracks and a subtitle track
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import catalogue as cat

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]
PATTERNS = ["testsrc2", "testsrc", "smptehdbars", "rgbtestsrc", "smptebars", "pal100bars"]


def font():
    for f in FONT_CANDIDATES:
        if os.path.exists(f):
            return f
    return None


def picture(pattern, size, rate, seconds, label, hue):
    chain = "%s=size=%s:rate=%d:duration=%d" % (pattern, size, rate, seconds)
    if hue:
        chain += ",hue=h=%d" % hue
    f = font()
    if f:
        big = 40 if size.startswith("480") else 26
        chain += (",drawtext=fontfile=%s:text='%s':fontsize=%d:fontcolor=white:box=1:"
                  "boxcolor=black@0.6:boxborderw=6:x=16:y=16" % (f, label, big))
        chain += (",drawtext=fontfile=%s:text='%%{pts\\:hms}':fontsize=%d:fontcolor=yellow:box=1:"
                  "boxcolor=black@0.6:x=16:y=h-th-16" % (f, big * 2 // 3))
    return chain


def tone(freq, rate, seconds):
    return "sine=frequency=%d:sample_rate=%d:duration=%d:beep_factor=2" % (freq, rate, seconds)


def run(args):
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1"] + args
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("ffmpeg failed: %s\n%s" % (" ".join(cmd), r.stderr))


def hd_job(root, i, stem, label, freq):
    out = os.path.join(root, "media", "hd", stem + ".flv")
    run(["-f", "lavfi", "-i", picture(PATTERNS[i % len(PATTERNS)], "480x270", 25, 20, label, i * 50),
         "-f", "lavfi", "-i", tone(freq, 44100, 20),
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "30", "-g", "25", "-bf", "0",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "48k", "-ac", "1",
         "-flvflags", "add_keyframe_index", out])


def film_job(root, i, name, label, freq):
    out = os.path.join(root, "media", "film", name)
    seconds = 120 + 12 * i
    extra = ["-movflags", "+faststart"] if name.endswith(".mp4") else []
    run(["-f", "lavfi", "-i", picture(PATTERNS[(i + 3) % len(PATTERNS)], "320x180", 12, seconds,
                                       label, 40 + i * 60),
         "-f", "lavfi", "-i", tone(freq, 22050, seconds),
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "36", "-g", "48",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "24k", "-ac", "1"] + extra + [out])


def live_job(root, i, stem, label, freq):
    out = os.path.join(root, "live", stem + ".ts")
    # 8 s: a whole number of video frames and of AAC frames at 48 kHz, so
    # that the loop joins without a gap.
    run(["-f", "lavfi", "-i", picture(PATTERNS[(i + 1) % len(PATTERNS)], "480x270", 25, 8,
                                       label, 90 + i * 70),
         "-f", "lavfi", "-i", tone(freq, 48000, 8),
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "30", "-g", "25", "-bf", "0",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "48k", "-ac", "1",
         "-f", "mpegts", out])


def srt_time(seconds):
    return "%02d:%02d:%02d,000" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def tracks_job(root, seconds=60):
    """The film of several tracks: each sound track its own tone and
    language, and a subtitle track of a line every five seconds."""
    name, label, sounds, (sub_lang, sub_title) = cat.TRACK_FILM
    out = os.path.join(root, "media", "film", name)
    srt = out + ".srt.tmp"
    with open(srt, "w", encoding="utf-8") as f:
        for n, start in enumerate(range(0, seconds, 5)):
            f.write("%d\n%s --> %s\n演示字幕 第%d句\n\n" % (n + 1, srt_time(start),
                                                              srt_time(start + 4), n + 1))
    args = ["-f", "lavfi", "-i", picture("testsrc2", "320x180", 12, seconds, label, 200)]
    for _, _, freq in sounds:
        args += ["-f", "lavfi", "-i", tone(freq, 22050, seconds)]
    args += ["-i", srt, "-map", "0:v"]
    for k in range(len(sounds)):
        args += ["-map", "%d:a" % (k + 1)]
    args += ["-map", "%d:s" % (len(sounds) + 1),
             "-c:v", "libx264", "-preset", "veryfast", "-crf", "36", "-g", "24",
             "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "24k", "-ac", "1", "-c:s", "srt"]
    for k, (lang, title, _) in enumerate(sounds):
        args += ["-metadata:s:a:%d" % k, "language=" + lang, "-metadata:s:a:%d" % k, "title=" + title]
    args += ["-metadata:s:s:0", "language=" + sub_lang, "-metadata:s:s:0", "title=" + sub_title,
             "-disposition:s:0", "0", out]
    try:
        run(args)
    finally:
        os.remove(srt)


def write_all(root):
    for d in ("media/hd", "media/film", "live"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    jobs = []
    for i, (name, label, freq) in enumerate(cat.FILM_MEDIA):
        jobs.append((film_job, i, name, label, freq))
    for i, (stem, label, freq) in enumerate(cat.HD_MEDIA):
        jobs.append((hd_job, i, stem, label, freq))
    for i, (stem, label, freq) in enumerate(cat.LIVE_MEDIA):
        jobs.append((live_job, i, stem, label, freq))
    jobs.append((tracks_job,))
    with ThreadPoolExecutor(max_workers=2) as pool:
        futures = [pool.submit(job, root, *args) for job, *args in jobs]
        for f in futures:
            f.result()


if __name__ == "__main__":
    write_all(sys.argv[1])
