#!/usr/bin/python3
"""Writes the SVG sources of Number Zoo's pictures into assets/src/art/svg/.

The pictures are drawn by code because the animals' geometry is fixed by the main menu:
each eye must sit exactly at the point of the menu's eye-blink table, in the animal's
own coordinates (origin at the picture's bottom-left, y up). Every animal below is
given its picture size and its two eye points straight from that table; the face is
drawn around the eyes in a frame turned along the eye line, and the matching
eye-blink picture (a closed lid) is made from the same numbers.

Style: flat shapes, thick soft outlines (OL), a sky-and-meadow palette.
Run: /usr/bin/python3 draw_svgs.py   (the regenerate script does it)
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "svg")
OL = "#3d2b2e"        # outline: a soft dark brown, never pure black
SW = 7                # outline width of big shapes
FONT = "Comfortaa"    # fonts-comfortaa, bold; same family as the game's number font


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def save(name, w, h, body):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(svg(w, h, body))


def st(fill, sw=SW, extra=""):
    return f'fill="{fill}" stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round" {extra}'


def circle(cx, cy, r, fill, sw=SW, extra=""):
    return f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" {st(fill, sw, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, sw=SW, extra=""):
    return f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" {st(fill, sw, extra)}/>'


def path(d, fill, sw=SW, extra=""):
    return f'<path d="{d}" {st(fill, sw, extra)}/>'


def line(d, sw=5, colour=OL):
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{sw}" stroke-linecap="round" stroke-linejoin="round"/>'


# ---------------------------------------------------------------------------
# Eyes and lids. Both are drawn centred on the eye point so that the blink sprite
# (centre anchor, placed at the table's point) covers the open eye exactly.

def open_eye(x, y, r, ang):
    """Open eye at SVG point (x, y): white, pupil looking slightly up, highlight."""
    a = -ang
    return (f'<g transform="translate({x:.1f},{y:.1f}) rotate({a:.1f})">'
            f'{ellipse(0, 0, r, r * 1.12, "#ffffff", 4)}'
            f'<circle cx="{r*0.12:.1f}" cy="{-r*0.05:.1f}" r="{r*0.62:.1f}" fill="#2a1d20"/>'
            f'<circle cx="{r*0.35:.1f}" cy="{-r*0.35:.1f}" r="{r*0.22:.1f}" fill="#ffffff"/>'
            '</g>')


def lid_size(r):
    return int(math.ceil(2 * (r * 1.12 + 2 + 3) + 4))


def lid_svg(r, ang, colour):
    """Eye-blink picture: the closed eye. A lid in the animal's colour, a little larger than
    the open eye with its outline, and a curved lash line with three lashes."""
    s = lid_size(r)
    c = s / 2
    rx, ry = r + 2, r * 1.12 + 2
    body = (f'<g transform="translate({c:.1f},{c:.1f}) rotate({-ang:.1f})">'
            f'{ellipse(0, 0, rx, ry, colour, 4)}'
            f'{line(f"M {-r*0.8:.1f} {-r*0.05:.1f} Q 0 {r*0.75:.1f} {r*0.8:.1f} {-r*0.05:.1f}", max(3, r * 0.22))}'
            f'{line(f"M {-r*0.45:.1f} {r*0.32:.1f} L {-r*0.62:.1f} {r*0.62:.1f}", max(2.5, r * 0.16))}'
            f'{line(f"M 0 {r*0.42:.1f} L 0 {r*0.78:.1f}", max(2.5, r * 0.16))}'
            f'{line(f"M {r*0.45:.1f} {r*0.32:.1f} L {r*0.62:.1f} {r*0.62:.1f}", max(2.5, r * 0.16))}'
            '</g>')
    return s, body


class Face:
    """Frame along the eye line. Local coordinates: origin at the eyes' midpoint, x towards
    the second eye, y downwards (SVG), unit = pixels. Converts to SVG picture coords."""

    def __init__(self, w, h, e1, e2):
        self.w, self.h = w, h
        self.e1 = (e1[0], h - e1[1])
        self.e2 = (e2[0], h - e2[1])
        self.mx = (self.e1[0] + self.e2[0]) / 2
        self.my = (self.e1[1] + self.e2[1]) / 2
        dx, dy = e2[0] - e1[0], e2[1] - e1[1]
        self.ang = math.degrees(math.atan2(dy, dx))   # counter-clockwise, y up
        self.half = math.hypot(dx, dy) / 2

    def g(self, inner):
        return f'<g transform="translate({self.mx:.1f},{self.my:.1f}) rotate({-self.ang:.1f})">{inner}</g>'


ANIMALS = []   # (number, name, w, h, svg body, eye radius, eye angle, lid colour, (eye_n1, eye_n2))


def animal(num, blinks, w, h, e1, e2, r, lid, draw):
    f = Face(w, h, e1, e2)
    body = draw(f)
    eyes = open_eye(*f.e1, r, f.ang) + open_eye(*f.e2, r, f.ang)
    ANIMALS.append((num, w, h, body + eyes, r, f.ang, lid, blinks))


# --- 1: monkey (343, 12); eyes (103,169) (136,178) --------------------------------------
def monkey(f):
    B, T = "#a0683f", "#f3cf9c"
    h = f.half
    out = []
    # Tail, body and feet inside the picture's edges: the play-again picture
    # shows the monkey whole.
    tail = "M 170 182 C 214 166 212 98 184 92 C 158 88 162 118 180 118"
    out.append(line(tail, 14, OL))
    out.append(line(tail, 7, B))
    out.append(ellipse(110, 172, 62, 50, B))                     # body
    out.append(ellipse(110, 184, 36, 28, T, 5))                  # belly
    out.append(ellipse(72, 212, 24, 13, B, 6))                   # feet
    out.append(ellipse(148, 212, 24, 13, B, 6))
    face = [circle(-66, 2, 22, B), circle(-66, 2, 11, T, 0),
            circle(70, 2, 22, B), circle(70, 2, 11, T, 0),
            circle(0, 8, 60, B),
            ellipse(-h - 2, 0, 21, 23, T, 0), ellipse(h + 2, 0, 21, 23, T, 0),
            ellipse(0, 36, 36, 24, T, 5),
            ellipse(0, 28, 5, 3.5, OL, 0),
            line("M -14 40 Q 0 52 14 40", 5),
            circle(-38, 30, 7, "#f29aa5", 0), circle(38, 30, 7, "#f29aa5", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(1, (7, 8), 220, 232, (103, 169), (136, 178), 11, "#f3cf9c", monkey)


# --- 2: lion (704, 22); eyes (98,178) (149,160) -----------------------------------------
def lion(f):
    Y, M, L = "#f7c548", "#e07b2e", "#fde9a8"
    out = []
    out.append(line("M 190 205 C 240 190 240 140 228 120", 9, OL))
    out.append(circle(228, 116, 13, M, 5))
    out.append(ellipse(122, 190, 72, 56, Y))                     # body
    out.append(ellipse(122, 200, 40, 32, L, 5))
    out.append(ellipse(80, 240, 26, 14, Y, 6))
    out.append(ellipse(164, 240, 26, 14, Y, 6))
    mane = []
    for i in range(14):
        a = 2 * math.pi * i / 14
        mane.append(circle(80 * math.cos(a), 14 + 76 * math.sin(a), 24, M, 6))
    face = ["".join(mane), circle(0, 14, 78, M, 0),
            circle(-50, -40, 16, Y, 6), circle(50, -40, 16, Y, 6),
            circle(0, 14, 62, Y),
            ellipse(0, 42, 34, 22, L, 5),
            path("M -10 30 L 10 30 L 0 40 Z", "#7a4a2c", 4),
            line("M 0 40 L 0 46 M -12 50 Q -6 56 0 46 Q 6 56 12 50", 4),
            circle(-36, 34, 7, "#f29aa5", 0), circle(36, 34, 7, "#f29aa5", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(2, (3, 4), 250, 262, (98, 178), (149, 160), 13, "#f7c548", lion)


# --- 3: pig (524, 12); eyes (59,129) (123,138) ------------------------------------------
def pig(f):
    P, D = "#f7a8b8", "#e27d94"
    out = []
    H = f.h
    out.append(ellipse(95, H - 40, 76, 38, P))                    # body
    out.append(ellipse(55, H - 12, 20, 12, D, 6))
    out.append(ellipse(135, H - 12, 20, 12, D, 6))
    face = [path("M -60 -30 L -70 -82 L -24 -58 Z", D),
            path("M 60 -30 L 70 -82 L 24 -58 Z", D),
            ellipse(0, 8, 80, 62, P),
            ellipse(0, 30, 27, 19, D, 5),
            ellipse(-9, 30, 4.5, 6.5, OL, 0), ellipse(9, 30, 4.5, 6.5, OL, 0),
            line("M -16 52 Q 0 60 16 52", 4),
            circle(-50, 28, 8, "#ff7f97", 0), circle(50, 28, 8, "#ff7f97", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(3, (5, 6), 190, 226, (59, 129), (123, 138), 13, "#f7a8b8", pig)


# --- 4: frog (127, 31); eyes (72,99) (136,101) ------------------------------------------
def frog(f):
    G, L = "#7ccf5a", "#c9ef9c"
    h = f.half
    out = []
    out.append(ellipse(40, 130, 30, 12, G, 6))
    out.append(ellipse(170, 130, 30, 12, G, 6))
    face = [circle(-h, 0, 26, G), circle(h, 0, 26, G),
            ellipse(0, 44, 96, 50, G),
            circle(-h, 0, 19.5, G, 0), circle(h, 0, 19.5, G, 0),
            ellipse(0, 58, 52, 24, L, 0),
            line("M -46 34 Q 0 62 46 34", 5),
            circle(-62, 32, 8, "#f29aa5", 0), circle(62, 32, 8, "#f29aa5", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(4, (9, 10), 210, 142, (72, 99), (136, 101), 15, "#7ccf5a", frog)


# --- 5: elephant (476, 174); eyes (105,202) (202,203) -----------------------------------
def elephant(f):
    E, D, P = "#a9b8d0", "#8797b3", "#f4b6c2"
    out = []
    # Whole down to its feet: the menu hides it behind the hill, but the
    # play-again picture shows every edge.
    for x in (96, 136, 172, 212):                                # legs, toenails
        out.append(path(f"M {x - 17} 240 L {x - 17} 280 Q {x - 17} 292 {x} 292 "
                        f"Q {x + 17} 292 {x + 17} 280 L {x + 17} 240 Z", D if x in (136, 212) else E, 6))
        out.append(line(f"M {x - 8} 286 L {x - 8} 290 M {x} 287 L {x} 291 M {x + 8} 286 L {x + 8} 290", 3, "#f6f1e7"))
    out.append(ellipse(153, 228, 98, 46, E))                     # body
    face = [ellipse(-98, 20, 50, 72, E), ellipse(-100, 22, 32, 50, P, 0),
            ellipse(98, 20, 50, 72, E), ellipse(100, 22, 32, 50, P, 0),
            ellipse(0, 8, 92, 84, E),
            path("M -22 40 C -26 110 -10 150 30 160 C 48 164 58 150 48 140 "
                 "C 28 138 18 120 22 40 Z", E, 6),
            line("M -12 92 Q 0 96 12 92 M -8 118 Q 4 122 16 116", 3.5, D),
            line("M -40 48 Q -32 58 -24 52 M 40 48 Q 32 58 24 52", 4),
            circle(-62, 34, 9, "#f29aa5", 0), circle(62, 34, 9, "#f29aa5", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(5, (11, 12), 310, 300, (105, 202), (202, 203), 15, "#a9b8d0", elephant)


# --- 6: bear (908, -40); eyes (143,232) (209,219) ---------------------------------------
def bear(f):
    B, L = "#b07a4f", "#eac79b"
    out = []
    out.append(ellipse(170, 250, 118, 80, B))                    # body, bottom off screen
    out.append(ellipse(170, 262, 70, 50, L, 5))
    out.append(ellipse(82, 232, 30, 24, B, 6))
    out.append(ellipse(258, 232, 30, 24, B, 6))
    face = [circle(-62, -44, 26, B), circle(-62, -44, 13, L, 0),
            circle(62, -44, 26, B), circle(62, -44, 13, L, 0),
            circle(0, 12, 82, B),
            ellipse(0, 44, 36, 27, L, 5),
            ellipse(0, 32, 13, 9, "#3d2b2e", 0),
            line("M 0 40 L 0 50 M -13 54 Q -6 62 0 50 Q 6 62 13 54", 4),
            circle(-54, 36, 9, "#f29aa5", 0), circle(54, 36, 9, "#f29aa5", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(6, (1, 2), 340, 300, (143, 232), (209, 219), 15, "#b07a4f", bear)


# --- 7: rabbit (179, 226); eyes (82,235) (131,221) --------------------------------------
def rabbit(f):
    W, P = "#f4f1ec", "#f6b3c3"
    out = []
    H = f.h
    out.append(ellipse(108, H - 84, 62, 76, W))
    out.append(ellipse(108, H - 76, 34, 44, "#fbe3ea", 0))
    out.append(ellipse(70, H - 16, 26, 12, W, 6))
    out.append(ellipse(146, H - 16, 26, 12, W, 6))
    out.append(circle(176, H - 48, 16, W, 6))                     # tail
    face = [ellipse(-30, -80, 20, 48, W, extra='transform="rotate(-12 -30 -80)"'),
            ellipse(-30, -80, 9, 34, P, 0, extra='transform="rotate(-12 -30 -80)"'),
            ellipse(30, -80, 20, 48, W, extra='transform="rotate(14 30 -80)"'),
            ellipse(30, -80, 9, 34, P, 0, extra='transform="rotate(14 30 -80)"'),
            ellipse(0, 14, 64, 56, W),
            ellipse(0, 30, 7, 5, "#e86b8a", 0),
            line("M 0 34 L 0 42 M -11 46 Q -5 52 0 42 Q 5 52 11 46", 4),
            circle(-40, 34, 8, "#f7a8b8", 0), circle(40, 34, 8, "#f7a8b8", 0)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(7, (13, 14), 212, 366, (82, 235), (131, 221), 13, "#f4f1ec", rabbit)


# --- 8: owl on a branch (641, 422); eyes (91,235) (145,225) -----------------------------
def owl(f):
    O, D, L = "#9a7bd0", "#7a5cb3", "#efe2ff"
    h = f.half
    out = []
    H = f.h
    out.append(path(f"M 4 {H-18} Q 118 {H-30} 232 {H-14} L 232 {H-2} Q 118 {H-14} 4 {H-4} Z", "#8a5a3a", 6))
    out.append(ellipse(206, H - 32, 18, 9, "#7ccf5a", 4, extra=f'transform="rotate(-25 206 {H-32})"'))
    out.append(ellipse(30, H - 30, 16, 8, "#7ccf5a", 4, extra=f'transform="rotate(20 30 {H-30})"'))
    out.append(ellipse(118, H - 118, 84, 100, O))                 # body
    out.append(ellipse(118, H - 96, 52, 62, L, 5))
    out.append(line(f"M 98 {H-118} l 7 7 l 7 -7 M 122 {H-118} l 7 7 l 7 -7 M 110 {H-92} l 7 7 l 7 -7", 3.5, D))
    out.append(ellipse(42, H - 118, 22, 52, D, 6, extra=f'transform="rotate(12 42 {H-118})"'))
    out.append(ellipse(194, H - 118, 22, 52, D, 6, extra=f'transform="rotate(-12 194 {H-118})"'))
    out.append(line(f"M 96 {H-22} l -8 10 M 104 {H-22} l 0 12 M 132 {H-22} l 0 12 M 140 {H-22} l 8 10", 5, "#f0a030"))
    face = [path("M -62 -26 L -74 -66 L -34 -44 Z", O), path("M 62 -26 L 74 -66 L 34 -44 Z", O),
            ellipse(0, 4, 80, 58, O),
            circle(-h, 0, 27, L, 5), circle(h, 0, 27, L, 5),
            path("M -10 22 L 10 22 L 0 40 Z", "#f0a030", 4)]
    out.append(f.g("".join(face)))
    return "".join(out)


animal(8, (15, 16), 236, 300, (91, 235), (145, 225), 18, "#efe2ff", owl)


# ---------------------------------------------------------------------------
# Scenery

def clouds(items):
    out = []
    for x, y, s in items:
        out.append(f'<g transform="translate({x},{y}) scale({s})" fill="#ffffff" opacity="0.95">'
                   '<ellipse cx="0" cy="0" rx="60" ry="30"/><circle cx="-28" cy="-14" r="28"/>'
                   '<circle cx="18" cy="-24" r="34"/><circle cx="48" cy="-6" r="24"/></g>')
    return "".join(out)


def mainscreen_background():
    b = ['<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#6ec6f0"/><stop offset="1" stop-color="#d9f3fc"/></linearGradient></defs>',
         '<rect width="1024" height="768" fill="url(#sky)"/>',
         '<circle cx="960" cy="70" r="46" fill="#ffe066"/><circle cx="960" cy="70" r="60" fill="#ffe066" opacity="0.35"/>',
         clouds([(200, 90, 1.0), (560, 60, 0.8), (760, 150, 0.7), (420, 200, 0.6)]),
         # far hills
         '<path d="M 0 520 Q 160 440 330 500 T 700 470 T 1024 480 L 1024 768 L 0 768 Z" fill="#a8dc8a"/>',
         # tree for the owl: trunk right of the owl's branch, crown above
         '<path d="M 742 770 L 750 450 Q 752 400 735 360 L 770 360 Q 782 420 790 460 L 800 770 Z" fill="#9a6a45" stroke="#7a5234" stroke-width="6"/>',
         '<circle cx="790" cy="330" r="70" fill="#5fb85a"/><circle cx="730" cy="300" r="50" fill="#6cc563"/>'
         '<circle cx="845" cy="290" r="45" fill="#6cc563"/>',
         # near hills: left hill carries the rabbit (y 226 design -> 542 svg), middle the elephant (174 -> 594)
         '<path d="M -20 768 L -20 560 Q 180 500 340 560 Q 470 580 560 592 Q 700 600 860 620 Q 960 630 1044 600 L 1044 768 Z" fill="#8fd16e"/>',
         '<path d="M -20 768 L -20 640 Q 300 600 520 650 Q 760 700 1044 650 L 1044 768 Z" fill="#74c257"/>',
         # flowers
         ''.join(f'<g transform="translate({x},{y})"><circle r="7" fill="{c}"/><circle r="3" fill="#fff3a0"/></g>'
                 for x, y, c in [(40, 600, "#ff8fb1"), (300, 590, "#ffffff"), (610, 630, "#ffd24d"),
                                 (660, 612, "#ff8fb1"), (990, 640, "#ffffff"), (420, 620, "#c9a0ff")])]
    save("mainscreen_background", 1024, 768, "".join(b))


def background_5():
    # Calm: a soft mid-blue sky (dark enough that yellow reads, light enough for black), a pale
    # meadow strip at the very bottom below the tiles, a few faint clouds.
    b = ['<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#5aa9d6"/><stop offset="1" stop-color="#7fc1e3"/></linearGradient></defs>',
         '<rect width="1024" height="768" fill="url(#sky)"/>',
         '<g opacity="0.25">' + clouds([(170, 70, 0.9), (840, 110, 0.8), (480, 40, 0.6)]) + '</g>',
         '<path d="M 0 700 Q 260 660 520 690 T 1024 680 L 1024 768 L 0 768 Z" fill="#6fbf5a"/>',
         '<path d="M 0 730 Q 300 710 600 735 T 1024 725 L 1024 768 L 0 768 Z" fill="#5aae48"/>']
    save("Background_5", 1024, 768, "".join(b))


def animal_line():
    tufts = "".join(f'<path d="M {x} 62 q 6 -26 12 0 q 6 -20 12 0" fill="#5aae48"/>' for x in range(0, 1040, 38))
    b = [tufts,
         '<path d="M 0 60 Q 130 44 260 58 T 520 56 T 780 58 T 1040 54 L 1040 100 L 0 100 Z" fill="#5aae48"/>',
         '<path d="M 0 76 Q 200 66 400 78 T 800 74 T 1040 74 L 1040 100 L 0 100 Z" fill="#4c9c3c"/>']
    save("Animal_Line", 1040, 100, "".join(b))


def white_line():
    save("White_Line", 900, 8, '<rect x="0" y="0" width="900" height="8" rx="4" fill="#ffffff"/>')


# ---------------------------------------------------------------------------
# Controls

def text(x, y, s, size, fill, sw=8, extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-weight="bold" font-size="{size}" '
            f'text-anchor="middle" fill="{fill}" stroke="{OL}" stroke-width="{sw}" '
            f'stroke-linejoin="round" paint-order="stroke" {extra}>{s}</text>')


def tile_button(name, w, h, colour, inner):
    b = (f'<rect x="6" y="10" width="{w-12}" height="{h-14}" rx="34" fill="#000" opacity="0.18"/>'
         f'<rect x="5" y="4" width="{w-10}" height="{h-14}" rx="34" {st(colour, 7)}/>'
         f'<rect x="20" y="14" width="{w-40}" height="18" rx="9" fill="#ffffff" opacity="0.35"/>' + inner)
    save(name, w, h, b)


def activity_buttons():
    W, H = 150, 140
    tile_button("game_learn_btn", W, H, "#ff9f43",
                text(40, 100, "1", 64, "#ff5a5a", 7) + text(76, 88, "2", 64, "#ffe14d", 7) +
                text(112, 104, "3", 64, "#4da3ff", 7))
    tile_button("game_game1_btn", W, H, "#4cc2a4",
                text(46, 104, "4", 78, "#ff5fd2", 7) +
                f'<text x="108" y="104" font-family="{FONT}" font-weight="bold" font-size="78" '
                f'text-anchor="middle" fill="#ffffff" fill-opacity="0.35" stroke="{OL}" stroke-width="4" '
                f'stroke-dasharray="9 7" stroke-linejoin="round">4</text>' +
                line("M 58 38 Q 78 22 96 36", 5) + path("M 92 26 L 100 38 L 86 40 Z", OL, 2))
    mag = (circle(96, 72, 26, "#dff4ff", 7, 'fill-opacity="0.75"') + line("M 114 92 L 134 114", 13) +
           line("M 114 92 L 134 114", 6, "#f0a030"))
    tile_button("game_game2_btn", W, H, "#a57be0",
                f'<rect x="18" y="34" width="46" height="58" rx="10" {st("#ffffff", 5)}/>' +
                text(41, 82, "7", 44, "#ff5a5a", 0) +
                f'<rect x="70" y="46" width="46" height="58" rx="10" {st("#ffffff", 5)}/>' +
                text(93, 94, "7", 44, "#ff5a5a", 0) + mag)


def round_button(name, size, colour, inner):
    c = size / 2
    r = c - 6
    b = (f'<circle cx="{c}" cy="{c+3}" r="{r}" fill="#000" opacity="0.18"/>'
         f'{circle(c, c, r, colour, 7)}'
         f'<ellipse cx="{c}" cy="{c - r*0.55}" rx="{r*0.55}" ry="{r*0.2}" fill="#fff" opacity="0.35"/>'
         f'<g transform="translate({c},{c})">{inner}</g>')
    save(name, size, size, b)


def controls():
    S = 116    # step buttons: four of a size, 130 apart in the game
    # previous / next: a triangle against a bar (skip), so they never look like the play button
    bar = f'<rect x="-26" y="-24" width="12" height="48" rx="5" {st("#ffffff", 6)}/>'
    round_button("game_prev_btn", S, "#ff7eb6", bar + path("M 24 -24 L -6 0 L 24 24 Z", "#ffffff", 6))
    round_button("game_next_btn", S, "#ff7eb6", f'<g transform="scale(-1,1)">{bar}' +
                 path("M 24 -24 L -6 0 L 24 24 Z", "#ffffff", 6) + '</g>')
    round_button("game_resume_btn", S, "#58c96b", path("M -14 -26 L 26 0 L -14 26 Z", "#ffffff", 6))
    round_button("game_pause_btn", S, "#ffb347",
                 f'<rect x="-22" y="-24" width="15" height="48" rx="5" {st("#ffffff", 6)}/>'
                 f'<rect x="7" y="-24" width="15" height="48" rx="5" {st("#ffffff", 6)}/>')
    B = 100
    round_button("game_back_button", B, "#ffb347",
                 path("M 4 -24 L -22 0 L 4 24 L 4 11 L 22 11 L 22 -11 L 4 -11 Z", "#ffffff", 6))
    spk = path("M -26 -10 L -14 -10 L 2 -24 L 2 24 L -14 10 L -26 10 Z", "#ffffff", 6)
    round_button("Sound-on", B, "#4da3ff",
                 spk + line("M 12 -12 Q 20 0 12 12", 6) + line("M 20 -22 Q 34 0 20 22", 6))
    round_button("Sound-off", B, "#a9b4c2",
                 spk + line("M 12 -10 L 28 10 M 28 -10 L 12 10", 7))
    door = (f'<rect x="-22" y="-26" width="32" height="52" rx="6" {st("#ffe9c7", 6)}/>'
            + circle(3, 2, 3.5, OL, 0) + path("M 8 -10 L 26 0 L 8 10 Z", "#ffffff", 5))
    round_button("Game_Exit", B, "#ff6b6b", door)
    # rating: a smiling golden star (it spins in the menu, so it is round-ish and symmetric)
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = 46 if i % 2 == 0 else 21
        pts.append(f"{50 + rr*math.cos(a):.1f} {52 + rr*math.sin(a):.1f}")
    star = path("M " + " L ".join(pts) + " Z", "#ffd23f", 7)
    save("game_rating", 100, 100,
         star + circle(42, 50, 4, OL, 0) + circle(58, 50, 4, OL, 0) + line("M 42 60 Q 50 67 58 60", 4))


def title():
    letters = [("N", "#ff5a5a"), ("u", "#ff9f43"), ("m", "#ffd23f"), ("b", "#58c96b"),
               ("e", "#4da3ff"), ("r", "#a57be0")]
    out = []
    x = 42
    adv = {"N": 68, "u": 60, "m": 84, "b": 62, "e": 60, "r": 46}
    for i, (ch, c) in enumerate(letters):
        rot = -6 if i % 2 == 0 else 6
        yy = 88 if i % 2 == 0 else 82
        out.append(text(x + adv[ch] / 2, yy, ch, 84, c, 12,
                         f'transform="rotate({rot} {x + adv[ch]/2} {yy - 30})"'))
        x += adv[ch] + 4
    zoo = [("Z", "#58c96b"), ("o", "#ff5a5a"), ("o", "#4da3ff")]
    x = 150
    for i, (ch, c) in enumerate(zoo):
        out.append(text(x + 40, 188, ch, 104, c, 12, f'transform="rotate({(-5, 4, -3)[i]} {x+40} 150)"'))
        x += 80 if ch == "Z" else 76
    out.append(path("M 420 130 l 8 20 l 22 2 l -17 14 l 6 21 l -19 -12 l -19 12 l 6 -21 l -17 -14 l 22 -2 Z",
                    "#ffd23f", 5))
    save("Title", 500, 200, "".join(out))


def particle_textures():
    # White, so that the particle colours of the plist tint them.
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = 30 if i % 2 == 0 else 13
        pts.append(f"{32 + rr*math.cos(a):.1f} {33 + rr*math.sin(a):.1f}")
    save("particle_star", 64, 64, f'<path d="M {" L ".join(pts)} Z" fill="#ffffff" stroke="#ffffff" '
         'stroke-width="4" stroke-linejoin="round"/>')
    save("particle_confetti", 32, 32, '<rect x="4" y="9" width="24" height="14" rx="4" fill="#ffffff"/>')


def animals():
    for num, w, h, body, r, ang, lid, blinks in ANIMALS:
        save(f"mainscreen_animal{num}", w, h, body)
        s, lb = lid_svg(r, ang, lid)
        for b in blinks:
            save(f"animal_eyeblink_{b}", s, s, lb)


if __name__ == "__main__":
    mainscreen_background()
    background_5()
    animal_line()
    white_line()
    activity_buttons()
    controls()
    title()
    particle_textures()
    animals()
    print("svg files:", len(os.listdir(OUT)))
