#!/usr/bin/python3
"""Measures the width of every number 1..15 in the font that BRLNSDB.ttf is aliased to, at the
sizes the game uses (200 tiles, 260 target, 300 matching, 450 learn). The tiles' closest columns
are 220 design units apart, so a two-digit number at size 200 must stay under 210."""
import os
from PIL import ImageFont
ALIASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "font-aliases.txt")
path = next(l.split()[1] for l in open(ALIASES) if l.startswith("BRLNSDB.ttf "))
worst = 0.0
for size in (200, 260, 300, 450):
    f = ImageFont.truetype(path, size)
    w = {n: f.getlength(str(n)) for n in range(1, 16)}
    n = max(w, key=w.get)
    print(f"size {size}: widest {n!s:>2} = {w[n]:.1f} px; '15' = {w[15]:.1f} px; height {f.getbbox('8')[3]-f.getbbox('8')[1]} px")
    if size == 200:
        worst = w[n]
print("PASS" if worst < 210 else "FAIL", f"widest at size 200: {worst:.1f} < 210")
raise SystemExit(0 if worst < 210 else 1)
