#!/usr/bin/env python3
"""A small writer of HyperCard stack files for the importer's tests: the data fork's blocks
(STAK, LIST, PAGE, FTBL, STBL, BKGD, CARD, BMAP, TAIL), a resource fork with icons, cursors and
sounds, and the BinHex 4.0 and MacBinary wrappers. Integers are big-endian.

    hc_stack_writer.py FOLDER   writes the fixtures the tests read into FOLDER
"""
import os
import struct
import sys
import binascii


def block(kind, ident, body):
    return struct.pack('>I4sI', 12 + len(body), kind, ident) + body


def cstring(text):
    return text + b'\0'


def even(data):
    return data + b'\0' * (len(data) & 1)


def stak(fmt, width, height, script):
    body = bytearray(2048 - 12)
    body[108 - 12] = fmt
    struct.pack_into('>HH', body, 440 - 12, height, width)
    body[1536 - 12:1536 - 12 + len(script) + 1] = cstring(script)
    return block(b'STAK', 0, bytes(body))


def list_block(fmt, entry_size):
    body = bytearray((28 if fmt == 2 else 24) + 2 - 12)
    struct.pack_into('>H', body, (28 if fmt == 2 else 24) - 12, entry_size)
    return block(b'LIST', 0, bytes(body))


def page(entries, entry_size=6):
    """entries: (card id, marked)"""
    body = bytearray(24 - 12)
    for ident, marked in entries:
        entry = bytearray(entry_size)
        struct.pack_into('>IB', entry, 0, ident, 0x10 if marked else 0)
        body += entry
    body += b'\0' * entry_size
    return block(b'PAGE', 0, bytes(body))


def font_table(fonts):
    body = bytearray(24 - 12)
    struct.pack_into('>H', body, 18 - 12, len(fonts))
    for ident, name in fonts:
        body += even(struct.pack('>h', ident) + cstring(name))
    return block(b'FTBL', 0, bytes(body))


def style_table(styles):
    """styles: (style id, font id, style word, size)"""
    body = bytearray(26 - 12)
    struct.pack_into('>H', body, 18 - 12, len(styles))
    for ident, font, word, size in styles:
        entry = bytearray(24)
        struct.pack_into('>h', entry, 0, ident)
        struct.pack_into('>hHH', entry, 10, font, word, size)
        body += entry
    return block(b'STBL', 0, bytes(body))


def part(kind, ident, rect, first=0, second=0, style=0, title=0, icon=0, align=0, font=0, size=12,
         word=0, text_height=16, name=b'', script=b''):
    """rect: left, top, right, bottom; kind 1 button, 2 field."""
    left, top, right, bottom = rect
    data = struct.pack('>HHBBhhhhBBhhHhHHh', 0, ident, kind, first, top, left, bottom, right, second, style,
                       title, icon, align, font, size, word, text_height)
    data = even(data + cstring(name) + cstring(script))
    return struct.pack('>H', len(data)) + data[2:]


def contents(fmt, ident, text, runs=()):
    """ident negative for a background part; runs: (offset, style id)"""
    if fmt == 1:
        return struct.pack('>h', ident) + cstring(text)
    if runs:
        table = struct.pack('>H', 0x8000 | (2 + 4 * len(runs))) + b''.join(struct.pack('>HH', o, s) for o, s in runs)
        data = table + text
    else:
        data = b'\0' + text
    return struct.pack('>hH', ident, len(data)) + even(data)


def card_like(kind, fmt, ident, bitmap, flags, parts, records, name, script, background=0):
    card = kind == b'CARD'
    if fmt == 2:
        first = 54 if card else 50
        at = {'bitmap': 16, 'flags': 20, 'bkgd': 36, 'parts': 40 if card else 36, 'contents': 48 if card else 44}
    else:
        first = 50 if card else 46
        at = {'bitmap': 12, 'flags': 18, 'bkgd': 32, 'parts': 36 if card else 32, 'contents': 44 if card else 40}
    body = bytearray(first - 12)
    struct.pack_into('>I', body, at['bitmap'] - 12, bitmap)
    body[at['flags'] - 12] = flags
    if card:
        struct.pack_into('>I', body, at['bkgd'] - 12, background)
    struct.pack_into('>h', body, at['parts'] - 12, len(parts))
    struct.pack_into('>h', body, at['contents'] - 12, len(records))
    body += b''.join(parts) + b''.join(records) + cstring(name) + cstring(script)
    return block(kind, ident, bytes(body))


def card(fmt, ident, background, parts=(), records=(), name=b'', script=b'', bitmap=0, flags=0):
    return card_like(b'CARD', fmt, ident, bitmap, flags, parts, records, name, script, background)


