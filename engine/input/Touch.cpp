// Touch events and the screen size.
#include "Touch.h"

#include <map>

#include "engine/input/Input.h"

namespace gh {

namespace {
// Tracks the fingers on the screen and queues what they do until the reader takes it; the screen
// size is kept in the same static state. Begin, Move and End update the map of fingers down and
// append to the queue, which TakeEvents empties. Move and End drop ids that are not in the map, so
// a finger must begin before anything else of it is queued.
struct TouchState {
    std::map<int, Vec2> down;
    std::vector<TouchEvent> events;
    int width = 1280, height = 720;
    bool touchScreen = false, touched = false;
};
TouchState& T()
{
    static TouchState t;
    return t;
}
} // namespace

void Touch::Begin(int id, float x, float y)
{
    if (T().down.count(id)) End(id); // a lost end: close the old finger first
    T().down[id] = {x, y};
    T().touched = true;
    Input::NoteDevice(InputDevice::Touch);
    T().events.push_back({TouchEvent::Began, id, {x, y}});
}

void Touch::Move(int id, float x, float y)
{
    auto it = T().down.find(id);
    if (it == T().down.end()) return;
    it->second = {x, y};
    T().events.push_back({TouchEvent::Moved, id, {x, y}});
}

void Touch::End(int id, float x, float y)
{
    // Erasing an unknown id returns 0, so a second End, or one arriving after Reset, queues
    // nothing.
    if (!T().down.erase(id)) return;
    T().events.push_back({TouchEvent::Ended, id, {x, y}});
}

void Touch::End(int id)
{
    auto it = T().down.find(id);
    if (it == T().down.end()) return;
    // The position is copied into the arguments before the other End erases the entry it comes
    // from.
    End(id, it->second.x, it->second.y);
}

std::vector<TouchEvent> Touch::TakeEvents()
{
    std::vector<TouchEvent> out;
    out.swap(T().events);
    return out;
}

int Touch::count() { return int(T().down.size()); }

void Touch::Reset()
{
    T().down.clear();
    T().events.clear();
}

bool Touch::available() { return T().touchScreen || T().touched; }
void Touch::SetTouchScreen(bool present) { T().touchScreen = present; }
void Touch::ResetAvailability()
{
    T().touchScreen = false;
    T().touched = false;
}

int Screen::width() { return T().width; }
int Screen::height() { return T().height; }
void Screen::SetSize(int w, int h)
{
    // A zero or negative size is ignored and the last good one stays.
    if (w > 0 && h > 0) {
        T().width = w;
        T().height = h;
    }
}

} // namespace gh
