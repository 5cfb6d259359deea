#!/usr/bin/env python3
# Whole-process workloads: each NAME.zvs (a startUp body, or a whole script when it has its own
# startUp) is packed into a copy of each engine given and run with "-ui", beside NAME.tcl run by
# tclsh with the same work and size, alternating engine and Tcl run by run. For every workload
# and size it prints the wall time (min and median) and the largest resident size (GNU time's %M
# of one more run, apart: the wrapper's own start would weigh on every short run's time) of each
# side, each engine's ratios to Tcl, and each side's growth from 1x to 10x the size (median time at
# 10x over median time at 1x). Every side must print the same check value.
# The image workloads' peer is Tk (tclsh with Tk, on a virtual display of its own), which reads
# no BMP: it makes its photo of the PPM of the same pixels (of their PNG for a BMP with alpha; of
# the GIF itself for a GIF), and keeps no coded form, so the paint compression and the reads of
# the text are the engine's alone.
#   bench/whole/run.py --engine after=build/release/engine/zovalin \
#       --engine before=/work/before/build/release/engine/zovalin [--runs 5] [--only char_walk]
import argparse, os, shutil, statistics, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# name, script, substitutions at 1x: N at 10x is ten times N, or N10 where the work is not linear
# in N (fib(25) is 11 times fib(20)); binfile's and image's N is the file's size in MB.
WORKLOADS = [
    ('start', 'start', {'N': 1}),
    ('char_walk unicode', 'char_walk', {'N': 2000, 'KIND': 'unicode'}),
    ('char_walk native', 'char_walk', {'N': 2000, 'KIND': 'native'}),
    ('arrays', 'arrays', {'N': 100000}),
    ('for_each_char native', 'for_each_char', {'N': 1000000, 'KIND': 'native'}),
    ('for_each_char unicode', 'for_each_char', {'N': 1000000, 'KIND': 'unicode'}),
    ('sort', 'sort', {'N': 50000}),
    ('concat', 'concat', {'N': 100000}),
    ('replace', 'replace', {'N': 10000}),
    ('offset', 'offset', {'N': 10000}),
    ('fib', 'fib', {'N': 20, 'N10': 25}),
    ('line_reverse', 'line_reverse', {'N': 2000}),
    ('binfile', 'binfile', {'N': 5}),
    ('image bmp', 'image', {'N': 8.5, 'KIND': 'bmp', 'PAINT': 'rle', 'READS': 0}),
    ('image ppm', 'image', {'N': 8.5, 'KIND': 'ppm', 'PAINT': 'rle', 'READS': 0}),
    ('image bmp png', 'image', {'N': 8.5, 'KIND': 'bmp', 'PAINT': 'png', 'READS': 0}),
    ('image bmp jpeg', 'image', {'N': 8.5, 'KIND': 'bmp', 'PAINT': 'jpeg', 'READS': 0}),
    ('image bmp gif', 'image', {'N': 8.5, 'KIND': 'bmp', 'PAINT': 'gif', 'READS': 0}),
    ('image gif', 'image', {'N': 8.5, 'KIND': 'gif', 'PAINT': 'rle', 'READS': 0}),
    ('image alpha bmp', 'image', {'N': 8.5, 'KIND': 'alpha.bmp', 'PAINT': 'rle', 'READS': 0}),
    ('image bmp text', 'image', {'N': 8.5, 'KIND': 'bmp', 'PAINT': 'rle', 'READS': 3}),
]

# The workloads that read files made in the scratch folder, which their Tcl side is given.
FILES = ('binfile', 'image')

# Writes in.bmp and in.ppm of one square picture of noise of about n MB (3 bytes a pixel), with
# the system's python3, which has PIL; for the kind alpha.bmp, in.alpha.bmp (a BMP whose header's
# masks name an alpha byte, so a third larger) and in.png of noise in every channel; for the kind
# gif, in.gif of the noise too, in 200 colours.
PICTURE = """
import os, struct, sys
from PIL import Image
side = int((float(sys.argv[1]) * (1 << 20) / 3) ** 0.5)
folder = sys.argv[2]
if sys.argv[3] == 'alpha.bmp':
    im = Image.frombytes('RGBA', (side, side), os.urandom(side * side * 4))
    im.save(os.path.join(folder, 'in.png'), compress_level=1)
    raw = im.tobytes('raw', 'BGRA', 0, -1)
    info = struct.pack('<IiiHHIIiiII', 108, side, side, 1, 32, 3, len(raw), 2835, 2835, 0, 0)
    info += struct.pack('<IIII', 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + b'sRGB' + bytes(48)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(raw), 0, 0, 14 + len(info))
    with open(os.path.join(folder, 'in.alpha.bmp'), 'wb') as f:
        f.write(head + info + raw)
else:
    im = Image.frombytes('RGB', (side, side), os.urandom(side * side * 3))
    for kind in ('bmp', 'ppm'):
        im.save(os.path.join(folder, 'in.' + kind))
    if sys.argv[3] == 'gif':
        im.quantize(200).save(os.path.join(folder, 'in.gif'))
"""