def background(fmt, ident, parts=(), records=(), name=b'', script=b'', bitmap=0, flags=0):
    return card_like(b'BKGD', fmt, ident, bitmap, flags, parts, records, name, script)


def bitmap(fmt, ident, image_rect, image_data, mask_rect=(0, 0, 0, 0), mask_data=b''):
    """rects: top, left, bottom, right"""
    head = 64 if fmt == 2 else 60
    body = bytearray(head - 12)
    struct.pack_into('>hhhh', body, (32 if fmt == 2 else 28) - 12, *mask_rect)
    struct.pack_into('>hhhh', body, (40 if fmt == 2 else 36) - 12, *image_rect)
    struct.pack_into('>I', body, (56 if fmt == 2 else 52) - 12, len(mask_data))
    return block(b'BMAP', ident, bytes(body) + mask_data + image_data)


def tail():
    return block(b'TAIL', 0, b'')


# ---- Pictures ---------------------------------------------------------------------------------

def rows_of(picture):
    """picture: rows of '#' and '.', width a multiple of 8; answers rows of bytes."""
    out = []
    for line in picture:
        bits = ''.join('1' if c == '#' else '0' for c in line)
        out.append(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    return out


def encode_picture(rows):
    """Rows of 8 bytes (64 pixels): the first row raw (0x80), all-zero rows 0x81, all-one rows with a
    repeat count and 0x82, a row equal to the one above 0x85, others XORed with the row above
    (transform 0x8A) and copied as one eight-byte group (0xC1)."""
    out = bytearray()
    transform = 0x89
    i = 0
    while i < len(rows):
        row = rows[i]
        if row == b'\xff' * 8:
            n = 1
            while i + n < len(rows) and rows[i + n] == row and n < 31:
                n += 1
            out += bytes([0xA0 | n, 0x82])
            i += n
            continue
        if i == 0:
            out += b'\x80' + row
        elif row == bytes(8):
            out += b'\x81'
        elif row == rows[i - 1]:
            out += b'\x85'
        else:
            if transform != 0x8A:
                out += b'\x8a'
                transform = 0x8A
            out += b'\xc1' + bytes(a ^ b for a, b in zip(row, rows[i - 1]))
        i += 1
    return bytes(out)


PICTURE = [
    '################################################################',
    '#..............................................................#',
    '#..##....##....##....##....##....##....##....##....##....##....#',
    '#..##....##....##....##....##....##....##....##....##....##....#',
    '#..............................................................#',
    '################################################################',
    '################################################################',
    '################################################################',
    '#...####....####....####....####....####....####....####.......#',
    '#.......####....####....####....####....####....####....####...#',
    '................................................................',
    '#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.',
]
# The mask: a filled block over the left half of the picture, one row taller.
MASK = ['################################' + '.' * 32] * 13


# ---- The resource fork ------------------------------------------------------------------------

def resource_fork(resources):
    """resources: list of (type, id, name or None, data)"""
    data = bytearray()
    types = {}
    for kind, ident, name, payload in resources:
        types.setdefault(kind, []).append((ident, name, len(data)))
        data += struct.pack('>I', len(payload)) + payload
    names = bytearray()
    type_list = bytearray(struct.pack('>H', len(types) - 1))
    refs = bytearray()
    ref_base = 2 + 8 * len(types)
    for kind, items in types.items():
        type_list += struct.pack('>4sHH', kind, len(items) - 1, ref_base + len(refs))
        for ident, name, offset in items:
            name_at = 0xFFFF
            if name is not None:
                name_at = len(names)
                names += bytes([len(name)]) + name
            refs += struct.pack('>hHI', ident, name_at, offset & 0xFFFFFF) + b'\0' * 4
    map_head = bytearray(28)
    struct.pack_into('>HH', map_head, 24, 28, 28 + len(type_list) + len(refs))
    rmap = bytes(map_head) + bytes(type_list) + bytes(refs) + bytes(names)
    head = struct.pack('>IIII', 16, 16 + len(data), len(data), len(rmap))
    return head + bytes(data) + rmap


def sound(samples, rate, note=60, encoding=0):
    head = struct.pack('>HHHIHHHI', 1, 1, 5, 0, 1, 0x8051, 0, 20)
    header = struct.pack('>IIIIIBB', 0, len(samples), rate << 16, 0, 0, encoding, note)
    return head + header + samples


ICON = bytes((i * 37) & 0xFF for i in range(128))
CURSOR = bytes([0x80 >> (i % 8) for i in range(32)]) + b'\xff' * 32 + struct.pack('>hh', 3, 5)


# ---- Wrappers ---------------------------------------------------------------------------------

BINHEX_ALPHABET = b'!"#$%&\'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr'


def rle90(data):
    out = bytearray()
    i = 0
    while i < len(data):
        c = data[i]
        n = 1
        while i + n < len(data) and data[i + n] == c and n < 255:
            n += 1
        if c == 0x90:
            out += b'\x90\x00'
            n = 1
        elif n > 2:
            out += bytes([c, 0x90, n])
        else:
            out += bytes([c]) * n
        i += n
    return bytes(out)


def binhex(name, data, rsrc, preamble=b'(This file must be converted with BinHex 4.0)\r\r'):
    header = bytes([len(name)]) + name + b'\0' + b'STAKWILD' + b'\0\0' + struct.pack('>II', len(data), len(rsrc))
    crc = lambda b: struct.pack('>H', binascii.crc_hqx(b + b'\0\0', 0))
    stream = header + crc(header) + data + crc(data) + rsrc + crc(rsrc)
    packed = rle90(stream)
    text = bytearray()
    for i in range(0, len(packed), 3):
        group = packed[i:i + 3]
        value = int.from_bytes(group + b'\0' * (3 - len(group)), 'big')
        chars = [(value >> s) & 0x3F for s in (18, 12, 6, 0)][:len(group) + 1]
        text += bytes(BINHEX_ALPHABET[c] for c in chars)
    lines = b'\r'.join(bytes(text[i:i + 64]) for i in range(0, len(text), 64))
    return preamble + b':' + lines + b':\r'


def macbinary(name, data, rsrc):
    head = bytearray(128)
    head[1] = len(name)
    head[2:2 + len(name)] = name
    head[65:73] = b'STAKWILD'
    struct.pack_into('>II', head, 83, len(data), len(rsrc))
    pad = lambda b: b + b'\0' * (-len(b) % 128)
    return bytes(head) + pad(data) + pad(rsrc)


# ---- The fixtures -----------------------------------------------------------------------------

def sample(fmt=2):
    """A stack of 400 x 300 with one background and three card blocks, two of them in the page."""
    bg_parts = [
        part(2, 1, (10, 10, 210, 110), second=0x20, style=7, font=3, size=10, text_height=13, name=b'Notes'),
        part(1, 2, (220, 10, 320, 30), second=0x10, style=5, icon=1000, name=b'Check'),
    ]
    bg_records = [contents(fmt, 1, b'shared')]
    card_parts = [
        part(1, 3, (10, 200, 90, 230), first=0x01, second=0x80, style=3, icon=1000, align=1, name=b'Known'),
        part(1, 4, (100, 200, 180, 230), first=0x80, second=0x80, style=0, icon=4242, name=b'Other'),
        part(1, 5, (190, 200, 270, 230), second=0x83, style=0, icon=2000, name=b'Mine'),
        part(2, 6, (10, 240, 110, 290), style=0, name=b'Plain'),
        part(1, 7, (280, 200, 390, 220), second=0x10, style=11, title=40, icon=2, name=b'Pop'),
        part(3, 9, (0, 0, 1, 1)),
    ]
    first = card(fmt, 1001, 500, card_parts,
                 [contents(fmt, -1, b'Hello\rWorld', [(0, 1), (5, 2)]), contents(fmt, -2, b'1'),
                  contents(fmt, 6, b'caf\x8e'), contents(fmt, 3, b'Go')],
                 name=b'Caf\x8e', script=b'on mouseUp\r  if 1 \xad 2 and 1 \xb2 2 and 2 \xb3 1 then \xc2\r    beep\rend mouseUp', bitmap=3000)
    second = card(fmt, 1002, 500, [], [contents(fmt, -1, b'Second'), contents(fmt, -2, b'0')], name=b'Two',
                  bitmap=3001, flags=0x20)
    absent = card(fmt, 1003, 500, [], [], name=b'Absent')
    picture = encode_picture(rows_of(PICTURE))
    mask = encode_picture(rows_of(MASK))
    blocks = [
        stak(fmt, 400, 300, b'on openStack\rend openStack'),
        list_block(fmt, 6),
        font_table([(3, b'Geneva'), (4, b'Chicago')]),
        style_table([(1, 3, 0x0100, 14), (2, 4, 0xFFFF, 9)]),
        background(fmt, 500, bg_parts, bg_records, name=b'Bg'),
        page([(1002, False), (1001, True)]),
        first, second, absent,
        bitmap(fmt, 3000, (20, 32, 32, 96), picture, (20, 32, 33, 96), mask),
        bitmap(fmt, 3001, (0, 0, 12, 64), picture),
        tail(),
    ]
    return b''.join(blocks)


def resources():
    return resource_fork([
        (b'ICON', 2000, b'Star', ICON),
        (b'ICON', 2001, None, bytes(reversed(ICON))),
        (b'CURS', 128, b'Hand', CURSOR),
        (b'snd ', 129, b'Beep', sound(bytes(range(256)) * 4, 11025, note=72)),
        (b'snd ', 130, b'Packed', sound(bytes(64), 22050, encoding=0xFE)),
        (b'STR ', 131, b'Note', b'\x05hello'),
    ])


def repeated(fmt=2):
    """Ids met twice: a second BKGD block of id 500, a second CARD block of id 1001, card 1001 twice
    in the page, and the picture 3001 shown by both cards."""
    blocks = [
        stak(fmt, 200, 100, b''),
        list_block(fmt, 6),
        background(fmt, 500, name=b'First Bg'),
        background(fmt, 500, name=b'Second Bg'),
        page([(1001, False), (1002, False), (1001, True)]),
        card(fmt, 1001, 500, name=b'First', bitmap=3001),
        card(fmt, 1002, 500, name=b'Two', bitmap=3001),
        card(fmt, 1001, 500, name=b'Again'),
        bitmap(fmt, 3001, (0, 0, 12, 64), encode_picture(rows_of(PICTURE))),
        tail(),
    ]
    return b''.join(blocks)


def oversized(fmt=2):
    """Pictures past 2^24 pixels with the decoder's spare rows: one just past (4096 x 4033), one far
    past (32768 x 32767), a small one with a mask just past, each on its own card; the fourth
    card's small picture is built."""
    blocks = [
        stak(fmt, 200, 100, b''),
        list_block(fmt, 6),
        page([(1001, False), (1002, False), (1004, False), (1003, False)]),
        card(fmt, 1001, 0, name=b'Just', bitmap=3002),
        card(fmt, 1002, 0, name=b'Far', bitmap=3003),
        card(fmt, 1004, 0, name=b'Mask', bitmap=3004),
        card(fmt, 1003, 0, name=b'Small', bitmap=3001),
        bitmap(fmt, 3002, (0, 0, 4033, 4096), b'\x81' * 4),
        bitmap(fmt, 3003, (0, 0, 32767, 32767), b'\x81' * 4),
        bitmap(fmt, 3004, (0, 0, 12, 64), encode_picture(rows_of(PICTURE)), (0, 0, 4033, 4096), b'\x81' * 4),
        bitmap(fmt, 3001, (0, 0, 12, 64), encode_picture(rows_of(PICTURE))),
        tail(),
    ]
    return b''.join(blocks)


def main():
    folder = sys.argv[1]
    data = sample()
    rsrc = resources()
    files = {
        'sample.stak': data,
        'sample.hqx': binhex(b'Sample', data, rsrc),
        'later.hqx': binhex(b'Sample', data, rsrc, b'From: someone\r\rconverted with BinHex 4.0 here\r\r'),
        'nomark.hqx': binhex(b'Sample', data, rsrc, b'From: someone\r\r'),
        'sample.bin': macbinary(b'Sample', data, rsrc),
        'format1.stak': b''.join([stak(1, 640, 480, b''), card(1, 7, 0, [part(2, 1, (0, 0, 99, 19), name=b'F')],
                                                        [contents(1, 1, b'x\ry'), contents(1, 2, b'dropped')],
                                                        name=b'One'),
                                  block(b'FREE', 0, bytes(1024)), tail()]),
        'repeated.stak': repeated(),
        'oversized.stak': oversized(),
    }
    for name, content in files.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(content)
    # The pictures as they must come out, from the source bitmaps: B opaque black, W opaque white,
    # . transparent. The first card's picture lies in its mask's rows, one row taller; the second
    # card's has no mask, so only its black pixels show.
    masked = []
    for y, mask_row in enumerate(MASK):
        image_row = PICTURE[y] if y < len(PICTURE) else '.' * 64
        masked.append(''.join('B' if i == '#' else 'W' if m == '#' else '.' for i, m in zip(image_row, mask_row)))
    plain = [''.join('B' if c == '#' else '.' for c in row) for row in PICTURE]
    with open(os.path.join(folder, 'masked.txt'), 'w') as out:
        out.write('\n'.join(masked) + '\n')
    with open(os.path.join(folder, 'plain.txt'), 'w') as out:
        out.write('\n'.join(plain) + '\n')


if __name__ == '__main__':
    main()
