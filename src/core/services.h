// The services the program runs on, chosen once at start-up (or by a test).
#pragma once

class Clock;
class WindowSystem;
class Sound;
class View;
class Printer;
class Absence;
class Tracker;

struct Services {
    Clock* clock = nullptr;
    WindowSystem* windows = nullptr;
    Sound* sound = nullptr;
    View* view = nullptr;
    Printer* printer = nullptr;
    Absence* absence = nullptr;
    Tracker* tracker = nullptr; // on the session bus; none without it

};

extern Services svc;
