// The demo installer's window under a virtual X server: started without "-ui" it shows its
// welcome card; xdotool clicks through the cards, types the target folder into the field and
// presses Return on the finish card. Every card as the server shows it matches a capture kept
// in the repository, the progress bar is seen to grow while the members are extracted, the
// installer quits with 0 and the target folder holds exactly the manifest's files with their
// bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "display/xvfb.h"
#include "e2e/demo_manifest.h"
#include "e2e/process.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
// Where the buttons of the bottom row and the folder field are, in the window.
constexpr int kRightButtonX = 415, kButtonY = 288, kFieldX = 200, kFieldY = 100;

class InstallerWindowTest : public ::testing::Test
{
protected:
    std::string folder_, installer_, window_;
    pid_t pid_ = -1;

    void SetUp() override
    {
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        char name[] = "/tmp/zv-installer-window-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        installer_ = folder_ + "/demo-installer";
        std::string command = Quoted(kDemo + "/pack") + " " + Quoted(ZV_ZOVALIN) + " " + Quoted(installer_) +
                              " --tools " + Quoted(ZV_TOOLS_DIR);
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    void TearDown() override
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            FinishProgram(pid_, folder_);
        }
        RemoveTree(folder_);
    }

    // The installer's stack window: the shown window of the process that is as wide as its
    // cards (GTK's own windows are not shown).
    std::string FindWindow()
    {
        for (int attempt = 0; attempt < 200; attempt++)
        {
            std::string ids = xvfb::Tool("xdotool search --onlyvisible --pid " + std::to_string(pid_));
            size_t start = 0;
            while (start < ids.size())
            {
                size_t end = ids.find('\n', start);
                std::string id = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? ids.size() : end + 1;
                if (!id.empty() && isdigit(static_cast<unsigned char>(id[0])) &&
                    xvfb::NumberAfter(xvfb::Tool("xwininfo -id " + id), "Width: ") == 480)
                    return id;
            }
            usleep(50000);
        }
        return "";
    }

    std::string Capture(const std::string &name)
    {
        std::string path = folder_ + "/" + name + ".png";
        std::string out = xvfb::Tool("import -window " + window_ + " png:" + path);
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << out;
        return path;
    }

    // The number of pixels of the capture more than 48 off the reference in any channel (or
    // the whole window when the sizes differ). ZV_WRITE_REFERENCES set writes the capture as
    // the reference instead.
    int PixelsOffReference(const std::string &capture, const std::string &name)
    {
        std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/e2e/references/" + name + ".png";
        std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "shot.save(sys.argv[2])\n" : "";
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "shot = Image.open(sys.argv[1]).convert('RGB')\n" + write +
                "a = np.asarray(shot).astype(np.int64)\n"
                "b = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(np.int64)\n"
                "print(int((np.abs(a - b).max(axis=2) > 48).sum()) if a.shape == b.shape else a.size)\n",
            {capture, reference});
        EXPECT_EQ(lines.size(), 1u);
        return lines.size() == 1 ? atoi(lines[0].c_str()) : 1 << 30;
    }

    // Captures until the window matches the reference (the card may still be drawing), at
    // most five seconds; the pixels off in the last capture.
    int SettlesOnReference(const std::string &name)
    {
        int off = 1 << 30;
        for (int attempt = 0; attempt < 50 && off > kTolerance; attempt++)
        {
            if (attempt > 0)
                usleep(100000);
            off = PixelsOffReference(Capture(name), name);
        }
        return off;
    }

    // The card's latest capture judged from the rectangles the installer's script gives its
    // controls: the heading at the left of its line box (20, 16, 440, 24) and nothing right of
    // it; the body's lines in theirs; the bottom-row buttons (90 × 24 from x 270 or 370 at y 276)
    // framed, each with its label in its middle and none where no button is; the folder field
    // (20, 88, 440, 24) white, empty but for its caret or holding the typed text at its left; the
    // progress bar full and the log a line per member and the summary. Every control follows the
    // theme: the heading takes no focus (no frame round its line box), the folder field and the
    // log (20, 88, 440, 176) have the theme's rounded frame (neither black nor square: their
    // corners show the card), and the bar has no black bevel along its top and left edges. A
    // fault is painted in for each check.
    void ExpectCardLooks(const std::string &name, const std::vector<int> &buttons, int body_lines)
    {
        std::string geometry = "card, body_lines, buttons = '" + name + "', " + std::to_string(body_lines) + ", [";
        for (int left : buttons)
            geometry += std::to_string(left) + ", ";
        geometry += "]\n";
        const char *check = R"PY(
back = at(a, 10, 200)
cols = inked_cols(a, (20, 16, 440, 24), back, 60)
want(cols and 20 <= cols[0] <= 30, 'the heading at the left of its line: %s' % cols[:1])
want(ink(a, (20, 0, 440, 14), back, 60) == 0, 'nothing above the heading')
want(ink(a, (300, 14, 162, 28), back, 60) == 0, 'nothing right of the heading: no focus frame')
if body_lines:
    # The folder card's body is one line box high, its field below.
    high = 24 if card.startswith('installer_folder') else 64
    rows = inked_rows(a, (20, 56, 440, high), back, 60)
    bands = runs([y in rows for y in range(56, 56 + high)], 56)
    want(len(bands) == body_lines, 'the body in %d lines: %s' % (body_lines, bands))
for left in (270, 370):
    box = (left + 4, 280, 82, 16)
    shown = left in buttons
    face = at(a, left + 6, 282)
    labelled = dark(a, box, 110) >= 10
    want(labelled == shown, 'a labelled button at %d' % left if shown else 'no button at %d' % left)
    if shown:
        lc = inked_cols(a, box, face, 60)
        want(lc and abs((lc[0] + lc[-1] + 1) / 2 - (left + 45)) <= 3, 'the label in the middle of the button at %d' % left)
        want(ink(a, (left, 276, 90, 1), back, 20) > 60, 'the button at %d framed' % left)
framed = {'installer_folder': 24, 'installer_folder_typed': 24, 'installer_progress': 176}
if card in framed:
    x, y, w, h = 20, 88, 440, framed[card]
    for ex, ey in ((x + w // 2, y), (x + w // 2, y + h - 1), (x, y + h // 2), (x + w - 1, y + h // 2)):
        edge = at(a, ex, ey)
        want(not near(edge, back, 20) and luma(np.array(edge)) > 90, 'the field framed, not in black, at %d,%d: %s' % (ex, ey, edge))
    for cx, cy in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
        want(near(at(a, cx, cy), back, 24), 'the field frame rounded at %d,%d' % (cx, cy))
if card.startswith('installer_folder'):
    white = (255, 255, 255)
    want(like(a, (22, 90, 436, 20), white, 60) > 0.7, 'the field white')
    tc = inked_cols(a, (22, 90, 436, 20), white, 60)
    if card == 'installer_folder':
        # The field has the focus: its caret may show at its left.
        want(not tc or (tc[0] <= 30 and tc[-1] - tc[0] <= 2), 'the field empty: %s' % (tc[:1] + tc[-1:],))
    else:
        want(tc and tc[0] <= 30 and 40 <= tc[-1] - tc[0] <= 140, 'the typed text at the field left: %s' % (tc[:1] + tc[-1:],))
if card == 'installer_progress':
    bar = [x for x in range(20, 460) if at(a, x, 66)[2] > 150 and at(a, x, 66)[0] < 120]
    want(len(bar) > 400, 'the bar full: %d' % len(bar))
    want(dark(a, (20, 56, 440, 3), 50) == 0 and dark(a, (20, 56, 3, 20), 50) == 0, 'no black bevel on the bar')
    rows = inked_rows(a, (22, 90, 436, 172), (255, 255, 255), 60)
    want(len(runs([y in rows for y in range(90, 262)])) >= 6, 'a log line per member and the summary')
)PY";
        // The heading's dotted focus frame, 3 pixels inside its line box.
        const std::string dotted = "for x in range(23, 457, 2):\n    draw.point([(x, 19), (x, 36)], fill='black')\n"
                                   "for y in range(19, 37, 2):\n    draw.point([(23, y), (456, y)], fill='black')\n";
        std::vector<std::string> faults = {geometry + "move((20, 16, 300, 24), 40, 0, at(array(im), 10, 200))",
                                           geometry + "fill((374, 280, 82, 16), at(array(im), 376, 282))",
                                           geometry + dotted};
        if (name == "installer_folder" || name == "installer_folder_typed")
            faults.push_back(geometry + "draw.rectangle((20, 88, 459, 111), outline='black')");
        if (name == "installer_progress")
        {
            faults.push_back(geometry + "draw.rectangle((20, 88, 459, 263), outline='black')");
            faults.push_back(geometry + "draw.line((20, 57, 459, 57), fill='black')\ndraw.line((21, 57, 21, 75), fill='black')");
        }
        if (name == "installer_folder_typed")
            faults.push_back(geometry + "fill((22, 90, 200, 20), 'white')");
        if (name == "installer_folder")
            faults.push_back(geometry + "im.paste(im.crop((20, 16, 120, 36)), (24, 90))");
        if (name == "installer_progress")
            faults.push_back(geometry + "fill((240, 60, 210, 12), 'white')");
        if (body_lines)
            faults.push_back(geometry + "fill((20, 56, 440, 24), at(array(im), 10, 200))");
        SCOPED_TRACE(name);
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(folder_ + "/" + name + ".png", geometry + check, faults),
                                                 faults.size());
    }

    // How far the progress bar's fill reaches along the bar in each capture, in pixels (its blue
    // run on the bar's middle row).
    std::vector<int> ProgressFills(const std::vector<std::string> &captures)
    {
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "for path in sys.argv[1:]:\n"
            "    row = np.asarray(Image.open(path).convert('RGB')).astype(np.int64)[66, 22:458]\n"
            "    print(int(((row[:, 2] > 150) & (row[:, 0] < 120)).sum()))\n",
            captures);
        std::vector<int> fills;
        for (const std::string &line : lines)
            fills.push_back(atoi(line.c_str()));
        return fills;
    }

    void Click(int x, int y)
    {
        xvfb::Tool("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
                   " click 1");
    }

    // A few pixels may differ (antialiasing); a missing label or control is far more.
    static constexpr int kTolerance = 40;
};

