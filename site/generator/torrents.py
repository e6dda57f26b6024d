"""The films as BitTorrent: one info dictionary per film in p2p/<film>.info.

The server wraps an info dictionary into a .torrent at request time, naming
itself as web seed, and the seeder (quorvi-seeder) shares the same films, so
both give the same info-hash as the magnets on the catalogue pages.
"""
import hashlib
import os

import catalogue as cat

# Small pieces: a player streaming the film waits for little at a time.
PIECE_LENGTH = 16 * 1024


def bencode(value):
    if isinstance(value, int):
        return b"i%de" % value
    if isinstance(value, str):
        value = value.encode("utf-8")
    if isinstance(value, bytes):
        return b"%d:%s" % (len(value), value)
    if isinstance(value, dict):
        out = b"d"
        for key in sorted(value, key=lambda k: k.encode("utf-8") if isinstance(k, str) else k):
            out += bencode(key) + bencode(value[key])
        return out + b"e"
    raise TypeError(type(value))


def info_dict(path):
    pieces = b""
    length = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(PIECE_LENGTH)
            if not block:
                break
            length += len(block)
            pieces += hashlib.sha1(block).digest()
    return bencode({"length": length, "name": os.path.basename(path),
                    "piece length": PIECE_LENGTH, "pieces": pieces})


def write_all(root):
    """Writes p2p/<film>.info for every film; returns {film name: info-hash in hex}."""
    os.makedirs(os.path.join(root, "p2p"), exist_ok=True)
    hashes = {}
    for name, _, _ in cat.FILM_MEDIA:
        film = os.path.join(root, "media", "film", name)
        if not os.path.exists(film):
            continue
        info = info_dict(film)
        with open(os.path.join(root, "p2p", name + ".info"), "wb") as f:
            f.write(info)
        hashes[name] = hashlib.sha1(info).hexdigest()
    return hashes

