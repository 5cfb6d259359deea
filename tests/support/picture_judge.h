// Pictures judged by what must be seen, independently of the code that drew them: a check in
// Python looks at the places the test's geometry names (colours of marks and borders, ink in
// line boxes and none outside, shapes PIL draws from the same coordinates), and the same check is
// then shown copies of the picture, each with one fault painted in by PIL, and must reject each.
//
// The check is the body of `check(a)`: `a` is the picture as an (height, width, 3) int64 array,
// and `want(condition, what)` records `what` when the condition fails. A fault is statements
// over `im` (a fresh copy, a PIL image) and `draw` (its ImageDraw), with the helpers below.
// Boxes are (x, y, width, height).
#pragma once

#include "support/python_judge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace picture_judge
{
// Joins a test's check and faults, both given as Python text, to these helpers to form one script,
// runs it through RunPython and reads the lines it prints back into a PictureVerdict. The printed
// lines are the only link between the two sides, so Program and ReadVerdict must agree on their
// form. Among the helpers, fill, move and flip work on the script's global im and draw, which
// Program binds afresh before each fault; they are for faults, as neither name exists yet when the
// check first runs on the real picture. Boxes may start off the picture: part cuts x = -3, w = 10
// to columns 0 to 6.
const char kHelpers[] = R"PY(
import sys
import numpy as np
from PIL import Image, ImageDraw

def array(im):
    return np.asarray(im.convert('RGB')).astype(np.int64)

def luma(a):
    return (a[..., 0] * 299 + a[..., 1] * 587 + a[..., 2] * 114) // 1000

def part(a, box):
    x, y, w, h = box
    return a[max(y, 0):y + h, max(x, 0):x + w]

def mean(a, box):
    return tuple(int(v) for v in part(a, box).reshape(-1, 3).mean(axis=0))

def at(a, x, y):
    return tuple(int(v) for v in a[y, x])

def near(colour, wanted, within=40):
    return all(abs(c - w) <= within for c, w in zip(colour, wanted))

def ink(a, box, background, within=40):
    # Pixels in the box that are not the background colour.
    p = part(a, box)
    return int((np.abs(p - np.array(background)).max(axis=2) > within).sum())

def dark(a, box, below=110):
    return int((luma(part(a, box)) < below).sum())

def like(a, box, colour, within=40):
    # The share of the box's pixels that are the colour.
    p = part(a, box)
    if p.size == 0:
        return 0.0
    return float((np.abs(p - np.array(colour)).max(axis=2) <= within).mean())

def inked_rows(a, box, background, within=40):
    # The rows of the box (as picture rows) holding a pixel off the background.
    x, y, w, h = box
    p = part(a, box)
    rows = (np.abs(p - np.array(background)).max(axis=2) > within).any(axis=1)
    return [y + i for i, r in enumerate(rows) if r]

def inked_cols(a, box, background, within=40):
    x, y, w, h = box
    p = part(a, box)
    cols = (np.abs(p - np.array(background)).max(axis=2) > within).any(axis=0)
    return [x + i for i, c in enumerate(cols) if c]

def agree(a, drawn, box, within=60):
    # The share of the box's pixels where the picture and a drawing made by PIL agree.
    p, q = part(a, box), part(array(drawn), box)
    return float((np.abs(p - q).max(axis=2) <= within).mean())

def same_ink(a, drawn, box, background, within=40):
    # The share of the box's pixels where the picture and a drawing made by PIL agree on what is
    # ink and what is background (edges drawn a little differently cost only their own pixels).
    p, q = part(a, box), part(array(drawn), box)
    bg = np.array(background)
    return float(((np.abs(p - bg).max(axis=2) > within) == (np.abs(q - bg).max(axis=2) > within)).mean())

def pointing(a, box, below=110):
    # The way a dark arrow glyph in the box points: its dark rows or columns widen away from
    # the tip. 'none' without a glyph.
    d = luma(part(a, box)) < below
    if d.sum() < 3:
        return 'none'
    rows = [int(r.sum()) for r in d if r.sum() > 0]
    cols = [int(c.sum()) for c in d.T if c.sum() > 0]
    if len(rows) <= len(cols):
        return 'up' if rows[0] < rows[-1] else 'down' if rows[0] > rows[-1] else 'flat'
    return 'left' if cols[0] < cols[-1] else 'right' if cols[0] > cols[-1] else 'flat'

def chevron(a, box, below=180):
    # The way an open arrow (a chevron) in the box points: where its middle row's ink lies
    # against its end rows'. 'none' without one.
    d = luma(part(a, box)) < below
    rows = [i for i in range(d.shape[0]) if d[i].any()]
    cols = [j for j in range(d.shape[1]) if d[:, j].any()]
    if len(rows) < 3 or len(cols) < 2:
        return 'none'
    mx = lambda i: np.flatnonzero(d[i]).mean()
    my = lambda j: np.flatnonzero(d[:, j]).mean()
    if len(rows) >= len(cols):
        middle, ends = mx(rows[len(rows) // 2]), (mx(rows[0]) + mx(rows[-1])) / 2
        return 'left' if middle < ends - 1 else 'right' if middle > ends + 1 else 'flat'
    middle, ends = my(cols[len(cols) // 2]), (my(cols[0]) + my(cols[-1])) / 2
    return 'up' if middle < ends - 1 else 'down' if middle > ends + 1 else 'flat'

def face_file(family):
    # The file fontconfig gives for a family, as the engine's text layer finds it.
    import subprocess
    return subprocess.run(['fc-match', '-f', '%{file}', family], capture_output=True, text=True).stdout

def set_text(size, text, face, pixels, x, baseline, fill=(0, 0, 0)):
    # The text as PIL sets it in the font file at the pixel size, its origin at (x, baseline).
    from PIL import ImageFont
    im = Image.new('RGB', size, 'white')
    ImageDraw.Draw(im).text((x, baseline), text, font=ImageFont.truetype(face, pixels), fill=fill, anchor='ls')
    return im

def ink_mask(a, within=100):
    return np.abs(a - 255).max(axis=2) > within

def ink_box(a, within=100):
    # (left, top, right, bottom) of the ink on white, the right and bottom exclusive; None without.
    ys, xs = np.nonzero(ink_mask(a, within))
    return (int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1) if len(xs) else None

def grown(mask):
    # The mask grown by a pixel each way.
    out = mask.copy()
    out[1:] |= mask[:-1]
    out[:-1] |= mask[1:]
    out[:, 1:] |= out[:, :-1].copy()
    out[:, :-1] |= out[:, 1:].copy()
    return out

def same_shape(a, b, within=100):
    # How far the ink of two pictures has one shape: each mask cut to its own box, the boxes laid
    # on each other at their top left, and the share of each one's ink within a pixel of the
    # other's (1 is the same shape; strokes set a pixel apart still count).
    ba, bb = ink_box(a, within), ink_box(b, within)
    if ba is None or bb is None:
        return 0.0
    ma = ink_mask(a, within)[ba[1]:ba[3], ba[0]:ba[2]]
    mb = ink_mask(b, within)[bb[1]:bb[3], bb[0]:bb[2]]
    h, w = max(ma.shape[0], mb.shape[0]), max(ma.shape[1], mb.shape[1])
    pa, pb = np.zeros((h, w), bool), np.zeros((h, w), bool)
    pa[:ma.shape[0], :ma.shape[1]] = ma
    pb[:mb.shape[0], :mb.shape[1]] = mb
    return float(min((pa & grown(pb)).sum() / pa.sum(), (pb & grown(pa)).sum() / pb.sum()))

def runs(flags, start=0):
    # The runs of true values as (first index + start, length).
    out, at = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and at is None:
            at = i
        elif not f and at is not None:
            out.append((at + start, i - at))
            at = None
    return out

def canvas(a, colour):
    im = Image.new('RGB', (a.shape[1], a.shape[0]), colour)
    return im, ImageDraw.Draw(im)

def fill(box, colour):
    x, y, w, h = box
    draw.rectangle((x, y, x + w - 1, y + h - 1), fill=colour)

def move(box, dx, dy, background):
    # The box's pixels moved by (dx, dy), the place they left filled with the background.
    x, y, w, h = box
    piece = im.crop((x, y, x + w, y + h))
    fill(box, background)
    im.paste(piece, (x + dx, y + dy))

def flip(box):
    x, y, w, h = box
    im.paste(im.crop((x, y, x + w, y + h)).transpose(Image.FLIP_TOP_BOTTOM), (x, y))
)PY";

// Turns the check's text into the body of a Python function by putting four spaces before each
// line. The body must itself start at column zero, or Python refuses the indentation, and it must
// not return on its own, since the failures are handed back by the line added at the end. Lines
// inside a multi-line Python string gain the four spaces too.
inline std::string Indented(const std::string &body)
{
    // The nested want appends to the list of the enclosing call, so each run of the check starts
    // with no failures. It records and goes on, so one run can report several. str() lets a check
    // pass a number or a tuple as what, and the caller can still treat the result as text.
    std::string out = "    failures = []\n"
                      "    def want(condition, what):\n"
                      "        if not condition:\n"
                      "            failures.append(str(what))\n";
    // getline drops the line ends and also yields a last line that has none, so the body may end
    // with or without a newline.
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line))
        out += "    " + line + "\n";
    // Indented like the body, this closes the function even when the body is empty.
    return out + "    return failures\n";
}

// Builds the script in the order it must run: helpers, check, load, the check of the real picture,
// then the faults. The load text has to bind picture and end with a newline, because the next
// statement is added straight after it.
inline std::string Program(const std::string &load, const std::string &check, const std::vector<std::string> &faults)
{
    // Each finding must stay on one output line, as ReadVerdict takes every line on its own; line
    // breaks inside a finding are therefore turned into spaces.
    std::string program = std::string(kHelpers) + "def check(a):\n" + Indented(check) + load +
                          "for f in check(array(picture)):\n    print('picture ' + f.replace('\\n', ' '))\n";
    // Every fault starts from a new copy of the picture, so faults do not add up and their order
    // does not matter. A fault's statements run at the top level, so they must start at column
    // zero, and a fault may also assign a new image to im, which is then the one checked. The
    // number printed last is how many wants failed: three failures for the third fault give "fault
    // 2 3".
    for (size_t i = 0; i < faults.size(); i++)
        program += "im = picture.convert('RGB').copy()\ndraw = ImageDraw.Draw(im)\n" + faults[i] +
                   "\nprint('fault " + std::to_string(i) + "', len(check(array(im))))\n";
    // Printed last, so it appears only if nothing before it raised an exception; a Python
    // traceback goes to standard error, which RunPython does not collect.
    return program + "print('done')\n";
}
} // namespace picture_judge

// The outcome of one run of the script. A default one, as returned when the pixel file cannot be
// opened, counts as not run, so an empty findings list means something only together with ran.
struct PictureVerdict
{
    // Set only by the script's closing "done" line, so it stays false when Python could not start
    // or stopped half way.
    bool ran = false;
    std::vector<std::string> picture; // what the check found wrong in the picture
    // Filled in the order the faults ran, so entry i belongs to fault i; it is shorter than the
    // fault list if the script stopped early. A zero means the check did not notice that fault.
    std::vector<int> rejected;        // for each fault, how many of the check's wants it failed
};

// Sorts the script's output by the prefix of each line. Anything unrecognised, such as a print
// left in a check, is kept as a finding marked "judge: ", so it shows up in the test's message and
// makes the expectation of no findings fail.
inline PictureVerdict ReadVerdict(const std::vector<std::string> &lines)
{
    PictureVerdict verdict;
    for (const std::string &line : lines)
    {
        // "done" must be the whole line; a finding with that text arrives as "picture done" and
        // cannot be mistaken for it. For a fault, the digits after the last space are the count:
        // in "fault 2 3" that space is at index 7, so atoi reads from index 8 and gives 3.
        if (line == "done")
            verdict.ran = true;
        else if (line.compare(0, 8, "picture ") == 0)
            verdict.picture.push_back(line.substr(8));
        else if (line.compare(0, 6, "fault ") == 0)
            verdict.rejected.push_back(atoi(line.c_str() + line.rfind(' ') + 1));
        else
            verdict.picture.push_back("judge: " + line);
    }
    return verdict;
}

// A picture kept in a file (a capture, a PNG).
inline PictureVerdict JudgePictureFile(const std::string &path, const std::string &check,
                                       const std::vector<std::string> &faults)
{
    // The path reaches the script as sys.argv[1]. RunPython puts it between single quotes for the
    // shell, so it must not contain one. The picture file is left in place for the caller.
    return ReadVerdict(
        RunPython(picture_judge::Program("picture = Image.open(sys.argv[1]).convert('RGB')\n", check, faults), {path}));
}

// Pixels as 32-bit words, alpha in the top byte and then red, green, blue (opaque pictures).
inline PictureVerdict JudgePicturePixels(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                                         const std::string &check, const std::vector<std::string> &faults)
{
    // The process id keeps test programs running at the same time apart; calls within one process
    // reuse the name one after another.
    std::string path = ::testing::TempDir() + "zv_picture_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    // The default verdict has ran false, so the expectation macro reports that the judge did not
    // run.
    if (file == nullptr)
        return {};
    // The words are written without a header or row padding, so pixels must hold exactly width *
    // height of them; with any other number the reshape in the script raises and the verdict stays
    // not run.
    fwrite(pixels.data(), 4, pixels.size(), file);
    fclose(file);
    // The shape is given as height, then width, because rows come first in the array. Each word is
    // read as little-endian, which matches what fwrite stores on a little-endian machine, and its
    // alpha is dropped: 0xFF102030 becomes red 16, green 32, blue 48.
    std::string load = "words = np.fromfile(sys.argv[1], dtype='<u4').reshape(" + std::to_string(height) + ", " +
                       std::to_string(width) +
                       ")\n"
                       "picture = Image.fromarray(np.dstack([(words >> 16) & 255, (words >> 8) & 255, words & 255])"
                       ".astype(np.uint8))\n";
    // RunPython returns only after it has read all the output and waited for the interpreter, so
    // the pixel file can be removed on the next line.
    PictureVerdict verdict = ReadVerdict(RunPython(picture_judge::Program(load, check, faults), {path}));
    std::remove(path.c_str());
    return verdict;
}

// Puts each finding on its own indented line, starting with the line break so that the text can
// follow a label directly. Without findings it is empty and adds nothing to the message.
inline std::string JoinedFindings(const std::vector<std::string> &findings)
{
    std::string text;
    for (const std::string &finding : findings)
        text += "\n  " + finding;
    return text;
}

// The picture shows what it must, and every copy with a fault painted in is rejected.
#define EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(verdict, fault_count)                                     \
    do                                                                                                     \
    {                                                                                                      \
        const PictureVerdict &verdict_ = (verdict);                                                        \
        EXPECT_TRUE(verdict_.ran) << "the judge did not run" << JoinedFindings(verdict_.picture);          \
        EXPECT_TRUE(verdict_.picture.empty()) << "the picture lacks:" << JoinedFindings(verdict_.picture); \
        ASSERT_EQ(verdict_.rejected.size(), size_t(fault_count));                                          \
        for (size_t fault_ = 0; fault_ < verdict_.rejected.size(); fault_++)                               \
            EXPECT_GT(verdict_.rejected[fault_], 0) << "painted-in fault " << fault_ << " passed the check"; \
    } while (false)
