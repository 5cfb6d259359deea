import sys
import numpy as np
from PIL import Image
folder = sys.argv[1]
W, H, M = 100, 80, 4
TW, TH = W + 2 * M, H + 2 * M
GREEN = (0, 255, 0)
def load(path, w, h, at=0):
    raw = open(path, 'rb').read()[at:at + w * h * 4]
    return Image.frombuffer('RGBA', (w, h), raw, 'raw', 'BGRA', 0, 1).convert('RGB')
start = load(folder + '/start.raw', W, H)
ends = {i: load(folder + '/end_%d.raw' % i, W, H) for i in (37, 38, 39, 40, 41)}
f32 = np.float32
def tr(v): return int(np.trunc(f32(v)))

# The pictures themselves, from the cards' geometry: card 1 is yellow with red over its top left
# 40 x 50, card 2 teal with blue over its bottom right from (60, 30).
def card(back, block, box):
    im = Image.new('RGB', (W, H), back)
    im.paste(block, box)
    return im
first = card((230, 220, 90), (200, 30, 40), (0, 0, 40, 50))
second = card((40, 150, 160), (30, 60, 210), (60, 30, 100, 80))
inverse = Image.fromarray(255 - np.asarray(second))
pictures = {'start': (start, first), 37: (ends[37], Image.new('RGB', (W, H), (0, 0, 0))),
            38: (ends[38], second), 39: (ends[39], Image.new('RGB', (W, H), (128, 128, 128))),
            40: (ends[40], inverse), 41: (ends[41], Image.new('RGB', (W, H), (255, 255, 255)))}
for name, (got, want) in pictures.items():
    d = np.abs(np.asarray(got).astype(int) - np.asarray(want).astype(int)).max()
    if d > 1:
        print('picture', name, 'off by', d)

class Frame:
    def __init__(self): self.layer = Image.new('RGB', (W, H), GREEN)
    # Part (sx, sy, sw, sh) of the picture into (dx, dy, dw, dh), clipped to the rectangle.
    def put(self, im, sx, sy, sw, sh, dx, dy, dw, dh):
        if sw <= 0 or sh <= 0 or dw <= 0 or dh <= 0: return
        part = im.crop((sx, sy, sx + sw, sy + sh))
        if (dw, dh) != (sw, sh): part = part.resize((dw, dh), Image.BILINEAR)
        self.layer.paste(part, (dx, dy))
    def part(self, im, x, y, w, h): self.put(im, x, y, w, h, x, y, w, h)
    def whole(self, im, dx=0, dy=0): self.put(im, 0, 0, W, H, dx, dy, W, H)

