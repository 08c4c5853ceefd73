// The services the program runs on, chosen once at start-up (or by a test).
#pragma once

class Clock;
class WindowSystem;
class Sound;
class View;
class Printer;
class Absence;

struct Services {
    Clock* clock = nullptr;
    WindowSystem* windows = nullptr;
    Sound* sound = nullptr;
    View* view = nullptr;
    Printer* printer = nullptr;
    Absence* absence = nullptr;
};

extern Services svc;
