#!/usr/bin/env python3
"""Writes the SVG source of every image of Robo Orchard under assets-src/images/.

Standard library only. The output is deterministic: the same script always writes the
same bytes (no clock, no random module; a small fixed LCG scatters the stars).

Each SVG has width/height/viewBox equal to the pixel size of the PNG that
tools/make-assets.sh renders from it with rsvg-convert, at the same relative path
(assets-src/images/X.svg -> assets/X.png).

Text uses the family "Dosis" at weight 800 (Dosis ExtraBold, Debian package fonts-dosis),
the same face that the game ships as Fonts/Ponderosa.ttf.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

W, H = 800, 480  # the design canvas

# ---------------------------------------------------------------------------
# Palette: one set of colours for the whole game.
# ---------------------------------------------------------------------------
INK = "#2b2d42"  # the soft navy outline of every sprite (never pure black)
C = dict(
    ink=INK,
    white="#ffffff",
    cream="#fff6e3",
    cream2="#f3e3c0",
    red="#e8433f",
    red_dark="#b82d35",
    red_light="#ff7a6b",
    leaf="#5cbf3f",
    leaf_dark="#3e8f2e",
    stem="#7a4b2a",
    gold="#ffc93c",
    gold_light="#fff1a8",
    gold_dark="#e09214",
    teal="#38b6c9",
    teal_dark="#23879a",
    cyan="#7ff3ff",
    visor="#26365a",
    metal="#eef3f8",
    metal_shade="#cbd8e6",
    metal_dark="#97a8bc",
    flame="#ff9f1c",
    flame_in="#ffe066",
    blue="#3a86ff",
    blue_dark="#2563c9",
    green="#4cc25a",
    green_dark="#2f9440",
    orange="#ff8c42",
    orange_dark="#e0652a",
    purple="#9b5de5",
    purple_dark="#6f3bb8",
    pink="#ff6fae",
    pink_dark="#d9478a",
    blush="#ff9fb4",
)
FONT = "Dosis"


def f(v):
    """Compact, stable number formatting."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(w, h, body, defs=""):
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n' % (w, h, w, h))
    if defs:
        head += "<defs>\n" + defs + "\n</defs>\n"
    return head + body + "\n</svg>\n"


WRITTEN = []


def write(rel, w, h, body, defs=""):
    path = os.path.join(OUT, rel + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = svg(w, h, body, defs)
    with open(path, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(data)
    WRITTEN.append((rel, w, h))


def text(x, y, s, size, fill="#fff", stroke=INK, sw=None, anchor="middle", extra=""):
    """Bold label text with an outline drawn behind the fill."""
    if sw is None:
        sw = max(2.0, size * 0.16)
    st = ""
    if stroke:
        st = (' stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"'
              % (stroke, f(sw)))
    return ('<text x="%s" y="%s" font-family="%s" font-weight="800" font-size="%s" '
            'text-anchor="%s" fill="%s"%s%s>%s</text>'
            % (f(x), f(y), FONT, f(size), anchor, fill, st, extra, s))


def title_text(x, y, size):
    """The game title: "ROBO" in robot teal, "ORCHARD" in apple red, with a drop shadow."""
    sw = size * 0.16
    out = []
    for dx, dy, shadow in ((0, size * 0.07, True), (0, 0, False)):
        if shadow:
            a = b = INK
        else:
            a, b = C["cyan"], C["red_light"]
        out.append(
            '<text x="%s" y="%s" font-family="%s" font-weight="800" font-size="%s" '
            'text-anchor="middle" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'paint-order="stroke"><tspan fill="%s">ROBO</tspan><tspan fill="%s" dx="%s">ORCHARD</tspan></text>'
            % (f(x + dx), f(y + dy), FONT, f(size), INK, f(sw), a, b, f(size * 0.22)))
    return "\n".join(out)


def g(body, tx=0, ty=0, s=1.0, rot=0, extra=""):
    t = []
    if tx or ty:
        t.append("translate(%s %s)" % (f(tx), f(ty)))
    if rot:
        t.append("rotate(%s)" % f(rot))
    if s != 1:
        t.append("scale(%s)" % f(s))
    tr = ' transform="%s"' % " ".join(t) if t else ""
    return "<g%s%s>\n%s\n</g>" % (tr, extra, body)


def star_path(cx, cy, n, r_out, r_in, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append("%s,%s" % (f(cx + r * math.cos(a)), f(cy + r * math.sin(a))))
    return "M" + " L".join(pts) + " Z"


def sparkle(cx, cy, r, fill, stroke=None, sw=1.0):
    """A four-pointed twinkle star with curved sides."""
    k = r * 0.22
    d = ("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        f(cx), f(cy - r), f(cx + k), f(cy - k), f(cx + r), f(cy),
        f(cx + k), f(cy + k), f(cx), f(cy + r),
        f(cx - k), f(cy + k), f(cx - r), f(cy),
        f(cx - k), f(cy - k), f(cx), f(cy - r)))
    st = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw)) if stroke else ""
    return '<path d="%s" fill="%s"%s/>' % (d, fill, st)