def compose(kind, direction, S, E, el, du):
    f = Frame()
    t = f32(el) / f32(du)
    if kind == 14:
        if direction == 3:
            a = el * (W // 2) // du; e = W * (du - el) // du
            f.whole(E); f.part(S, a, 0, e, H)
        else:
            a = (du - el) * (W // 2) // du; e = el * W // du
            f.whole(S); f.part(E, a, 0, e, H)
    elif kind == 16:
        f.whole(S); g = 64 * 2 * el // du
        for x in range(0, W, 64):
            for y in range(-64 if (x // 64) % 2 else 0, H, 128):
                top, bottom = max(y, 0), min(y + g, H)
                if bottom > top: f.part(E, x, top, min(64, W - x), bottom - top)
    elif kind == 17:
        f.layer = Image.blend(S, E, float(t))
    elif kind == 18:
        s = f32(1) - t if direction == 3 else t
        w, h = tr(s * f32(W)), tr(s * f32(H))
        ox, oy = tr((f32(1) - s) * f32(W >> 1)), tr((f32(1) - s) * f32(H >> 1))
        if direction == 3: f.whole(E); f.part(S, ox, oy, w, h)
        else: f.whole(S); f.part(E, ox, oy, w, h)
    elif kind in (20, 21, 22, 27):
        # No direction, or one these kinds do not have, slides left.
        d = direction if direction in (7, 8, 9, 10) else 8
        g = el * (W if d in (8, 9) else H) // du
        if kind == 20:
            f.whole(S, *{7: (0, g), 8: (-g, 0), 9: (g, 0), 10: (0, -g)}[d])
            f.whole(E, *{7: (0, g - H), 8: (W - g, 0), 9: (g - W, 0), 10: (0, H - g)}[d])
        elif kind == 21:
            f.whole(S, *{7: (0, g), 8: (-g, 0), 9: (g, 0), 10: (0, -g)}[d])
            f.part(E, *{7: (0, 0, W, g), 8: (W - g, 0, g, H), 9: (0, 0, g, H), 10: (0, H - g, W, g)}[d])
        elif kind == 22:
            f.whole(S)
            f.whole(E, *{7: (0, tr(f32(H) * t) - H), 8: (W - tr(f32(W) * t), 0), 9: (tr(f32(W) * t) - W, 0),
                         10: (0, H - tr(f32(H) * t))}[d])
        else:
            e_box, s_box = {7: ((0, 0, W, g), (0, g, W, H - g)), 9: ((0, 0, g, H), (g, 0, W - g, H)),
                            10: ((0, H - g, W, g), (0, 0, W, H - g)), 8: ((W - g, 0, g, H), (0, 0, W - g, H))}[d]
            f.part(E, *e_box); f.part(S, *s_box)
    elif kind in (23, 24):
        # No edge, or another direction, keeps the centre.
        edge = direction if direction in (11, 13) else 12
        if kind == 23:
            a = H - el * H // du
            d = {11: H - a, 12: (H - a) // 2, 13: 0}[edge]
            f.part(E, 0, 0, W, d); f.part(E, 0, a + d, W, H - (a + d))
            f.put(S, 0, 0, W, H, 0, d, W, a)
        else:
            d = el * H // du
            a = {11: H - d, 12: (H - d) // 2, 13: 0}[edge]
            f.whole(S); f.put(E, 0, 0, W, H, 0, a, W, d)
    elif kind == 25:
        f.whole(S)
        for g in range(0, H + 1, 64): f.part(E, 0, g, W, min(el * 64 // du, H - g))
    elif kind == 28:
        out = direction in (4, 6)
        s = t if out else f32(1) - t
        w, h = tr(s * f32(W)), tr(s * f32(H))
        f.whole(S if out else E)
        f.put(E if out else S, 0, 0, W, H, (W - w) // 2, (H - h) // 2, w, h)
    else:
        f.whole(S)
    target = Image.new('RGB', (TW, TH), GREEN)
    target.paste(f.layer, (M, M))
    return target

def score(a, b):
    # Pixels that match nothing within one pixel of their place in the other picture.
    a, b = np.asarray(a).astype(int), np.asarray(b).astype(int)
    best = np.full(a.shape[:2], 999)
    pb = np.pad(b, ((1, 1), (1, 1), (0, 0)), mode='edge')
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            best = np.minimum(best, np.abs(a - pb[dy:dy + a.shape[0], dx:dx + a.shape[1]]).max(axis=-1))
    return int((best > 24).sum())

# The negative control: a frame mid-way must not match the frame of the opposite direction (none
# stands for the default: left, the centre, open, in), nor, for kinds with one look, the start
# picture alone (the end picture alone for kinds without frames).
OPPOSITE = {3: 4, 4: 3, 5: 6, 6: 5, 7: 10, 10: 7, 8: 9, 9: 8, 11: 13, 13: 11, 12: 11}
READS = {14: (3,), 18: (3,), 20: (7, 8, 9, 10), 21: (7, 8, 9, 10), 22: (7, 8, 9, 10), 27: (7, 8, 9, 10),
         23: (11, 12, 13), 24: (11, 12, 13), 28: (3, 4, 5, 6)}
DEFAULT_OPPOSITE = {14: 3, 18: 3, 20: 9, 21: 9, 22: 9, 27: 9, 23: 11, 24: 11, 28: 6}
def control(kind, direction, E, el, du):
    if kind in READS:
        other = OPPOSITE[direction] if direction in READS[kind] else DEFAULT_OPPOSITE[kind]
        return compose(kind, other, start, E, el, du)
    if kind in (16, 17, 25): return compose(0, 0, start, E, el, du)
    return compose(0, 0, E, E, el, du)

checked = controls = 0
at = 0
for line in open(folder + '/cases.txt'):
    kind, direction, image, el, du = map(int, line.split())
    got = load(folder + '/frames.raw', TW, TH, at)
    at += TW * TH * 4
    want = compose(kind, direction, start, ends[image], el, du)
    bad = score(got, want)
    if bad > 0:
        print('frame', kind, direction, image, el, 'bad', bad)
        got.save('%s/got_%d_%d_%d_%d.png' % (folder, kind, direction, image, el))
        want.save('%s/want_%d_%d_%d_%d.png' % (folder, kind, direction, image, el))
    checked += 1
    if 0 < el < du and image == 38:
        if score(got, control(kind, direction, ends[image], el, du)) == 0:
            print('control', kind, direction, image, el, 'not told apart')
        controls += 1
print('checked', checked, 'controls', controls)