TEST_F(InstallerWindowTest, ClicksThroughItsCardsAndInstalls)
{
    // The engine's current folder is the test's folder, so the typed target is the same on
    // every run and so are the cards that show it.
    pid_ = StartProgram("/bin/sh", {"-c", "cd " + Quoted(folder_) + " && exec ./demo-installer"}, folder_,
                        {.seconds = 120});
    ASSERT_GT(pid_, 0);
    window_ = FindWindow();
    ASSERT_FALSE(window_.empty()) << "the installer shows no window";
    EXPECT_LE(SettlesOnReference("installer_welcome"), kTolerance);
    ExpectCardLooks("installer_welcome", {370}, 3);

    Click(kRightButtonX, kButtonY);
    EXPECT_LE(SettlesOnReference("installer_folder"), kTolerance);
    ExpectCardLooks("installer_folder", {270, 370}, 1);
    // A click puts the caret in the field; the folder is typed there.
    Click(kFieldX, kFieldY);
    xvfb::Tool("xdotool type --window " + window_ + " --delay 20 demo-target");
    EXPECT_LE(SettlesOnReference("installer_folder_typed"), kTolerance);
    ExpectCardLooks("installer_folder_typed", {270, 370}, 1);

    // Install: the bar grows member by member, never back, to its end. Once the second member
    // is in, the installer is held while the window is captured, so that however slow the
    // captures are the bar drawn for the first member is seen between its ends; then the
    // window is captured as often as it can be until the last member is in, and judged.
    std::string target = folder_ + "/demo-target";
    Click(kRightButtonX, kButtonY);
    std::vector<std::string> captures;
    bool held = false;
    for (int attempt = 0, after = 0; attempt < 60000 && after < 5; attempt++)
    {
        bool last = access((target + "/settings.conf").c_str(), F_OK) == 0;
        after += last ? 1 : 0;
        if (!held && !last && access((target + "/sample.bin").c_str(), F_OK) == 0)
        {
            held = kill(pid_, SIGSTOP) == 0;
            captures.push_back(Capture("progress_held"));
            kill(pid_, SIGCONT);
        }
        else if (held || last)
            captures.push_back(Capture("progress_" + std::to_string(attempt)));
        else
            usleep(1000);
    }
    std::vector<int> fills;
    for (int fill : ProgressFills(captures))
        if (fills.empty() || fill != fills.back())
            fills.push_back(fill);
    ASSERT_FALSE(fills.empty());
    for (size_t i = 1; i < fills.size(); i++)
        EXPECT_GT(fills[i], fills[i - 1]);
    int between = 0;
    for (int fill : fills)
        between += fill > 0 && fill < 430 ? 1 : 0;
    EXPECT_GE(between, 1) << "the bar was never seen between its ends";
    // The log has a line per member and the summary, the bar is full.
    EXPECT_LE(SettlesOnReference("installer_progress"), kTolerance);
    ExpectCardLooks("installer_progress", {370}, 0);

    Click(kRightButtonX, kButtonY);
    EXPECT_LE(SettlesOnReference("installer_finish"), kTolerance);
    ExpectCardLooks("installer_finish", {370}, 2);
    // Return on the finish card does what Finish does.
    xvfb::Tool("xdotool key --window " + window_ + " Return");
    Outcome outcome = FinishProgram(pid_, folder_);
    pid_ = -1;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");

    std::vector<Entry> entries = ManifestEntries();
    ASSERT_EQ(entries.size(), 5u);
    for (const Entry &entry : entries)
    {
        std::string got, wanted;
        EXPECT_TRUE(ReadFile(target + "/" + entry.target, got)) << entry.target;
        ASSERT_TRUE(ReadFile(entry.source, wanted)) << entry.source;
        EXPECT_TRUE(got == wanted) << entry.target;
    }
}
} // namespace