class LCG:
    """Tiny deterministic pseudo-random numbers (for star fields)."""

    def __init__(self, seed):
        self.s = seed & 0x7FFFFFFF

    def next(self):
        self.s = (1103515245 * self.s + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF

    def uni(self, a, b):
        return a + (b - a) * self.next()


# ---------------------------------------------------------------------------
# Shared drawings
# ---------------------------------------------------------------------------
APPLE_BODY = ("M10 5.6 C6 3.2 1.1 4.8 1.1 11 C1.1 16.6 4.6 20.4 7.9 20.4 "
              "C8.9 20.4 9.4 19.9 10 19.9 C10.6 19.9 11.1 20.4 12.1 20.4 "
              "C15.4 20.4 18.9 16.6 18.9 11 C18.9 4.8 14 3.2 10 5.6 Z")


def apple(kind="red", sw=1.0, uid="a"):
    """An apple in a 20 x 21 box, bottom centre at (10, 21)."""
    defs = ""
    if kind == "gold":
        body_fill = "url(#%s_gold)" % uid
        defs = ('<linearGradient id="%s_gold" x1="0" y1="0" x2="0.6" y2="1">'
                '<stop offset="0" stop-color="%s"/><stop offset="0.45" stop-color="%s"/>'
                '<stop offset="1" stop-color="%s"/></linearGradient>'
                % (uid, C["gold_light"], C["gold"], C["gold_dark"]))
        shade = C["gold_dark"]
    else:
        body_fill = C["red"]
        shade = C["red_dark"]
    parts = [
        # stem
        '<path d="M10 6.2 C10 4.2 10.4 2.6 11.6 1.2" fill="none" stroke="%s" stroke-width="1.6" '
        'stroke-linecap="round"/>' % C["stem"],
        # body
        '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
        % (APPLE_BODY, body_fill, INK, f(sw)),
        # lower-right shade
        '<path d="M16.6 9 C17.8 13.4 15.6 18 12.4 19 C14.6 16.4 15.9 13 16.6 9 Z" fill="%s" opacity="0.55"/>'
        % shade,
        # leaf
        '<path d="M11.2 3.9 C12.6 1.2 15.8 0.6 18.2 1.5 C17 4.2 13.8 5.2 11.2 3.9 Z" fill="%s" '
        'stroke="%s" stroke-width="0.8" stroke-linejoin="round"/>' % (C["leaf"], INK),
        # highlight
        '<ellipse cx="5.6" cy="9.6" rx="1.5" ry="2.6" fill="#fff" opacity="0.85" '
        'transform="rotate(20 5.6 9.6)"/>',
    ]
    if kind == "gold":
        parts.append(sparkle(15.2, 8.2, 3.2, "#fff"))
    return "\n".join(parts), defs


def robot(mood="happy", flame=0, blink=False, light=True):
    """The robot in a 48 x 48 box, facing right (towards the incoming pipes).

    mood: happy | sad | joy; flame: 0 long, 1 short, None no jet flame.
    """
    p = []
    # jet flame under the body
    if flame is not None:
        L = 10.5 if flame == 0 else 6.5
        p.append('<path d="M18.2 37 Q18.6 %s 24 %s Q29.4 %s 29.8 37 Z" fill="%s" stroke="%s" '
                 'stroke-width="1" stroke-linejoin="round"/>'
                 % (f(37 + L * 0.45), f(37 + L), f(37 + L * 0.45), C["flame"], INK))
        p.append('<path d="M20.8 37 Q21.2 %s 24 %s Q26.8 %s 27.2 37 Z" fill="%s"/>'
                 % (f(37 + L * 0.35), f(37 + L * 0.7), f(37 + L * 0.35), C["flame_in"]))
    # nozzle
    p.append('<rect x="17.5" y="34" width="13" height="4.5" rx="1.5" fill="%s" stroke="%s" stroke-width="1.2"/>'
             % (C["metal_dark"], INK))
    # antenna
    ant_top = 4.0 if mood != "sad" else 5.0
    ant_x = 24 if mood != "sad" else 22.5
    p.append('<path d="M24 9.5 L%s %s" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>'
             % (f(ant_x), f(ant_top), INK))
    if light:
        p.append('<circle cx="%s" cy="%s" r="4.4" fill="%s" opacity="0.45"/>' % (f(ant_x), f(ant_top - 0.6), C["flame_in"]))
        bulb = C["red_light"]
    else:
        bulb = "#b06060" if mood != "sad" else "#8a8f9e"
    p.append('<circle cx="%s" cy="%s" r="2.5" fill="%s" stroke="%s" stroke-width="1.1"/>'
             % (f(ant_x), f(ant_top - 0.6), bulb, INK))
    # ears
    for x in (5.8, 38.2):
        p.append('<rect x="%s" y="17" width="4" height="10" rx="2" fill="%s" stroke="%s" stroke-width="1.1"/>'
                 % (f(x), C["teal"], INK))
    # body
    body = C["metal"] if mood != "sad" else "#dfe3ea"
    p.append('<rect x="9" y="9" width="30" height="27.5" rx="9" fill="%s" stroke="%s" stroke-width="1.6"/>'
             % (body, INK))
    p.append('<path d="M10.2 27.5 H37.8 V28.5 A7.4 7.4 0 0 1 30.4 35.6 H17.6 A7.4 7.4 0 0 1 10.2 28.5 Z" '
             'fill="%s"/>' % C["metal_shade"])
    p.append('<path d="M13 12.8 Q16 11 20 11" stroke="#fff" stroke-width="1.6" stroke-linecap="round" fill="none"/>')
    # visor
    p.append('<rect x="13" y="13" width="24" height="13.5" rx="5.5" fill="%s" stroke="%s" stroke-width="1.1"/>'
             % (C["visor"], INK))
    eye = C["cyan"]
    ex = (23.2, 31.4)
    if mood == "sad":
        for x in ex:
            p.append('<path d="M%s 17.6 L%s 21.6 M%s 17.6 L%s 21.6" stroke="%s" stroke-width="1.5" '
                     'stroke-linecap="round"/>' % (f(x - 2), f(x + 2), f(x + 2), f(x - 2), "#ff8a8a"))
        p.append('<path d="M24.6 24.6 Q27.3 22.6 30 24.6" stroke="#ff8a8a" stroke-width="1.2" '
                 'fill="none" stroke-linecap="round"/>')
    elif mood == "joy":
        for x in ex:
            p.append('<path d="M%s 20.8 Q%s 16.6 %s 20.8" stroke="%s" stroke-width="1.6" fill="none" '
                     'stroke-linecap="round"/>' % (f(x - 2.4), f(x), f(x + 2.4), eye))
        p.append('<path d="M23.4 22.4 Q27.3 26.6 31.2 22.4 Z" fill="%s" stroke="%s" stroke-width="0.8" '
                 'stroke-linejoin="round"/>' % (eye, eye))
    else:
        for x in ex:
            if blink:
                p.append('<rect x="%s" y="19.3" width="4.8" height="1.4" rx="0.7" fill="%s"/>' % (f(x - 2.4), eye))
            else:
                p.append('<ellipse cx="%s" cy="19.4" rx="2.3" ry="3" fill="%s"/>' % (f(x), eye))
                p.append('<circle cx="%s" cy="18.2" r="0.9" fill="#fff"/>' % f(x + 0.7))
        p.append('<path d="M24.8 23.3 Q27.3 25.1 29.8 23.3" stroke="%s" stroke-width="1.1" fill="none" '
                 'stroke-linecap="round"/>' % eye)
    # cheek and chest light
    if mood != "sad":
        p.append('<circle cx="35.2" cy="29.6" r="1.8" fill="%s"/>' % C["blush"])
    p.append('<circle cx="16.4" cy="31" r="1.9" fill="%s" stroke="%s" stroke-width="0.8"/>'
             % (C["teal"] if mood != "sad" else C["metal_dark"], INK))
    p.append('<rect x="20.5" y="30" width="7" height="2" rx="1" fill="%s"/>' % C["metal_dark"])
    return "\n".join(p)


# ---------------------------------------------------------------------------
# Scenery: periodic hills, trees and clouds that tile horizontally every 800 px.
# ---------------------------------------------------------------------------
def hill_fn(base, terms):
    def y(x):
        return base + sum(a * math.sin(2 * math.pi * k * x / W + ph) for a, k, ph in terms)
    return y


def hill_path(yf, fill, bottom=H, step=5, extra=""):
    pts = ["M0,%d" % bottom]
    for x in range(0, W + 1, step):
        pts.append("L%d,%s" % (x, f(yf(x))))
    pts.append("L%d,%d Z" % (W, bottom))
    return '<path d="%s" fill="%s"%s/>' % (" ".join(pts), fill, extra)


def wrapped(x, radius, draw):
    """Draw an element at x and at its copies one tile left/right when it crosses an edge."""
    out = []
    for dx in (-W, 0, W):
        xx = x + dx
        if xx + radius > 0 and xx - radius < W:
            out.append(draw(xx))
    return "\n".join(out)


def tree(x, y, size, th, fruit=None, fruit_r=None, outline=None, seed=0):
    """A round orchard tree standing at (x, y)."""
    r = size
    cy = y - r * 1.55
    p = []
    ol = (' stroke="%s" stroke-width="%s"' % (outline, f(max(1.5, r * 0.07)))) if outline else ""
    p.append('<path d="M%s,%s L%s,%s L%s,%s L%s,%s Z" fill="%s"%s/>' % (
        f(x - r * 0.13), f(y + 2), f(x - r * 0.09), f(cy + r * 0.3),
        f(x + r * 0.09), f(cy + r * 0.3), f(x + r * 0.13), f(y + 2), th["trunk"], ol))
    blobs = ((x - r * 0.48, cy + r * 0.2, r * 0.68), (x + r * 0.48, cy + r * 0.2, r * 0.68),
             (x, cy - r * 0.28, r * 0.8))
    if outline:
        for bx, by, br in blobs:
            p.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                     % (f(bx), f(by), f(br), th["crown"], outline, f(max(1.5, r * 0.07) * 2)))
    for bx, by, br in blobs:
        p.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(bx), f(by), f(br), th["crown"]))
    p.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
             % (f(x - r * 0.22), f(cy - r * 0.42), f(r * 0.42), th["crown_hi"]))
    p.append('<path d="M%s,%s A%s,%s 0 0 0 %s,%s Z" fill="%s" opacity="0.5"/>' % (
        f(x - r * 1.1), f(cy + r * 0.35), f(r * 1.1), f(r * 0.55), f(x + r * 1.1), f(cy + r * 0.35),
        th["crown_lo"]))
    if fruit:
        fr = fruit_r if fruit_r else r * 0.12
        spots = ((-0.55, 0.1), (0.1, -0.45), (0.6, 0.25), (-0.15, 0.35), (0.45, -0.25), (-0.5, -0.35))
        n = 4 + (seed % 3)
        for i in range(n):
            sx, sy = spots[(i + seed) % len(spots)]
            fx, fy = x + sx * r, cy + sy * r
            p.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(fx), f(fy), f(fr), fruit))
            if fruit_r and fruit_r >= 4:
                p.append('<circle cx="%s" cy="%s" r="%s" fill="#fff" opacity="0.7"/>'
                         % (f(fx - fr * 0.35), f(fy - fr * 0.35), f(fr * 0.3)))
    return "\n".join(p)