def start_display():
    """A virtual display for Tk: its name and its process."""
    for number in range(90, 120):
        if not os.path.exists('/tmp/.X11-unix/X%d' % number) and not os.path.exists('/tmp/.X%d-lock' % number):
            server = subprocess.Popen(['Xvfb', ':%d' % number, '-screen', '0', '640x480x24', '-nolisten', 'tcp'],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while not os.path.exists('/tmp/.X11-unix/X%d' % number) and time.monotonic() < deadline:
                time.sleep(0.05)
            return ':%d' % number, server
    raise RuntimeError('no free display number')


def pack(tools, engine, script, folder):
    stack, capsule, program = (os.path.join(folder, n) for n in ('road.zv', 'project.capsule', 'road'))
    if 'on startUp' not in script:
        script = 'on startUp\n' + script + '\n  quit 0\nend startUp\n'
    with open(stack, 'w') as f:
        f.write('script "Road"\n' + script)
    subprocess.run([os.path.join(tools, 'zv-capsule'), capsule, 'prologue', 'main', stack, 'digest', 'end'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(tools, 'zv-pack'), engine, program, '--project', capsule], check=True,
                   stdout=subprocess.DEVNULL)
    return program


def timed(command, timeout, env=None):
    """Wall time and output of one run, spawned straight from here."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env)
        # A wait with a timeout polls, in steps that would round every short run's time.
        timer = threading.Timer(timeout, process.kill)
        timer.start()
        process.wait()
        elapsed = time.monotonic() - start
        timer.cancel()
        if elapsed >= timeout:
            raise subprocess.TimeoutExpired(command, timeout)
        out.seek(0)
        return elapsed, out.read().decode('utf-8', 'replace').strip()


def peak(command, timeout, env=None):
    """The largest resident size (KB) of one run. A child of this process would count this
    process's own size from before its exec, so a small wrapper starts it."""
    result = subprocess.run(['/usr/bin/time', '-f', '%M'] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, timeout=timeout, env=env)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--engine', action='append', required=True, help='label=path')
    parser.add_argument('--tools', default=os.path.join(ROOT, 'build/release/tools'))
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--only', action='append')
    parser.add_argument('--timeout', type=int, default=600)
    args = parser.parse_args()
    engines = [tuple(e.split('=', 1)) for e in args.engine]
    scratch = tempfile.mkdtemp(prefix='zv-whole-', dir='/var/tmp')
    display = None
    try:
        for label, name, subs in WORKLOADS:
            if args.only and not any(o in label for o in args.only):
                continue
            medians = {}
            for scale in (1, 10):
                values = dict(subs, N=subs.get('N10', subs['N'] * 10) if scale == 10 else subs['N'], DIR=scratch)
                if name == 'binfile':
                    with open(os.path.join(scratch, 'in.bin'), 'wb') as f:
                        f.write(os.urandom(values['N'] << 20))
                tcl_env = None
                if name == 'image':
                    subprocess.run(['/usr/bin/python3', '-c', PICTURE, str(values['N']), scratch, values['KIND']],
                                   check=True)
                    if display is None:
                        display = start_display()
                    tcl_env = dict(os.environ, DISPLAY=display[0])
                text = open(os.path.join(HERE, name + '.zvs')).read()
                for key, value in values.items():
                    text = text.replace('@%s@' % key, str(value))
                sides = []
                for side, engine in engines:
                    folder = os.path.join(scratch, side)
                    os.makedirs(folder, exist_ok=True)
                    sides.append((side, [pack(args.tools, engine, text, folder), '-ui']))
                tcl_args = [str(values['N'])] + ([values['KIND']] if 'KIND' in values else []) + \
                           ([scratch] if name in FILES else [])
                sides.append(('tcl', ['tclsh', os.path.join(HERE, name + '.tcl')] + tcl_args))
                results = {side: [] for side, _ in sides}
                checks = {}
                for _ in range(args.runs):
                    for side, command in sides:
                        elapsed, out = timed(command, args.timeout, tcl_env if side == 'tcl' else None)
                        results[side].append(elapsed)
                        checks[side] = out
                peaks = {side: peak(command, args.timeout, tcl_env if side == 'tcl' else None)
                         for side, command in sides}
                if len(set(checks.values())) != 1:
                    print('%s x%d: the check values differ: %s' % (label, scale, checks), file=sys.stderr)
                tcl_min = min(results['tcl'])
                tcl_med = statistics.median(results['tcl'])
                tcl_rss = peaks['tcl']
                row = ['%-22s x%-2d' % (label, scale)]
                for side, _ in sides:
                    times = results[side]
                    rss = peaks[side]
                    medians.setdefault(side, {})[scale] = statistics.median(times)
                    cell = '%s %.3f/%.3fs %dMB' % (side, min(times), statistics.median(times), rss // 1024)
                    if side != 'tcl':
                        cell += ' (x%.2f/x%.2f, mem x%.2f)' % (min(times) / tcl_min,
                                                              statistics.median(times) / tcl_med, rss / tcl_rss)
                    row.append(cell)
                print('  '.join(row), flush=True)
            growth = '  '.join('%s %.1f' % (side, m[10] / m[1]) for side, m in medians.items())
            print('%-26s growth 1x->10x: %s' % (label, growth), flush=True)
    finally:
        if display is not None:
            display[1].terminate()
            display[1].wait()
        shutil.rmtree(scratch)


if __name__ == '__main__':
    main()
