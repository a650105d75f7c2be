// Starts a program and answers how long it took until its page was painted: the time from exec
// until a pixel of the X screen shows the page's background colour.
//   first_paint <r> <g> <b> <program> [arguments...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const unsigned long want = (std::strtoul(argv[1], nullptr, 10) << 16) | (std::strtoul(argv[2], nullptr, 10) << 8) |
                             std::strtoul(argv[3], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_paint: no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  for (;;) {
    XImage* image = XGetImage(display, root, 20, 20, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? (XGetPixel(image, 0, 0) & 0xFFFFFF) : 0;
    if (image) XDestroyImage(image);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (pixel == want || elapsed > std::chrono::seconds(30)) {
      std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