def cloud(x, y, s, fill, shade):
    p = ['<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(x), f(y + 2 * s), f(42 * s), f(12 * s), shade)]
    for cx, cy, r in ((-20, -2, 14), (-2, -10, 19), (19, -4, 13), (32, 3, 9), (-33, 4, 9)):
        p.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x + cx * s), f(y + cy * s), f(r * s), fill))
    p.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(x), f(y + 2 * s), f(40 * s), f(10 * s), fill))
    return "\n".join(p)


def bush(x, y, s, fill, hi):
    p = []
    for cx, cy, r in ((-14, -4, 10), (0, -10, 13), (14, -4, 10)):
        p.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x + cx * s), f(y + cy * s), f(r * s), fill))
    p.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(x - 24 * s), f(y - 4 * s), f(48 * s), f(6 * s), fill))
    return "\n".join(p)


def fence():
    """A wooden fence along the near hill (menu background only); tiles every 800 px."""
    wood, dark = "#d9a066", "#a8733f"
    p = []
    for rail in (12, 24):
        pts = " L".join("%d,%s" % (x, f(NEAR(x) + rail)) for x in range(0, W + 1, 10))
        p.append('<path d="M%s" fill="none" stroke="%s" stroke-width="7"/>' % (pts, dark))
        p.append('<path d="M%s" fill="none" stroke="%s" stroke-width="4"/>' % (pts, wood))
    for x in range(20, W, 40):
        y = NEAR(x)
        p.append(wrapped(x, 6, lambda X, y=y: '<path d="M%s,%s V%s L%s,%s L%s,%s V%s Z" fill="%s" stroke="%s" stroke-width="1.5"/>'
                         % (f(X - 4), f(y + 36), f(y + 2), f(X), f(y - 3), f(X + 4), f(y + 2), f(y + 36), wood, dark)))
    return "\n".join(p)


THEMES = {
    "day": dict(
        sky=(("0", "#5fbff2"), ("0.6", "#a9e0fa"), ("1", "#dff5ff")),
        sun=("#fff3a6", 660, 150, 34), clouds=("#ffffff", "#e3f3fc"),
        far="#b5e2b0", mid="#93d189", near="#78c26c", ground="#6ab65f",
        tree_far=dict(trunk="#a98565", crown="#9fd696", crown_hi="#b6e2ad", crown_lo="#86c47e"),
        tree=dict(trunk="#9a6b4a", crown="#6fbd62", crown_hi="#8ad07b", crown_lo="#5aa651"),
        fruit="#f4b2a6", bush="#63b257", stars=0),
    "dusk": dict(
        sky=(("0", "#5a4e96"), ("0.45", "#c96f8a"), ("0.75", "#f59a6c"), ("1", "#ffd08a")),
        sun=("#ffe39a", 520, 300, 56), clouds=("#f8b3a1", "#e69190"),
        far="#b77d96", mid="#95638a", near="#74517e", ground="#664874",
        tree_far=dict(trunk="#8d6283", crown="#a9708f", crown_hi="#b98198", crown_lo="#9a6786"),
        tree=dict(trunk="#553a5e", crown="#6a4d79", crown_hi="#7b5b88", crown_lo="#5a406a"),
        fruit="#b7708a", bush="#5e446f", stars=0),
    "night": dict(
        sky=(("0", "#0e1738"), ("0.6", "#1d2a5c"), ("1", "#32427a")),
        sun=None, clouds=None,
        far="#2a3c6a", mid="#22325b", near="#1b2849", ground="#17223f",
        tree_far=dict(trunk="#26365f", crown="#2d4370", crown_hi="#344b79", crown_lo="#283c66"),
        tree=dict(trunk="#1a2442", crown="#21355a", crown_hi="#283e64", crown_lo="#1b2d4e"),
        fruit="#3b4f80", bush="#16213c", stars=90),
}

# hill shapes shared by every scene (integer k: periodic over 800 px)
FAR = hill_fn(318, ((14, 2, 0.4), (9, 3, 2.1), (5, 5, 4.0)))
MID = hill_fn(372, ((12, 1, 1.3), (8, 3, 5.2), (4, 4, 0.7)))
NEAR = hill_fn(428, ((10, 2, 3.3), (6, 3, 0.9)))


def sky_defs(th, uid):
    stops = "".join('<stop offset="%s" stop-color="%s"/>' % s for s in th["sky"])
    return '<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">%s</linearGradient>' % (uid, stops)


