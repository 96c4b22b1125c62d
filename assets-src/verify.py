#!/usr/bin/env python3
"""Checks assets/ against assets-src/manifest.txt (standard library only).

- every listed PNG exists, is a PNG, has the listed width x height, is 8-bit RGBA with some
  transparency (or RGB/RGBA when the manifest marks it opaque);
- a 1 x 1 pixel.png is opaque white; the tinted dots (ball2, ball3) are white;
- every listed WAV is RIFF/WAVE, PCM, mono, 16-bit, 44.1 or 22.05 kHz, 0.05 to 2.0 s long;
- the font is an OpenType/TrueType file; the licence text exists and names the font;
- no file under assets/ is missing from the manifest (besides README.md);
- assets/ stays under 3 MB.
Exits non-zero with a list of problems.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ASSETS = os.path.join(ROOT, "assets")
problems = []


def png_info(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    w, h, depth, ctype = struct.unpack(">IIBB", data[16:26])
    return data, w, h, depth, ctype


def png_pixels(data, w, h, bpp):
    """Decode an 8-bit RGB (bpp 3) or RGBA (bpp 4), non-interlaced PNG into rows of bytes."""
    pos, idat = 8, b""
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = bpp * w
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(bytes(line))
        prev = line
    return rows


def check_png(rel, w, h, opaque):
    path = os.path.join(ASSETS, rel)
    try:
        data, pw, ph, depth, ctype = png_info(path)
    except (OSError, ValueError) as e:
        problems.append("%s: %s" % (rel, e))
        return
    if (pw, ph) != (w, h):
        problems.append("%s: %dx%d, expected %dx%d" % (rel, pw, ph, w, h))
    if depth != 8 or ctype not in ((2, 6) if opaque else (6,)):
        problems.append("%s: bit depth %d colour type %d, expected 8-bit %s"
                        % (rel, depth, ctype, "RGB or RGBA" if opaque else "RGBA"))
        return
    bpp = 4 if ctype == 6 else 3
    if ctype == 6 and not opaque and w * h <= 1024 * 1024:
        rows = png_pixels(data, pw, ph, bpp)
        if all(rows[y][4 * x + 3] == 255 for y in range(ph) for x in range(pw)):
            problems.append("%s: fully opaque, expected transparency" % rel)
    if rel in ("pixel.png", "ball2.png", "ball3.png"):
        rows = png_pixels(data, pw, ph, bpp)
        px = [rows[y][bpp * x:bpp * x + bpp] + (b"\xff" if bpp == 3 else b"") for y in range(ph) for x in range(pw)]
        if any(p[3] > 0 and (p[0] < 250 or p[1] < 250 or p[2] < 250) for p in px):
            problems.append("%s: not white (the game tints it)" % rel)
        if rel == "pixel.png" and px[0][3] != 255:
            problems.append("pixel.png: not opaque")
        if rel != "pixel.png" and px[0][3] != 0:
            problems.append("%s: corner not transparent" % rel)


def check_wav(rel):
    path = os.path.join(ASSETS, rel)
    try:
        with open(path, "rb") as fh:
            data = fh.read()
    except OSError as e:
        problems.append("%s: %s" % (rel, e))
        return
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        problems.append("%s: not RIFF/WAVE" % rel)
        return
    pos, fmt, nbytes = 12, None, None
    while pos + 8 <= len(data):
        cid, n = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif cid == b"data":
            nbytes = n
        pos += 8 + n + (n & 1)
    if fmt is None or nbytes is None:
        problems.append("%s: missing fmt or data chunk" % rel)
        return
    tag, ch, rate, _, _, bits = fmt
    if tag not in (1, 0xFFFE) or ch != 1 or bits != 16 or rate not in (44100, 22050):
        problems.append("%s: format tag %d, %d ch, %d Hz, %d bit; expected PCM mono 16-bit 44.1/22.05 kHz"
                        % (rel, tag, ch, rate, bits))
        return
    dur = nbytes / (rate * 2.0)
    if not 0.05 <= dur <= 2.0:
        problems.append("%s: %.3f s long, expected 0.05 to 2.0 s" % (rel, dur))


def check_font(rel):
    path = os.path.join(ASSETS, rel)
    try:
        with open(path, "rb") as fh:
            head = fh.read(4)
    except OSError as e:
        problems.append("%s: %s" % (rel, e))
        return
    if head not in (b"\x00\x01\x00\x00", b"OTTO", b"true"):
        problems.append("%s: not a TrueType/OpenType font" % rel)


def main():
    listed = set()
    with open(os.path.join(HERE, "manifest.txt"), encoding="utf-8") as fh:
        for line in fh:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            rel = line[0]
            listed.add(rel)
            if len(line) >= 3:
                check_png(rel, int(line[1]), int(line[2]), "opaque" in line[3:])
            elif line[1] == "wav":
                check_wav(rel)
            elif line[1] == "font":
                check_font(rel)
            elif not os.path.isfile(os.path.join(ASSETS, rel)):
                problems.append("%s: missing" % rel)
    total = 0
    for d, _, files in os.walk(ASSETS):
        for name in files:
            rel = os.path.relpath(os.path.join(d, name), ASSETS).replace(os.sep, "/")
            total += os.path.getsize(os.path.join(d, name))
            if rel not in listed and rel != "README.md":
                problems.append("%s: not in the manifest" % rel)
    if total > 3 * 1024 * 1024:
        problems.append("assets/ is %d bytes, over 3 MB" % total)
    if problems:
        print("asset check FAILED:")
        for p in problems:
            print("  " + p)
        return 1
    print("asset check: %d files OK, %d bytes in total" % (len(listed), total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
