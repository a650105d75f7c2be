// Starts a program and answers how long it took until its page was painted: the time from exec
// until a pixel near the window's corner is neither the empty screen's black nor the blank web
// view's white.
//   first_paint <program> [arguments...]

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
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_paint: no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Only this program's figure goes to standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  for (;;) {
    XImage* image = XGetImage(display, root, 20, 20, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? (XGetPixel(image, 0, 0) & 0xFFFFFF) : 0;
    if (image) XDestroyImage(image);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const bool painted = pixel != 0x000000 && pixel != 0xFFFFFF;
    if (painted || elapsed > std::chrono::seconds(30)) {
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