def starfield(n, seed, top=0, bottom=320):
    rnd = LCG(seed)
    p = []
    for i in range(n):
        x = rnd.uni(0, W)
        y = rnd.uni(top, bottom)
        big = rnd.next()
        if big > 0.92:
            r = rnd.uni(3.5, 5.5)
            p.append(wrapped(x, r, lambda xx, y=y, r=r: sparkle(xx, y, r, "#fff8d6")))
        else:
            r = 0.7 + 1.2 * big
            op = 0.5 + 0.5 * rnd.next()
            p.append(wrapped(x, r, lambda xx, y=y, r=r, op=op:
                             '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>'
                             % (f(xx), f(y), f(r), f(op))))
    return "\n".join(p)


def scene(theme, uid, variant="game", sun=True):
    """A full 800 x 480 orchard landscape that tiles with itself horizontally."""
    th = THEMES[theme]
    defs = sky_defs(th, uid + "_sky")
    p = ['<rect width="%d" height="%d" fill="url(#%s_sky)"/>' % (W, H, uid)]
    if th["stars"]:
        p.append(starfield(th["stars"], 7))
    if th["sun"] and sun:
        col, sx, sy, sr = th["sun"]
        p.append('<circle cx="%d" cy="%d" r="%s" fill="%s" opacity="0.35"/>' % (sx, sy, f(sr * 1.5), col))
        p.append('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (sx, sy, sr, col))
    if th["clouds"]:
        cf, cs = th["clouds"]
        for x, y, s in ((90, 92, 1.0), (330, 58, 0.8), (520, 150, 0.7), (760, 110, 1.1)):
            p.append(wrapped(x, 50 * s, lambda xx, y=y, s=s: cloud(xx, y, s, cf, cs)))
    # far hills with small trees
    p.append(hill_path(FAR, th["far"]))
    for i, x in enumerate(range(20, 800, 46)):
        xx = x + (i * 17) % 13
        p.append(wrapped(xx, 14, lambda X: tree(X, FAR(X) + 6, 9, th["tree_far"])))
    p.append(hill_path(MID, th["mid"]))
    tx = (40, 150, 255, 372, 468, 590, 700)
    if variant == "menu":
        fruit, fr = C["red"], 5.5
        for i, x in enumerate(tx):
            p.append(wrapped(x, 40, lambda X, i=i: tree(X, MID(X) + 10, 25, th["tree"], fruit=fruit,
                                                       fruit_r=fr, seed=i)))
    else:
        for i, x in enumerate(tx):
            p.append(wrapped(x, 34, lambda X, i=i: tree(X, MID(X) + 10, 21, th["tree"], fruit=th["fruit"],
                                                       fruit_r=2.6, seed=i)))
    p.append(hill_path(NEAR, th["near"]))
    # bushes sitting on the near hill
    for i, x in enumerate((70, 235, 410, 560, 735)):
        s = (1.0, 0.8, 1.15, 0.9, 0.75)[i]
        p.append(wrapped(x, 30 * s, lambda X, s=s: bush(X, NEAR(X) + 6, s, th["bush"], th["near"])))
    if variant == "menu":
        p.append(fence())
    # grass tufts / flowers along the near hill
    for i, x in enumerate(range(30, 800, 70)):
        y = NEAR(x) + 18 + (i % 3) * 9
        col = th["ground"]
        p.append(wrapped(x, 10, lambda X, y=y, col=col:
                         '<path d="M%s,%s q3,-9 5,0 q3,-11 5,0 q3,-8 5,0 Z" fill="%s"/>'
                         % (f(X - 7), f(y), col)))
    if variant == "menu":
        for i, x in enumerate(range(55, 800, 100)):
            y = NEAR(x) + 30 + (i % 2) * 12
            col = ("#ffffff", "#ffe066", "#ff9fb4")[i % 3]
            p.append(wrapped(x, 6, lambda X, y=y, col=col:
                             '<circle cx="%s" cy="%s" r="3.2" fill="%s"/><circle cx="%s" cy="%s" r="1.3" fill="#f4a82a"/>'
                             % (f(X), f(y), col, f(X), f(y))))
    return "\n".join(p), defs


# ---------------------------------------------------------------------------
# Buttons and cards
# ---------------------------------------------------------------------------
def pill(w, h, fill, dark, r=None, inset=2, shadow=3):
    """A rounded button face filling a w x h box (transparent corners)."""
    if r is None:
        r = (h - 2 * inset - shadow) / 2
    bw, bh = w - 2 * inset, h - 2 * inset - shadow
    p = ['<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="2"/>'
         % (f(inset), f(inset + shadow), f(bw), f(bh), f(r), dark, INK),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="2"/>'
         % (f(inset), f(inset), f(bw), f(bh), f(r), fill, INK),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#fff" opacity="0.28"/>'
         % (f(inset + r * 0.5), f(inset + 3), f(bw - r), f(bh * 0.3), f(bh * 0.15))]
    return "\n".join(p)


def circle_button(size, fill, dark):
    c = size / 2
    r = c - 2.5
    return "\n".join([
        '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (f(c), f(c + 1.5), f(r), dark, INK),
        '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (f(c), f(c - 0.5), f(r), fill, INK),
        '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#fff" opacity="0.3"/>' % (f(c), f(c - r * 0.55), f(r * 0.6), f(r * 0.25)),
    ])


def trophy(cx, cy, s):
    body = [
        '<path d="M-7,-9 H7 V-3 A7,7 0 0 1 -7,-3 Z" fill="%s" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>'
        % (C["gold"], INK),
        '<path d="M-7,-7 H-10 A3.5,3.5 0 0 0 -6,-1 M7,-7 H10 A3.5,3.5 0 0 1 6,-1" fill="none" stroke="%s" stroke-width="1.6"/>' % INK,
        '<rect x="-2" y="3.5" width="4" height="3.5" fill="%s" stroke="%s" stroke-width="1.4"/>' % (C["gold_dark"], INK),
        '<rect x="-6" y="7" width="12" height="3" rx="1" fill="%s" stroke="%s" stroke-width="1.4"/>' % (C["gold_dark"], INK),
        '<path d="M-4,-7 V-3" stroke="#fff" stroke-width="1.6" stroke-linecap="round" opacity="0.8"/>',
    ]
    return g("\n".join(body), cx, cy, s)


def card(w, h, fill, band=None, band_h=0, r=24, uid="c"):
    """Rounded panel with a shadow and an optional coloured top band."""
    m = 4
    p = ['<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s" opacity="0.35"/>'
         % (m, m + 5, w - 2 * m, h - 2 * m - 5, r, INK)]
    defs = '<clipPath id="%s_clip"><rect x="%d" y="%d" width="%d" height="%d" rx="%d"/></clipPath>' % (
        uid, m, m, w - 2 * m, h - 2 * m - 5, r)
    p.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>' % (m, m, w - 2 * m, h - 2 * m - 5, r, fill))
    if band:
        p.append('<g clip-path="url(#%s_clip)"><rect x="0" y="0" width="%d" height="%d" fill="%s"/>'
                 '<rect x="0" y="%d" width="%d" height="4" fill="%s" opacity="0.25"/></g>'
                 % (uid, w, band_h, band, band_h, w, INK))
    p.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="none" stroke="%s" stroke-width="4"/>'
             % (m, m, w - 2 * m, h - 2 * m - 5, r, INK))
    return "\n".join(p), defs


