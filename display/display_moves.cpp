// Objects moving along a path: one record per moving object, kept in start order. Each pass of
// the wait advances every move from the time that has passed, so a move keeps its speed
// whatever the pass rate; locking moves stops the clock and unlocking shifts every segment's
// start by the time the lock lasted, so each move resumes where it stood.
#include <cmath>
#include <cstring>

#include "display/display.h"
#include "foundation/foundation.h"
#include "script/script_object.h"
#include "system/settings.h"
#include "system/system.h"
#include "script/screen_host.h"

struct ZVMovingObject
{
    ZVMovingObject *next;
    ZVScriptObject *object;
    // The path, copied: a move outlives the command that started it.
    ZVPoint *points;
    uint32_t segments;
    uint32_t current;
    int16_t target_x, target_y;
    double delta_x, delta_y;
    double start, duration;
    double speed;
    bool quiet;
    // The pass that last advanced the record, so a restarted pass steps no record twice.
    uint32_t pass;
};

namespace
{
uint32_t s_pass = 0;

ZVNameRef MoveStopped() { return ZVNameLookupCString("moveStopped"); }

double SegmentLength(const ZVMovingObject &move, uint32_t segment)
{
    double dx = double(move.points[segment + 1].x) - move.points[segment].x;
    double dy = double(move.points[segment + 1].y) - move.points[segment].y;
    return std::sqrt(dx * dx + dy * dy);
}

// Sets up the segment: its deltas, its duration at the move's speed and the top-left corner
// the object has at its end.
void EnterSegment(ZVMovingObject &move, uint32_t segment)
{
    move.current = segment;
    const ZVRectangle rect = move.object->getstoredrect();
    move.delta_x = double(move.points[segment + 1].x) - move.points[segment].x;
    move.delta_y = double(move.points[segment + 1].y) - move.points[segment].y;
    move.duration = move.speed > 0 ? SegmentLength(move, segment) / move.speed : 0;
    move.target_x = int16_t(move.points[segment + 1].x - rect.width / 2);
    move.target_y = int16_t(move.points[segment + 1].y - rect.height / 2);
}

// Puts the object's top-left corner at the place; true when it moved.
bool PlaceObject(ZVScriptObject *object, int32_t x, int32_t y)
{
    ZVRectangle rect = object->getstoredrect();
    if (rect.x == x && rect.y == y)
        return false;
    rect.x = int16_t(x);
    rect.y = int16_t(y);
    object->moverect(rect);
    return true;
}

bool PlaceCentre(ZVScriptObject *object, ZVPoint point)
{
    ZVRectangle rect = object->getstoredrect();
    return PlaceObject(object, point.x - rect.width / 2, point.y - rect.height / 2);
}

ZVMovingObject *Unlink(ZVDisplay *display, ZVScriptObject *object)
{
    for (ZVMovingObject **link = &display->moving; *link != nullptr; link = &(*link)->next)
        if ((*link)->object == object)
        {
            ZVMovingObject *move = *link;
            *link = move->next;
            return move;
        }
    return nullptr;
}

void DeleteMove(ZVMovingObject *move)
{
    ZVMemoryDeleteArray(move->points);
    ZVMemoryDelete(move);
}

// Advances one move to the time; true when the object moved. A finished move is unlinked and
// answered through r_finished.
bool StepMove(ZVDisplay *display, ZVMovingObject *move, double now, bool &r_finished)
{
    r_finished = false;
    ZVScriptObject *object = move->object;
    ZVRectangle rect = object->getstoredrect();
    bool over = move->start + move->duration <= now || (rect.x == move->target_x && rect.y == move->target_y);
    int32_t x, y;
    double overrun = 0;
    if (over)
    {
        x = move->target_x;
        y = move->target_y;
        overrun = now - (move->start + move->duration);
    }
    else
    {
        const ZVPoint &from = move->points[move->current];
        double elapsed = now - move->start;
        x = int32_t(from.x + elapsed * move->delta_x / move->duration) - rect.width / 2;
        y = int32_t(from.y + elapsed * move->delta_y / move->duration) - rect.height / 2;
    }
    bool moved = PlaceObject(object, x, y);
    if (!over)
        return moved;
    if (move->current + 1 < move->segments)
    {
        do
        {
            EnterSegment(*move, move->current + 1);
            overrun -= move->duration;
        } while (overrun > 0 && move->current + 1 < move->segments);
        move->duration = -overrun;
        move->start = now;
        return moved;
    }
    Unlink(display, object);
    r_finished = true;
    return moved;
}
} // namespace

