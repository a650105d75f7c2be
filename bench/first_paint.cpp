// Starts a program and answers, in ms from exec, when its page first drew its own content (a
// pixel of the page's colour at a point of the window) and when the screen last changed before it
// stayed still for a while (the page complete): "first-content complete". The screen's changes
// come from the X server's damage reports, so watching costs the drawing nothing.
//   first_paint <colour RRGGBB> <x> <y> <program> [arguments...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStill = std::chrono::seconds(3);
constexpr auto kGiveUp = std::chrono::seconds(40);

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

unsigned long pixel_at(Display* display, Window root, int x, int y) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Whether the server reported a change of the screen since the last call; the damage is taken
// away, so that the next change is reported again.
bool screen_changed(Display* display, Damage damage, int damage_event) {
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damage_event + XDamageNotify) changed = true;
  }
  if (changed) XDamageSubtract(display, damage, None, None);
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const unsigned long colour = std::strtoul(argv[1], nullptr, 16);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0;
  int damage_error = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "first_paint: no X display with the damage extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Only this program's figures go to standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  std::optional<Clock::time_point> first_content;
  auto last_change = start;
  for (auto now = Clock::now(); now - start < kGiveUp; now = Clock::now()) {
    if (screen_changed(display, damage, damage_event)) last_change = now;
    if (!first_content && pixel_at(display, root, x, y) == colour) first_content = now;
    if (first_content && now - last_change > kStill) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("%.1f %.1f\n", first_content ? ms_between(start, *first_content) : -1.0, ms_between(start, last_change));
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