# ---------------------------------------------------------------------------
# The images
# ---------------------------------------------------------------------------
def make_backgrounds():
    for theme, rel in (("day", "image/bg/bg"), ("dusk", "image/bg/bg2"), ("night", "image/bg/bg3")):
        body, defs = scene(theme, theme)
        write(rel, W, H, body, defs)
    body, defs = scene("day", "menu", variant="menu", sun=False)
    write("menu/bg2", W, H, body, defs)

    # the moon: drawn at 30 % opacity over the night sky
    m = ['<circle cx="40" cy="40" r="39" fill="#fffbe6" opacity="0.3"/>',
         '<circle cx="40" cy="40" r="34" fill="#fffbe6" opacity="0.45"/>',
         '<circle cx="40" cy="40" r="29" fill="#fffdf2"/>',
         '<circle cx="31" cy="33" r="5.5" fill="#f1e9c6"/>',
         '<circle cx="49" cy="47" r="7" fill="#f1e9c6"/>',
         '<circle cx="47" cy="28" r="3" fill="#f1e9c6"/>',
         '<circle cx="32" cy="51" r="2.6" fill="#f1e9c6"/>']
    write("image/bg/moon", 80, 80, "\n".join(m))


def make_loading():
    dots_x = 452
    apples_orbit = []
    for frame in range(4):
        body, defs = scene("day", "ld%d" % frame, sun=False)
        p = [body]
        p.append(title_text(400, 96, 76))
        bob = (0, -9, 0, 9)[frame]
        # shadow on the hill
        p.append('<ellipse cx="400" cy="402" rx="%s" ry="9" fill="%s" opacity="0.25"/>'
                 % (f(52 - bob * 1.2), INK))
        # three apples circling the robot
        for i in range(3):
            a = math.radians(frame * 30 + i * 120)
            ax, ay = 400 + 128 * math.cos(a), 262 + 46 * math.sin(a)
            ab, ad = apple("gold" if i == 0 else "red", uid="la%d%d" % (frame, i))
            defs += ad
            p.append(g(ab, ax - 20, ay - 21, 2.0))
        p.append(g(robot("happy", flame=frame % 2, blink=(frame == 2), light=(frame % 2 == 0)),
                   400 - 72, 262 - 84 + bob, 3.0))
        p.append(text(440, 452, "LOADING", 34, sw=6, anchor="end"))
        for d in range(frame + 1):
            p.append('<circle cx="%s" cy="442" r="4.6" fill="#fff" stroke="%s" stroke-width="3" paint-order="stroke"/>'
                     % (f(dots_x + d * 16), INK))
        write("loading/a_%d" % frame, W, H, "\n".join(p), defs)


