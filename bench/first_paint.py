#!/usr/bin/env python3
"""Launch to first paint, as a whole process, against wish drawing the same window.

Each subject is started under a private Xvfb whose root is a light green that neither draws, and
the clock stops when the X server shows the first painted pixel of a button (dark label ink
inside the first button's rectangle) or, for the empty window, any pixel of the window off the
root's green. The screen is
read with XGetImage in a tight loop, so what is timed is what a person would see. Runs of the
subjects alternate; the minimum and median of each and their ratios to wish's are printed.

    bench/first_paint.py [--runs N] ENGINE [ENGINE...]

ENGINE is a built engine (build/X/engine/zovalin); its zv-capsule and zv-pack are taken from
build/X/tools. Needs Xvfb, xsetroot and wish (Debian's tk).
"""
import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# The window: 200 buttons in 10 columns of 20 rows, 64 x 24 each with a gap of 2 round them,
# the window's content at (100, 100) on the screen.
COLUMNS, ROWS, CELL_W, CELL_H = 10, 20, 64, 24
LEFT, TOP = 100, 100
WIDTH, HEIGHT = COLUMNS * CELL_W, ROWS * CELL_H


def button_rects():
    for n in range(COLUMNS * ROWS):
        col, row = n % COLUMNS, n // COLUMNS
        yield n + 1, col * CELL_W + 2, row * CELL_H + 1, CELL_W - 4, CELL_H - 2


def engine_script(buttons):
    lines = ['script "Bench"', 'on preOpenStack',
             '  set the rect of this stack to %d,%d,%d,%d' % (LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT)]
    if buttons:
        lines += ['  repeat with n = 1 to %d' % (COLUMNS * ROWS),
                  '    create button ("B" & n)',
                  '    put ((n - 1) mod %d) * %d + 2 into x' % (COLUMNS, CELL_W),
                  '    put ((n - 1) div %d) * %d + 1 into y' % (COLUMNS, CELL_H),
                  '    set the rect of it to x, y, x + %d, y + %d' % (CELL_W - 4, CELL_H - 2),
                  '  end repeat']
    lines += ['  set the visible of this stack to true', 'end preOpenStack']
    return '\n'.join(lines) + '\n'


def wish_script(buttons):
    lines = ['wm geometry . %dx%d+%d+%d' % (WIDTH, HEIGHT, LEFT, TOP)]
    if buttons:
        lines += ['for {set n 1} {$n <= %d} {incr n} {' % (COLUMNS * ROWS),
                  '  button .b$n -text B$n -padx 0 -pady 0',
                  '  place .b$n -x [expr {(($n - 1) %% %d) * %d + 2}] -y [expr {(($n - 1) / %d) * %d + 1}]'
                  ' -width %d -height %d' % (COLUMNS, CELL_W, COLUMNS, CELL_H, CELL_W - 4, CELL_H - 2),
                  '}']
    return '\n'.join(lines) + '\n'


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int),
                ('red_mask', ctypes.c_ulong), ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong),
                ('obdata', ctypes.c_void_p), ('create_image', ctypes.c_void_p),
                ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class Screen:
    def __init__(self, display):
        self.x = ctypes.CDLL('libX11.so.6')
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise SystemExit('cannot open display ' + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def pixels(self, box):
        # The box's pixels as (r, g, b) rows, straight from the server.
        x, y, w, h = box
        image = self.x.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)
        im = image.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        rows = [[(raw[r * im.bytes_per_line + 4 * c + 2], raw[r * im.bytes_per_line + 4 * c + 1],
                  raw[r * im.bytes_per_line + 4 * c]) for c in range(w)] for r in range(h)]
        im.destroy_image(image)
        return rows


def inked(rows):
    return any(r * 299 + g * 587 + b * 114 < 110000 for row in rows for r, g, b in row)


ROOT = (128, 255, 128)


def off_root(rows):
    return any((r, g, b) != ROOT for row in rows for r, g, b in row)


def start_server():
    for attempt in range(20):
        number = 400 + (os.getpid() * 7 + attempt * 131) % 3000
        if os.path.exists('/tmp/.X11-unix/X%d' % number) or os.path.exists('/tmp/.X%d-lock' % number):
            continue
        server = subprocess.Popen(['Xvfb', ':%d' % number, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
                                   '-noreset'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(500):
            if server.poll() is not None:
                break
            if os.path.exists('/tmp/.X11-unix/X%d' % number):
                subprocess.run(['xsetroot', '-display', ':%d' % number, '-solid', '#%02x%02x%02x' % ROOT], check=True)
                return server, ':%d' % number
            time.sleep(0.01)
        server.kill()
    raise SystemExit('no Xvfb could be started')


def pack(engine, script, folder, name):
    tools = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(engine))), 'tools')
    stack, capsule, program = (os.path.join(folder, name + suffix) for suffix in ('.zv', '.capsule', ''))
    with open(stack, 'w') as f:
        f.write(script)
    subprocess.run([os.path.join(tools, 'zv-capsule'), capsule, 'prologue', 'main', stack, 'digest', 'end'], check=True)
    subprocess.run([os.path.join(tools, 'zv-pack'), engine, program, '--project', capsule], check=True)
    return [program]


def time_one(screen, command, env, box, seen, bound=20.0):
    # Seconds from launch until the box shows what `seen` looks for; the process is then ended
    # and its window waited away.
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = None
    while time.monotonic() - start < bound:
        if seen(screen.pixels(box)):
            took = time.monotonic() - start
            break
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    gone = time.monotonic()
    while off_root(screen.pixels(box)) and time.monotonic() - gone < 5:
        time.sleep(0.005)
    if took is None:
        raise SystemExit('%s showed nothing in %g s' % (command[0], bound))
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--runs', type=int, default=7)
    parser.add_argument('engines', nargs='+')
    options = parser.parse_args()
    if shutil.which('wish') is None:
        raise SystemExit('wish is missing (apt-get install tk)')
    folder = tempfile.mkdtemp(prefix='zv-first-paint-')
    server, display = start_server()
    try:
        env = dict(os.environ, DISPLAY=display)
        screen = Screen(display)
        _, bx, by, bw, bh = next(button_rects())
        cases = {'200 buttons': ((LEFT + bx, TOP + by, bw, bh), inked),
                 'empty window': ((LEFT + WIDTH // 2 - 20, TOP + HEIGHT // 2 - 10, 40, 20), off_root)}
        subjects = {}
        for case in cases:
            buttons = case == '200 buttons'
            tcl = os.path.join(folder, 'wish-%d.tcl' % buttons)
            with open(tcl, 'w') as f:
                f.write(wish_script(buttons))
            subjects[case] = [('wish', ['wish', tcl])]
            for i, engine in enumerate(options.engines):
                subjects[case].append((engine, pack(engine, engine_script(buttons), folder, 'e%d-%d' % (i, buttons))))
        times = {(case, name): [] for case in cases for name, _ in subjects[case]}
        for _ in range(options.runs):
            for case, (box, seen) in cases.items():
                for name, command in subjects[case]:
                    times[(case, name)].append(time_one(screen, command, env, box, seen))
        for case in cases:
            base = statistics.median(times[(case, 'wish')])
            print('%s (%d runs):' % (case, options.runs))
            for name, _ in subjects[case]:
                t = times[(case, name)]
                print('  %-50s min %.3f s  median %.3f s  median/wish %.2f' %
                      (name, min(t), statistics.median(t), statistics.median(t) / base))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
