// A Wayland display that offers nothing but the wlr foreign-toplevel
// manager, driven line by line from standard input, for what no compositor
// on these machines does: toplevels with a parent (sway 1.7 names none), a
// manager that finishes, a manager withdrawn. Each command goes out to the
// clients whole, then "ok" is printed.
//   new ID TITLE APPID | title ID TITLE | activate ID (0: none) | parent ID PARENT (0: none)
//   close ID | finish | withdraw
// Fields are separated by tabs. It listens on $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY.
#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

#include <wayland-server.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Kept by ID apart from any client, so a manager bound later can still be told of it. The parent
// is an ID too and need not name an existing toplevel.
struct Toplevel {
    std::string title, appid;
    bool activated = false;
    int parent = 0;
    std::vector<wl_resource*> handles; // one for each manager bound
};

wl_display* display;
wl_global* global;
std::vector<wl_resource*> managers;
std::map<int, Toplevel> toplevels;
std::string input;

// An event may only refer to objects of the client it goes to, so a parent is looked up among that
// client's own handles.
wl_resource* handlefor(const Toplevel& t, wl_client* client) {
    for (wl_resource* h : t.handles)
        if (wl_resource_get_client(h) == client) return h;
    return nullptr;
}

// The event carries the whole set of states, so an empty array tells the client that the toplevel
// is no longer activated.
void sendstate(const Toplevel& t, wl_resource* h) {
    wl_array states;
    wl_array_init(&states);
    if (t.activated)
        *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) =
            ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    zwlr_foreign_toplevel_handle_v1_send_state(h, &states);
    // The send has already copied the array into the message, so it can be released here.
    wl_array_release(&states);
}

void sendparent(const Toplevel& t, wl_resource* h) {
    // Clients that bound an older version do not know this event and must not be sent it.
    if (wl_resource_get_version(h) < ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_PARENT_SINCE_VERSION) return;
    const auto p = toplevels.find(t.parent);
    // A parent of 0, one that was closed, or one whose handle the client destroyed goes out as
    // null, which means no parent.
    wl_resource* ph =
        p == toplevels.end() ? nullptr : handlefor(p->second, wl_resource_get_client(h));
    zwlr_foreign_toplevel_handle_v1_send_parent(h, ph);
}

// Runs whenever a handle is destroyed, also when its client disconnects, so that the lists hold no
// dead pointers.
void forget(wl_resource* h) {
    for (auto& [id, t] : toplevels)
        std::erase(t.handles, h);
}

// Requests other than destroy change nothing here.
const auto handleimpl = [] {
    struct zwlr_foreign_toplevel_handle_v1_interface requests {};
    requests.destroy = [](wl_client*, wl_resource* h) { wl_resource_destroy(h); };
    return requests;
}();

void announce(Toplevel& t, wl_resource* manager) {
    wl_resource* h = wl_resource_create(wl_resource_get_client(manager),
                                        &zwlr_foreign_toplevel_handle_v1_interface,
                                        wl_resource_get_version(manager), 0);
    wl_resource_set_implementation(h, &handleimpl, nullptr, forget);
    t.handles.push_back(h);
    // Introduces the handle to the client, so it has to precede the events on the handle itself.
    // The closing done event tells the client to apply them together.
    zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, h);
    zwlr_foreign_toplevel_handle_v1_send_title(h, t.title.c_str());
    zwlr_foreign_toplevel_handle_v1_send_app_id(h, t.appid.c_str());
    sendstate(t, h);
    sendparent(t, h);
    zwlr_foreign_toplevel_handle_v1_send_done(h);
}

const struct zwlr_foreign_toplevel_manager_v1_interface managerimpl = {
    .stop =
        [](wl_client*, wl_resource* m) {
            zwlr_foreign_toplevel_manager_v1_send_finished(m);
            // The destructor set in bind() takes the manager off the list, so later toplevels are
            // not announced to it.
            wl_resource_destroy(m);
        },
};

void bind(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* m =
        wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, int(version), id);
    wl_resource_set_implementation(m, &managerimpl, nullptr,
                                   [](wl_resource* r) { std::erase(managers, r); });
    managers.push_back(m);
    // A client that binds late learns at once of the toplevels that already exist, in the order of
    // their IDs.
    for (auto& [id, t] : toplevels)
        announce(t, m);
}