def make_menu():
    # tutorial overlay: title at the top, small "how to play" card in the middle.
    p = [title_text(400, 100, 78)]
    cx, top, cw, ch = 400, 130, 380, 200
    p.append('<rect x="%d" y="%d" width="%d" height="%d" rx="22" fill="%s" opacity="0.35"/>'
             % (cx - cw // 2, top + 5, cw, ch, INK))
    p.append('<rect x="%d" y="%d" width="%d" height="%d" rx="22" fill="%s" fill-opacity="0.92" stroke="%s" stroke-width="3"/>'
             % (cx - cw // 2, top, cw, ch, C["cream"], INK))
    p.append(text(cx, top + 30, "HOW TO PLAY", 22, fill=C["orange"], sw=4))
    rows = [
        ("hold", "HOLD", " to rise"),
        ("tap", "TAP", " to shoot apples"),
        ("pipe", "never", " shoot a pipe"),
        ("gold", "gold apple", " = clear"),
    ]
    ix = cx - cw // 2 + 44
    tx = ix + 30
    defs = ""
    for i, (icon, strong, rest) in enumerate(rows):
        y = top + 66 + i * 37
        if icon == "hold":
            ic = ('<circle cx="0" cy="0" r="13" fill="%s" stroke="%s" stroke-width="2"/>'
                  '<path d="M0,-8 L6,0 H2.5 V7 H-2.5 V0 H-6 Z" fill="#fff" stroke="%s" stroke-width="1.2" '
                  'stroke-linejoin="round"/>' % (C["blue"], INK, INK))
        elif icon == "tap":
            ab, ad = apple(uid="tut_a")
            defs += ad
            ic = (g(ab, -10, -11, 1.0) +
                  '<circle cx="0" cy="0" r="13" fill="none" stroke="%s" stroke-width="2"/>'
                  '<path d="M0,-16 V-10 M0,10 V16 M-16,0 H-10 M10,0 H16" stroke="%s" stroke-width="2.4" '
                  'stroke-linecap="round"/>' % (INK, INK))
        elif icon == "pipe":
            ic = ('<rect x="-6" y="-6" width="12" height="20" fill="%s" stroke="%s" stroke-width="1.8"/>'
                  '<rect x="-9" y="-13" width="18" height="8" rx="2" fill="%s" stroke="%s" stroke-width="1.8"/>'
                  '<path d="M-11,-11 L11,11 M11,-11 L-11,11" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                  '<path d="M-11,-11 L11,11 M11,-11 L-11,11" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                  % (C["green"], INK, C["green"], INK, INK, C["red"]))
        else:
            ab, ad = apple("gold", uid="tut_g")
            defs += ad
            ic = g(ab, -13, -14, 1.3)
        p.append(g(ic, ix, y - 7))
        p.append('<text x="%d" y="%d" font-family="%s" font-weight="800" font-size="23" fill="%s">'
                 '<tspan fill="%s">%s</tspan>%s</text>'
                 % (tx, y, FONT, INK, C["red"] if icon in ("pipe",) else C["blue_dark"], strong, rest))
    write("menu/tutor", W, H, "\n".join(p), defs)

    # rank: trophy + RANK
    b = [pill(96, 48, C["gold"], C["gold_dark"]), trophy(21, 21.5, 1.15),
         text(63, 29.5, "RANK", 20, sw=4)]
    write("menu/rank", 96, 48, "\n".join(b))
    # start: play triangle + PLAY
    b = [pill(96, 48, C["green"], C["green_dark"]),
         '<path d="M15,11.5 L31,21.5 L15,31.5 Z" fill="#fff" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % INK,
         text(61, 29.5, "PLAY", 20, sw=4)]
    write("menu/start", 96, 48, "\n".join(b))
    # sound: speaker with waves
    b = [circle_button(40, C["blue"], C["blue_dark"]),
         '<path d="M10,16 H15 L21,10.5 V28.5 L15,23 H10 Z" fill="#fff" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>' % INK,
         '<path d="M24.5,15 Q27.5,19.5 24.5,24 M27.5,12 Q32.5,19.5 27.5,27" fill="none" stroke="%s" stroke-width="4.2" stroke-linecap="round"/>' % INK,
         '<path d="M24.5,15 Q27.5,19.5 24.5,24 M27.5,12 Q32.5,19.5 27.5,27" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round"/>']
    write("menu/sound", 40, 40, "\n".join(b))
    # music: a beamed note
    b = [circle_button(40, C["purple"], C["purple_dark"]),
         '<path d="M16,27 V12 L28,9 V24" fill="none" stroke="%s" stroke-width="4.4" stroke-linejoin="round"/>' % INK,
         '<path d="M16,27 V12 L28,9 V24" fill="none" stroke="#fff" stroke-width="2.2" stroke-linejoin="round"/>',
         '<ellipse cx="13" cy="27.5" rx="4.2" ry="3.3" fill="#fff" stroke="%s" stroke-width="1.6"/>' % INK,
         '<ellipse cx="25" cy="24.5" rx="4.2" ry="3.3" fill="#fff" stroke="%s" stroke-width="1.6"/>' % INK]
    write("menu/music", 40, 40, "\n".join(b))


def apple_badge(cx, cy, r, kind, uid):
    """A big apple-shaped badge for a level number, centred on (cx, cy)."""
    s = r / 9.6
    ab, ad = apple(kind, sw=0.7, uid=uid)
    shadow = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.18"/>' % (
        f(cx), f(cy + r * 1.02), f(r * 0.8), f(r * 0.16), INK)
    # apple body centre is (10, 12.8) in apple coordinates
    body = g(ab, cx - 10 * s, cy - 12.8 * s, s)
    ring = '<circle cx="%s" cy="%s" r="%s" fill="#fff" opacity="0.16"/>' % (f(cx), f(cy + 1), f(r * 0.62))
    return shadow + "\n" + body + "\n" + ring, ad


def make_level_select():
    body, defs = scene("day", "lv", sun=False)
    p = [body]
    # soft panel behind the badges
    p.append('<rect x="52" y="128" width="696" height="282" rx="30" fill="%s" opacity="0.3"/>' % INK)
    p.append('<rect x="52" y="122" width="696" height="282" rx="30" fill="%s" fill-opacity="0.85" '
             'stroke="%s" stroke-width="3"/>' % (C["cream"], INK))
    # ribbon banner for "TOTAL LEVEL SCORE" (y = 420 -> row 60) and the total (y = 384 -> row 96)
    rb = C["orange"]
    for side in (-1, 1):
        x0 = 400 + side * 175
        p.append('<path d="M%s,44 L%s,44 L%s,64 L%s,84 L%s,84 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                 % (f(x0), f(x0 + side * 52), f(x0 + side * 38), f(x0 + side * 52), f(x0), C["orange_dark"], INK))
    p.append('<rect x="222" y="34" width="356" height="46" rx="10" fill="%s" stroke="%s" stroke-width="3"/>' % (rb, INK))
    p.append('<rect x="232" y="39" width="336" height="8" rx="4" fill="#fff" opacity="0.3"/>')
    p.append('<rect x="318" y="78" width="164" height="36" rx="14" fill="%s" stroke="%s" stroke-width="3"/>'
             % (C["gold_light"], INK))
    # ten badges: x = 140 + 135 i; rows 201 (levels 1-5) and 337 (levels 6-10)
    for n in range(10):
        x = 140 + 135 * (n % 5)
        y = 480 - (279 if n < 5 else 143)
        b, d = apple_badge(x, y, 46, "gold" if n == 9 else "red", "lv%d" % n)
        defs += "\n" + d if d else ""
        p.append(b)
    # (750, 52) -> row 428 stays free for the extra button
    write("lv/1/bg", W, H, "\n".join(p), defs)

    # reward/button2: a gift box
    b = [pill(48, 36, C["pink"], C["pink_dark"], r=9),
         '<rect x="14" y="13" width="20" height="13" rx="1.5" fill="%s" stroke="%s" stroke-width="1.5"/>' % (C["gold"], INK),
         '<rect x="12" y="9" width="24" height="6" rx="1.5" fill="%s" stroke="%s" stroke-width="1.5"/>' % (C["gold_light"], INK),
         '<rect x="22" y="9" width="4" height="17" fill="%s" stroke="%s" stroke-width="1.2"/>' % (C["red"], INK),
         '<path d="M24,9 C20,3 15,5 18,9 M24,9 C28,3 33,5 30,9" fill="none" stroke="%s" stroke-width="1.6"/>' % INK,
         sparkle(40, 8, 4, "#fff")]
    write("reward/button2", 48, 36, "\n".join(b))

    # coming soon card
    cb, cd = card(300, 120, C["purple"], uid="cs", r=22)
    b = [cb, sparkle(34, 36, 9, C["gold_light"]), sparkle(268, 84, 8, C["gold_light"]),
         sparkle(258, 30, 5, "#fff"), sparkle(46, 86, 5, "#fff"),
         text(150, 72, "COMING SOON", 38, fill=C["gold_light"], sw=6)]
    write("coming", 300, 120, "\n".join(b), cd)


def make_game_sprites():
    for i in range(2):
        write("image/target/robot/a_%d" % i, 48, 48, robot("happy", flame=i, light=(i == 0)))
    write("pixel", 1, 1, '<rect width="1" height="1" fill="#ffffff"/>')
    write("ball3", 7, 7, '<circle cx="3.5" cy="3.5" r="3.3" fill="#ffffff"/>')
    write("ball2", 7, 7, '<circle cx="3.5" cy="3.5" r="3" fill="#ffffff"/>')
    # hit flash
    b = ['<path d="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
         % (star_path(32, 32, 10, 30, 15), C["gold"], C["orange_dark"]),
         '<path d="%s" fill="%s"/>' % (star_path(32, 32, 10, 20, 11, rot=-72), C["gold_light"]),
         '<circle cx="32" cy="32" r="8" fill="#fff"/>']
    write("hit", 64, 64, "\n".join(b))
    # loss marker: the robot broken (covers the robot), with smoke instead of the flame
    smoke = "\n".join('<circle cx="%s" cy="%s" r="%s" fill="#d5d9e2" stroke="%s" stroke-width="1"/>'
                      % (f(x), f(y), f(r), INK) for x, y, r in ((20, 42, 4.6), (28, 42.5, 4.4), (24, 44, 3.6)))
    b = [robot("sad", flame=None, light=False), smoke,
         '<path d="M40,6 Q43,10 40,12.5 Q37,10 40,6 Z" fill="%s" stroke="%s" stroke-width="0.9"/>' % (C["cyan"], INK)]
    write("ong", 48, 48, "\n".join(b))
    b = [robot("joy", flame=0, light=True), sparkle(5, 7, 4.2, C["gold"], INK, 0.8), sparkle(43, 40, 3.6, C["gold"], INK, 0.8)]
    write("smile", 48, 48, "\n".join(b))
    write("image/check", 20, 480, '<rect width="20" height="480" fill="#ff00ff" fill-opacity="0.4"/>')
    # tap-anywhere prompt
    b = ['<rect x="222" y="206" width="356" height="68" rx="34" fill="%s" fill-opacity="0.45"/>' % INK,
         text(400, 256, "TAP TO START", 44, fill="#fff", sw=7)]
    for x in (246, 554):
        b.append(sparkle(x, 240, 10, C["gold_light"]))
    write("image/anywhere", W, H, "\n".join(b))
    # pipes
    for name, col in (("default", ("#3e9c35", "#5cc04a", "#9fe27f", "#2f7d28")),
                      ("purple", ("#6a3bb0", "#9460dd", "#c9a4f5", "#52298f"))):
        dark, mid, light, deep = col
        gid = "pg_" + name
        defs = ('<linearGradient id="%s" x1="0" y1="0" x2="1" y2="0">'
                '<stop offset="0" stop-color="%s"/><stop offset="0.18" stop-color="%s"/>'
                '<stop offset="0.32" stop-color="%s"/><stop offset="0.48" stop-color="%s"/>'
                '<stop offset="0.85" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
                % (gid, dark, mid, light, mid, dark, deep))
        body = ['<rect x="0" y="0" width="52" height="400" fill="url(#%s)"/>' % gid,
                '<rect x="0" y="0" width="3" height="400" fill="%s"/>' % INK,
                '<rect x="49" y="0" width="3" height="400" fill="%s"/>' % INK]
        # soft rings every 50 px give the tube some structure when it scrolls
        for y in range(25, 400, 50):
            body.append('<rect x="3" y="%d" width="46" height="3" fill="%s" opacity="0.35"/>' % (y, deep))
        write("image/pipe/%s/body" % name, 52, 400, "\n".join(body), defs)
        head = ['<rect x="1.5" y="1.5" width="57" height="33" rx="6" fill="url(#%s)" stroke="%s" stroke-width="3"/>' % (gid, INK),
                '<rect x="3" y="25" width="54" height="8" rx="3" fill="%s" opacity="0.55"/>' % deep,
                '<rect x="8" y="5" width="40" height="3.5" rx="1.75" fill="#fff" opacity="0.5"/>',
                '<rect x="1.5" y="1.5" width="57" height="33" rx="6" fill="none" stroke="%s" stroke-width="3"/>' % INK]
        write("image/pipe/%s/head" % name, 60, 36, "\n".join(head), defs)
    # apples
    ab, ad = apple("red", uid="ap")
    write("image/apple", 20, 21, ab, ad)
    ab, ad = apple("gold", uid="gp")
    write("image/goldApple", 20, 21, ab, ad)
    # red apple burst: the apple splits, chunks fly out, drops fade
    flesh = "#fff1cf"
    for fr in range(3):
        p = []
        defs = ""
        if fr == 0:
            p.append('<path d="%s" fill="#fff6c9" opacity="0.9"/>' % star_path(16, 16, 8, 15.5, 8))
            defs = ('<clipPath id="bl"><rect x="0" y="0" width="10" height="21"/></clipPath>'
                    '<clipPath id="br"><rect x="10" y="0" width="10" height="21"/></clipPath>')
            ab, _ = apple("red", uid="burst")
            for cid, dx, rot in (("bl", -2.2, -12), ("br", 2.2, 12)):
                half = '<g clip-path="url(#%s)">%s</g>' % (cid, ab)
                p.append(g(g(half, -10, -12), 16 + dx, 17, 1.1, rot=rot))
            p.append('<path d="M16,7 L16,27" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % flesh)
            for a in range(0, 360, 60):
                x, y = 16 + 14 * math.cos(math.radians(a + 30)), 16 + 14 * math.sin(math.radians(a + 30))
                p.append('<circle cx="%s" cy="%s" r="1.5" fill="%s"/>' % (f(x), f(y), C["red_light"]))
        elif fr == 1:
            p.append('<circle cx="16" cy="16" r="12.5" fill="none" stroke="#fff" stroke-width="2" opacity="0.85"/>')
            for k, a in enumerate(range(-90, 270, 72)):
                x, y = 16 + 9 * math.cos(math.radians(a)), 16 + 9 * math.sin(math.radians(a))
                p.append(g('<path d="M-4.5,-2 A5,5 0 0 1 4.5,-2 L0,4.5 Z" fill="%s" stroke="%s" stroke-width="0.9" '
                           'stroke-linejoin="round"/><path d="M-4.2,-2.6 A5,5 0 0 1 4.2,-2.6" fill="none" '
                           'stroke="%s" stroke-width="2"/>' % (flesh, INK, C["red"]), x, y, 1.0, rot=a + 90))
            for a in range(0, 360, 72):
                x, y = 16 + 14 * math.cos(math.radians(a)), 16 + 14 * math.sin(math.radians(a))
                p.append('<circle cx="%s" cy="%s" r="1.3" fill="%s"/>' % (f(x), f(y), C["red_light"]))
            p.append('<path d="M15,13 C16,10.5 19.5,10 21.5,11 C20.5,13.5 17.5,14.2 15,13 Z" fill="%s" '
                     'stroke="%s" stroke-width="0.8"/>' % (C["leaf"], INK))
        else:
            for k, a in enumerate(range(0, 360, 45)):
                x, y = 16 + 13 * math.cos(math.radians(a + 20)), 16 + 13 * math.sin(math.radians(a + 20))
                p.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.7"/>'
                         % (f(x), f(y), f(1.8 if k % 2 else 1.2), C["red_light"] if k % 2 else flesh))
            for x, y in ((13, 15), (19, 17)):
                p.append('<ellipse cx="%s" cy="%s" rx="1" ry="1.6" fill="%s" opacity="0.7"/>' % (f(x), f(y), C["stem"]))
            p.append('<circle cx="16" cy="16" r="14.5" fill="none" stroke="#fff" stroke-width="1" opacity="0.5"/>')
        write("image/appleAni/a_%d" % fr, 32, 32, "\n".join(p), defs)
    # gold burst: sparkles
    for fr in range(3):
        p = []
        if fr == 0:
            p.append('<circle cx="16" cy="16" r="12" fill="#fff6c9" opacity="0.75"/>')
            p.append(sparkle(16, 16, 13, C["gold"], INK, 1.0))
            p.append(sparkle(16, 16, 6, "#fff"))
        elif fr == 1:
            p.append('<circle cx="16" cy="16" r="11" fill="none" stroke="%s" stroke-width="2.2" opacity="0.9"/>' % C["gold"])
            for a in range(0, 360, 60):
                x, y = 16 + 10 * math.cos(math.radians(a)), 16 + 10 * math.sin(math.radians(a))
                p.append(sparkle(x, y, 4.4, C["gold_light"], C["gold_dark"], 0.8))
            p.append(sparkle(16, 16, 4, "#fff"))
        else:
            for k, a in enumerate(range(30, 390, 60)):
                x, y = 16 + 13 * math.cos(math.radians(a)), 16 + 13 * math.sin(math.radians(a))
                p.append(sparkle(x, y, 2.8 if k % 2 else 2.0, "#fff" if k % 2 else C["gold_light"]))
            p.append('<circle cx="16" cy="16" r="14.5" fill="none" stroke="%s" stroke-width="1" opacity="0.6"/>' % C["gold_light"])
        write("image/goldAni/a_%d" % fr, 32, 32, "\n".join(p))
    # flying +1
    write("image/score", 24, 16, text(12, 14, "+1", 17, fill=C["gold_light"], sw=3.4))
    # full-screen flashes
    write("image/red", W, H, '<rect width="800" height="480" fill="#ff2a2a" fill-opacity="0.4"/>')
    write("image/white", W, H, '<rect width="800" height="480" fill="#ffffff" fill-opacity="0.5"/>')
    # the clear ball (never shown)
    write("image/pok", 16, 16, '<circle cx="8" cy="8" r="6.8" fill="%s" stroke="%s" stroke-width="1.4"/>'
          '<circle cx="6" cy="6" r="2" fill="#fff" opacity="0.8"/>' % (C["cyan"], INK))


def score_boxes(p, fill):
    # SCORE box centred at (192, 159), BEST box at (192, 230)
    for label, cy in (("SCORE", 159), ("BEST", 230)):
        p.append(text(192, cy - 23, label, 18, fill=INK, stroke=None))
        p.append('<rect x="127" y="%d" width="130" height="30" rx="12" fill="%s" stroke="%s" stroke-width="2.5"/>'
                 % (cy - 15, fill, INK))
        p.append('<rect x="133" y="%d" width="118" height="5" rx="2.5" fill="#fff" opacity="0.45"/>' % (cy - 12))


def make_panels():
    # game over
    cb, cd = card(420, 300, C["cream"], band=C["red_light"], band_h=74, uid="go")
    p = [cb, text(210, 56, "GAME OVER", 46, fill="#fff", sw=7)]
    score_boxes(p, "#bcd3ea")
    p.append('<ellipse cx="334" cy="236" rx="40" ry="7" fill="%s" opacity="0.18"/>' % INK)
    p.append(g(robot("sad", flame=None, light=False), 334 - 45, 136, 1.9))
    ab, ad = apple("red", uid="go_a")
    p.append(g(ab, 372, 218, 1.0, rot=70))
    write("menu/gameover", 420, 300, "\n".join(p), cd + ad)

    # clear: same card, cheerful colours, no title (levelcomplete.png blinks over the band)
    cb, cd = card(420, 300, C["cream"], band=C["green"], band_h=74, uid="gc")
    p = [cb]
    for x, y, r in ((24, 20, 7), (396, 22, 8), (28, 58, 4), (392, 60, 5)):
        p.append(sparkle(x, y, r, C["gold_light"]))
    score_boxes(p, "#ffe39a")
    p.append('<ellipse cx="334" cy="236" rx="40" ry="7" fill="%s" opacity="0.18"/>' % INK)
    p.append(g(robot("joy", flame=None, light=True), 334 - 45, 134, 1.9))
    ab, ad = apple("gold", uid="gc_a")
    p.append(g(ab, 360, 104, 1.5))
    for x, y, r in ((294, 112, 6), (386, 150, 5), (300, 190, 4)):
        p.append(sparkle(x, y, r, C["gold"], INK, 0.8))
    write("menu/gameclear", 420, 300, "\n".join(p), cd + ad)

    # blinking title over the clear card
    write("menu/levelcomplete", 420, 300, text(210, 55, "LEVEL COMPLETE", 42, fill=C["gold_light"], sw=7))

    # panel buttons
    icon = []
    for ix, iy in ((13, 13), (23, 13), (13, 23), (23, 23)):
        icon.append('<rect x="%d" y="%d" width="8" height="8" rx="2" fill="#fff" stroke="%s" stroke-width="1.5"/>' % (ix, iy - 2, INK))
    b = [pill(120, 48, C["blue"], C["blue_dark"])] + icon + [text(74, 30, "MENU", 22, sw=4.4)]
    write("menu/menu2", 120, 48, "\n".join(b))
    b = [pill(120, 48, C["green"], C["green_dark"]),
         '<path d="M33.5,21 A11,11 0 1 1 30.3,13.2" fill="none" stroke="%s" stroke-width="5.6" stroke-linecap="round"/>' % INK,
         '<path d="M33.5,21 A11,11 0 1 1 30.3,13.2" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>',
         '<path d="M27.5,8.5 L34.5,11.5 L29.5,17 Z" fill="#fff" stroke="%s" stroke-width="1.4" stroke-linejoin="round"/>' % INK,
         '<path d="M19.5,16 L28,21 L19.5,26 Z" fill="#fff" stroke="%s" stroke-width="1.4" stroke-linejoin="round"/>' % INK,
         text(78, 30, "GO", 24, sw=4.6)]
    write("menu/start2", 120, 48, "\n".join(b))

    # shine flakes (two twinkle frames)
    write("menu/clear/shine/1/a_0", 32, 32, "\n".join([
        '<circle cx="16" cy="16" r="9" fill="%s" opacity="0.4"/>' % C["gold_light"],
        sparkle(16, 16, 15, C["gold"], INK, 1.2), sparkle(16, 16, 6, "#fff")]))
    write("menu/clear/shine/1/a_1", 32, 32, "\n".join([
        '<path d="%s" fill="%s" stroke="%s" stroke-width="1.2" stroke-linejoin="round"/>'
        % (star_path(16, 16, 5, 12, 5.5, rot=-54), C["pink"], INK),
        '<circle cx="16" cy="16" r="2.6" fill="#fff"/>']))


def make_platform():
    # house banner 320 x 50
    defs = ('<linearGradient id="bn" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6fd07a"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % C["green_dark"])
    p = ['<rect x="1" y="1" width="318" height="48" rx="8" fill="url(#bn)" stroke="%s" stroke-width="2"/>' % INK,
         g(robot("happy", flame=0), 4, 2, 0.95)]
    ab, ad = apple("red", uid="bn_a")
    p.append(g(ab, 286, 13, 1.15))
    ab2, ad2 = apple("gold", uid="bn_g")
    p.append(g(ab2, 302, 9, 0.75))
    p.append(text(52, 22, "ROBO ORCHARD", 19, fill="#fff", sw=3.6, anchor="start"))
    p.append(text(52, 41, "collect all ten orchards!", 15, fill=C["gold_light"], sw=3, anchor="start"))
    write("platform/banner", 320, 50, "\n".join(p), defs + ad + ad2)
    # window icon: robot head on a rounded sky tile
    defs = ('<linearGradient id="ic" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5fbff2"/>'
            '<stop offset="1" stop-color="#bfeaff"/></linearGradient>')
    p = ['<rect x="1" y="1" width="62" height="62" rx="14" fill="url(#ic)" stroke="%s" stroke-width="2"/>' % INK,
         '<path d="M2,50 Q20,40 36,48 T62,46 V50 A13,13 0 0 1 49,63 H15 A13,13 0 0 1 2,50 Z" fill="%s"/>' % C["leaf"],
         g(robot("happy", flame=None), -4.5, 1, 1.52)]
    ab, ad = apple("red", uid="ic_a")
    p.append(g(ab, 44, 40, 0.85))
    write("platform/icon", 64, 64, "\n".join(p), defs + ad)


def main():
    make_backgrounds()
    make_loading()
    make_menu()
    make_level_select()
    make_game_sprites()
    make_panels()
    make_platform()
    if "--list" in sys.argv:
        for rel, w, h in WRITTEN:
            print("%s %d %d" % (rel, w, h))


if __name__ == "__main__":
    main()
