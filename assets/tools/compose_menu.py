#!/usr/bin/python3
"""Renders the main menu from the pictures in assets/game, at the reference size
1024 x 768 (fx = fy = s = 1), into docs/menu-composition.png, and a contact sheet of every
picture into docs/contact-sheet.png. Needs python3-pil.

The menu's own rules: design origin bottom-left; sprites centre-anchored, except the
animals (bottom-centre anchor); eye blinks are children of their animal, placed at a point in
the animal's own coordinates (origin the animal picture's bottom-left), centre-anchored.
Draw order: layer children in order, z-order first (animals 5, 6, 8 at z 1, others z 2, all
else z 0). Title rotated 7 degrees clockwise.
Usage: compose_menu.py [--blink] [--boxes]   (--blink draws the eyes closed, --boxes outlines hit boxes)
"""
import os
import sys
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "game")
DOCS = os.path.join(os.path.dirname(ROOT), "docs")
W, H = 1024, 768

ANIMALS = {1: (343, 12), 2: (704, 22), 3: (524, 12), 4: (127, 31),
           5: (476, 174), 6: (908, -40), 7: (179, 226), 8: (641, 422)}
ANIMAL_Z = {n: (1 if n in (5, 6, 8) else 2) for n in ANIMALS}
BLINKS = {1: (6, 143, 232), 2: (6, 209, 219), 3: (2, 98, 178), 4: (2, 149, 160),
          5: (3, 59, 129), 6: (3, 123, 138), 7: (1, 103, 169), 8: (1, 136, 178),
          9: (4, 72, 99), 10: (4, 136, 101), 11: (5, 105, 202), 12: (5, 202, 203),
          13: (7, 82, 235), 14: (7, 131, 221), 15: (8, 91, 235), 16: (8, 145, 225)}


def load(name):
    return Image.open(os.path.join(GAME, name)).convert("RGBA")


def paste_centre(canvas, img, x, y):
    """Centre-anchored at design (x, y), y up."""
    canvas.alpha_composite(img, (int(round(x - img.width / 2)), int(round(H - y - img.height / 2))))


def compose(blink=False, boxes=False):
    c = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    box_list = []
    paste_centre(c, load("mainscreen_background.png"), W / 2, H / 2)
    title = load("Title.png").rotate(-7, expand=True, resample=Image.BICUBIC)
    paste_centre(c, title, 340, 630)
    for name, x, y in [("Game_Exit.png", 60, 585), ("game_rating.png", 65, 710),
                       ("game_learn_btn.png", 900, 660), ("game_game1_btn.png", 900, 500),
                       ("game_game2_btn.png", 900, 340), ("Animal_Line.png", 515, 49)]:
        img = load(name)
        paste_centre(c, img, x, y)
        if name != "Animal_Line.png":
            box_list.append((x - img.width / 2, H - y - img.height / 2, x + img.width / 2, H - y + img.height / 2))
    box_list.append((340 - title.width / 2, 630 - title.height / 2, 340 + title.width / 2, 630 + title.height / 2))
    box_list[-1] = (340 - title.width / 2, H - 630 - title.height / 2, 340 + title.width / 2, H - 630 + title.height / 2)
    for z in (1, 2):
        for n in range(1, 9):
            if ANIMAL_Z[n] != z:
                continue
            a = load(f"mainscreen_animal{n}.png")
            if blink:
                for b, (an, ex, ey) in BLINKS.items():
                    if an == n:
                        lid = load(f"animal_eyeblink_{b}.png")
                        a.alpha_composite(lid, (int(round(ex - lid.width / 2)),
                                                int(round(a.height - ey - lid.height / 2))))
            x, y = ANIMALS[n]
            c.alpha_composite(a, (int(round(x - a.width / 2)), int(round(H - y - a.height))))
    if boxes:
        d = ImageDraw.Draw(c)
        for bx in box_list:
            d.rectangle(bx, outline=(255, 0, 0, 255), width=2)
    return c


def contact_sheet():
    names = sorted(f for f in os.listdir(GAME) if f.endswith(".png"))
    cell_w, cell_h, cols = 220, 200, 6
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGBA", (cell_w * cols, cell_h * rows), (236, 240, 244, 255))
    d = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 12)
    except OSError:
        font = ImageFont.load_default()
    for i, n in enumerate(names):
        img = load(n)
        label = f"{n} {img.width}x{img.height}"
        scale = min((cell_w - 16) / img.width, (cell_h - 36) / img.height, 1.0)
        t = img.resize((max(1, int(img.width * scale)), max(1, int(img.height * scale))), Image.LANCZOS)
        cx, cy = (i % cols) * cell_w, (i // cols) * cell_h
        d.rectangle((cx + 4, cy + 4, cx + cell_w - 4, cy + cell_h - 24), fill=(200, 210, 222, 255))
        sheet.alpha_composite(t, (cx + (cell_w - t.width) // 2, cy + 8 + (cell_h - 36 - t.height) // 2))
        d.text((cx + 6, cy + cell_h - 20), label, fill=(40, 40, 40, 255), font=font)
    return sheet


if __name__ == "__main__":
    os.makedirs(DOCS, exist_ok=True)
    blink = "--blink" in sys.argv
    boxes = "--boxes" in sys.argv
    out = sys.argv[-1] if sys.argv[-1].endswith(".png") else os.path.join(DOCS, "menu-composition.png")
    img = compose(blink, boxes)
    if not blink and not boxes and out.endswith("menu-composition.png"):
        # The doc shows both: eyes open (left) and every blink shown at once (right).
        both = Image.new("RGBA", (W * 2 + 16, H), (255, 255, 255, 255))
        both.alpha_composite(img, (0, 0))
        both.alpha_composite(compose(True), (W + 16, 0))
        both.convert("RGB").save(out)
        img.convert("RGB").save(os.path.join(DOCS, "menu-composition-single.png")) if False else None
    else:
        img.convert("RGB").save(out)
    contact_sheet().convert("RGB").save(os.path.join(DOCS, "contact-sheet.png"))
    print("wrote", out, "and", os.path.join(DOCS, "contact-sheet.png"))