std::vector<std::string> fields(const std::string& line) {
    // Begins with one empty field, so f[0] exists even for an empty line. An empty title survives
    // as well: "title", tab, "3", tab gives three fields, the last one empty.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// A line that fits no command, or names an unknown ID, changes nothing but is still answered with
// "ok".
void command(const std::vector<std::string>& f) {
    const int id = f.size() > 1 ? std::atoi(f[1].c_str()) : 0;
    const auto each = [](Toplevel& t, auto send) {
        for (wl_resource* h : t.handles) {
            send(h);
            zwlr_foreign_toplevel_handle_v1_send_done(h);
        }
    };
    if (f[0] == "new" && f.size() == 4) {
        Toplevel& t = toplevels[id];
        t.title = f[2];
        t.appid = f[3];
        for (wl_resource* m : managers)
            announce(t, m);
    } else if (f[0] == "title" && f.size() == 3 && toplevels.count(id)) {
        Toplevel& t = toplevels[id];
        t.title = f[2];
        each(t, [&](wl_resource* h) {
            zwlr_foreign_toplevel_handle_v1_send_title(h, t.title.c_str());
        });
    } else if (f[0] == "activate") {
        for (auto& [other, t] : toplevels) {
            // Only toplevels whose state changes are sent anything. With 1 active, "activate 2"
            // clears 1, sets 2 and leaves 3 alone.
            if (t.activated == (other == id)) continue;
            t.activated = other == id;
            each(t, [&](wl_resource* h) { sendstate(t, h); });
        }
    } else if (f[0] == "parent" && f.size() == 3 && toplevels.count(id)) {
        Toplevel& t = toplevels[id];
        t.parent = std::atoi(f[2].c_str());
        each(t, [&](wl_resource* h) { sendparent(t, h); });
    } else if (f[0] == "close" && toplevels.count(id)) {
        for (wl_resource* h : toplevels[id].handles) {
            zwlr_foreign_toplevel_handle_v1_send_closed(h);
            // The handles live on until their client destroys them, but with the toplevel erased
            // there is no list left for forget() to tidy.
            wl_resource_set_destructor(h, nullptr);
        }
        toplevels.erase(id);
    } else if (f[0] == "finish") {
        // The protocol has the manager destroyed right after the event.
        for (wl_resource* m : std::vector<wl_resource*>(managers)) {
            zwlr_foreign_toplevel_manager_v1_send_finished(m);
            // The destructor erases the manager from managers, which is why the loop walks a copy.
            wl_resource_destroy(m);
        }
    } else if (f[0] == "withdraw" && global) {
        wl_global_destroy(global);
        // Managers already bound keep working; the null makes a second "withdraw" do nothing.
        global = nullptr;
    }
}

int readinput(int fd, uint32_t, void*) {
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // The end of standard input stops the event loop, so closing the pipe is how a test ends this
    // program.
    if (n <= 0) {
        wl_display_terminate(display);
        return 0;
    }
    input.append(chunk, size_t(n));
    // One read may bring several lines or part of one. After "finish", a newline and "with",
    // finish runs and "with" waits for the rest.
    for (size_t end; (end = input.find('\n')) != std::string::npos;) {
        command(fields(input.substr(0, end)));
        input.erase(0, end + 1);
        // Flushed before the answer, so the events are on their way to the clients when the test
        // reads "ok".
        wl_display_flush_clients(display);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main() {
    display = wl_display_create();
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!display || !name || wl_display_add_socket(display, name) != 0) return 1;
    global =
        wl_global_create(display, &zwlr_foreign_toplevel_manager_v1_interface, 3, nullptr, bind);
    wl_event_loop_add_fd(wl_display_get_event_loop(display), 0, WL_EVENT_READABLE, readinput,
                         nullptr);
    // This first "ok" answers no command: it tells the test that the socket is listening.
    std::printf("ok\n");
    std::fflush(stdout);
    wl_display_run(display);
    // Clients go before the display, as wl_display_destroy() does not destroy them itself.
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