void ZVDisplayMoveObject(ZVScriptObject *object, const ZVPoint *points, uint32_t count, double &x_seconds, bool quiet)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || object == nullptr || points == nullptr || count == 0)
        return;
    ZVDisplayStopMovingObject(object, false);
    if (count == 1)
    {
        // A path of one point has nowhere to go: the object is put there at once.
        PlaceCentre(object, points[0]);
        x_seconds = 0;
        return;
    }
    ZVMovingObject *move = nullptr;
    ZVPoint *copy = nullptr;
    if (!ZVMemoryNew(move) || !ZVMemoryNewArray(count, copy))
    {
        ZVMemoryDelete(move);
        return;
    }
    memcpy(copy, points, sizeof(ZVPoint) * count);
    *move = {};
    move->object = object;
    move->points = copy;
    move->segments = count - 1;
    move->quiet = quiet;
    move->pass = s_pass;

    double length = 0;
    for (uint32_t i = 0; i < move->segments; i++)
        length += SegmentLength(*move, i);
    if (x_seconds != 0)
        move->speed = length / x_seconds;
    else
    {
        move->speed = ZVMoveSpeed != 0 ? ZVMoveSpeed : 1;
        x_seconds = length / move->speed;
    }
    EnterSegment(*move, 0);
    PlaceCentre(object, points[0]);
    move->start = display->lockmoves != 0 ? display->locktime : ZVSystemGetCurrentTime();

    ZVMovingObject **end = &display->moving;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = move;
}

void ZVDisplayStopMovingObject(ZVScriptObject *object, bool finish)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || object == nullptr)
        return;
    ZVMovingObject *move = Unlink(display, object);
    if (move == nullptr)
        return;
    if (finish)
        PlaceCentre(object, move->points[move->segments]);
    DeleteMove(move);
}

bool ZVDisplayIsMoving() { return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->moving != nullptr; }

void ZVDisplayMoveStep(double now, double &x_next)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || display->lockmoves != 0 || display->moving == nullptr)
        return;
    double next = now + (ZVSyncRate != 0 ? ZVSyncRate : 20) / 1000.0;
    if (next < x_next)
        x_next = next;
    uint32_t pass = ++s_pass;
    bool moved = false;
    for (ZVMovingObject *move = display->moving; move != nullptr;)
    {
        if (move->pass == pass)
        {
            move = move->next;
            continue;
        }
        move->pass = pass;
        bool finished = false;
        moved |= StepMove(display, move, now, finished);
        if (!finished)
        {
            move = move->next;
            continue;
        }
        ZVScriptObject *object = move->object;
        bool quiet = move->quiet;
        DeleteMove(move);
        if (!quiet)
        {
            if (ZVLockMessages)
                display->AddMessage(object, MoveStopped(), nullptr, nullptr);
            else
                object->sendmessage(MoveStopped(), nullptr, false, false, false);
        }
        // The handler may have started, stopped or ended moves: start over, skipping the
        // records this pass has stepped.
        move = display->moving;
    }
    if (moved)
        ZVTheScreenHost.Get().UpdateScreen();
}

void ZVDisplaySetMovesLocked(bool locked)
{
    ZVDisplay *display = ZVDisplayCurrent;
    if (display == nullptr || (display->lockmoves != 0) == locked)
        return;
    double now = ZVSystemGetCurrentTime();
    if (locked)
        display->locktime = now;
    else
        for (ZVMovingObject *move = display->moving; move != nullptr; move = move->next)
            move->start += now - display->locktime;
    display->lockmoves = locked ? 1 : 0;
}

bool ZVDisplayMovingObjectsList(ZVStringRef &r_list)
{
    ZVDisplay *display = ZVDisplayCurrent;
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool first = true;
    for (ZVMovingObject *move = display != nullptr ? display->moving : nullptr; move != nullptr; move = move->next)
    {
        ZVStringRef long_id = nullptr;
        bool ok = move->object->getnameofkind(kZVObjectNameKindLongId, long_id) &&
                  ZVStringAppendFormat(list, first ? "%@" : "\n%@", long_id);
        ZVValueRelease(long_id);
        if (!ok)
        {
            ZVValueRelease(list);
            return false;
        }
        first = false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}

void ZVDisplayDeleteMoves(ZVDisplay *display)
{
    while (display->moving != nullptr)
    {
        ZVMovingObject *move = display->moving;
        display->moving = move->next;
        DeleteMove(move);
    }
}
