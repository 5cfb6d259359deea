// Controls joining and leaving a card's layers in the built engine under a virtual X server,
// with the software compositor: a script creates a graphic over two others, sends it to the
// bottom, groups two, deletes the one between the bottom one and the rest, lifts the bottom one
// over the group, ungroups the two (which come back on top) and sends one of them to the bottom. After
// each key the capture is judged by PIL at points computed from the rectangles the script sets:
// the topmost rectangle holding a point gives its colour. A control left out of the picture, or
// one that stays after it left, shows the wrong colour; the capture before each step, which must
// differ from the step's picture somewhere, is the negative control.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/python_judge.h"

namespace
{
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;
const char kCard[] = "250,250,250";

const char kScript[] = R"SCRIPT(on preOpenStack
  set the rect of this stack to 100,100,500,400
  set the visible of this stack to true
end preOpenStack
on openStack
  set the compositorType of this stack to "Software"
  set the backgroundColor of this card to "250,250,250"
  box "Base", "0,150,400,300", "200,200,100"
  box "Red", "20,20,120,120", "200,30,40"
  box "Green", "160,100,280,220", "30,160,60"
  log "ready"
end openStack
command box pName, pRect, pColour
  create graphic pName
  set the style of it to "rectangle"
  set the filled of it to true
  set the lineSize of it to 0
  set the backgroundColor of it to pColour
  set the rect of it to pRect
end box
on keyDown k
  if k is "q" then quit 0
  if k is "c" then box "Blue", "120,60,220,160", "30,60,210"
  if k is "l" then set the layer of graphic "Blue" to 1
  if k is "g" then group graphic "Red" and graphic "Green"
  if k is "d" then delete graphic "Base"
  if k is "f" then set the layer of graphic "Blue" to 2
  if k is "u" then ungroup group 1
  if k is "b" then
    select empty
    set the layer of graphic "Green" to 1
  end if
  log k && the number of controls && the layer of graphic "Blue"
end keyDown
command log pText
  put pText & return after url ("file:" & FOLDER & "/log.txt")
end log
)SCRIPT";

struct Box
{
    std::string name;
    int left, top, right, bottom;
    std::string colour;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What the card shows at a point: the topmost box holding it (the list runs bottom to top).
std::string ColourAt(const std::vector<Box> &boxes, int x, int y)
{
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
        if (box->Holds(x, y))
            return box->colour;
    return kCard;
}

// The boxes with the eight black handles of each selected one on top: 8 pixels square, inside
// its corners and at the middles of its sides.
std::vector<Box> WithHandles(std::vector<Box> boxes, const std::vector<Box> &selected)
{
    for (const Box &b : selected)
        for (int x : {b.left, (b.left + b.right) / 2 - 4, b.right - 8})
            for (int y : {b.top, (b.top + b.bottom) / 2 - 4, b.bottom - 8})
                if (x != (b.left + b.right) / 2 - 4 || y != (b.top + b.bottom) / 2 - 4)
                    boxes.push_back({b.name + " handle", x, y, x + 8, y + 8, "0,0,0"});
    return boxes;
}

struct Point
{
    int x, y;
    bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};

// Points 4 inside each corner of every box and of every overlap of two, and their centres.
std::vector<Point> PointsOf(const std::vector<Box> &all)
{
    std::vector<Box> areas = all;
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size(); j++)
        {
            Box overlap = {"", std::max(all[i].left, all[j].left), std::max(all[i].top, all[j].top),
                           std::min(all[i].right, all[j].right), std::min(all[i].bottom, all[j].bottom), ""};
            if (overlap.right - overlap.left > 8 && overlap.bottom - overlap.top > 8)
                areas.push_back(overlap);
        }
    std::vector<Point> points;
    for (const Box &b : areas)
        for (Point p : {Point{b.left + 4, b.top + 4}, Point{b.right - 5, b.top + 4}, Point{b.left + 4, b.bottom - 5},
                        Point{b.right - 5, b.bottom - 5}, Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2}})
            if (p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight &&
                std::find(points.begin(), points.end(), p) == points.end())
                points.push_back(p);
    return points;
}

class LayerOrderWindowTest : public EngineWindowTest
{
protected:
    std::string Capture(const std::string &name) { return CaptureArea(name, kLeft, kTop, kWidth, kHeight); }


    // The points where the capture does not show what the boxes say.
    std::vector<std::string> Mismatches(const std::string &capture, const std::vector<Box> &boxes,
                                        const std::vector<Point> &points)
    {
        std::vector<std::string> seen = ColoursAtPoints(capture, points), wrong;
        if (seen.size() != points.size())
            return {"no colours read"};
        for (size_t i = 0; i < points.size(); i++)
            if (!ColoursNear(seen[i], ColourAt(boxes, points[i].x, points[i].y)))
                wrong.push_back(std::to_string(points[i].x) + "," + std::to_string(points[i].y) + ": " + seen[i] +
                                ", not " + ColourAt(boxes, points[i].x, points[i].y));
        return wrong;
    }

    // Polls (ten seconds at most) until the capture shows the boxes at every point.
    std::string WaitForPicture(const std::vector<Box> &boxes, const std::vector<Point> &points)
    {
        std::string capture;
        for (int pass = 0; pass < 100; pass++)
        {
            capture = Capture("step.png");
            if (Mismatches(capture, boxes, points).empty())
                break;
            usleep(100000);
        }
        return capture;
    }
};

struct Step
{
    const char *key;
    const char *log; // the key, the number of controls and the blue one's layer
    std::vector<Box> boxes;
};

TEST_F(LayerOrderWindowTest, ThePictureFollowsControlsJoiningAndLeavingTheLayers)
{
    const Box base = {"Base", 0, 150, 400, 300, "200,200,100"}, red = {"Red", 20, 20, 120, 120, "200,30,40"},
              green = {"Green", 160, 100, 280, 220, "30,160,60"}, blue = {"Blue", 120, 60, 220, 160, "30,60,210"};
    const Step steps[] = {
        {"c", "c 4 4", {base, red, green, blue}},
        {"l", "l 4 1", {blue, base, red, green}},
        {"g", "g 3 1", {blue, base, red, green}},
        {"d", "d 2 1", {blue, red, green}},
        {"f", "f 2 2", {red, green, blue}},
        // Ungrouped, the two come back on the card on top, selected, and the next key still answers.
        {"u", "u 3 1", WithHandles({blue, red, green}, {red, green})},
        {"b", "b 3 2", {green, blue, red}},
    };
    std::vector<Box> all = {base, red, green, blue};
    std::vector<Point> points = PointsOf(all);
    MakeFolder("zv-layer-order");
    ASSERT_FALSE(HasFatalFailure());
    Launch(kScript);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Box> shown = {base, red, green};
    std::string before = WaitForPicture(shown, points);
    std::vector<std::string> wrong = Mismatches(before, shown, points);
    EXPECT_TRUE(wrong.empty()) << "at the start: " << wrong[0];
    for (const Step &step : steps)
    {
        SCOPED_TRACE(step.key);
        bool changes = false;
        for (Point p : points)
            changes = changes || ColourAt(shown, p.x, p.y) != ColourAt(step.boxes, p.x, p.y);
        std::string previous = folder_ + "/before-" + step.key + ".png";
        xvfb::Tool("cp '" + before + "' '" + previous + "'");
        xvfb::Tool(std::string("xdotool key ") + step.key);
        ASSERT_TRUE(WaitForLog(std::string(step.log) + "\n")) << Log();
        std::string after = WaitForPicture(step.boxes, points);
        wrong = Mismatches(after, step.boxes, points);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " points wrong, first " << wrong[0];
        // The negative control: where the step changes the picture, the capture before it fails.
        if (changes)
            EXPECT_FALSE(Mismatches(previous, step.boxes, points).empty());
        shown = step.boxes;
        before = after;
        xvfb::Tool("cp '" + after + "' '" + folder_ + "/after-" + step.key + ".png'");
    }
}
} // namespace
