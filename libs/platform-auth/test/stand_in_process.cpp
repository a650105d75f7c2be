/*
 * Runs a Node script as a child process and talks to it over loopback HTTP. The constructor forks,
 * then blocks on the child's first output line to learn its port; control requests depend on that
 * port, and the destructor uses the stored process id to stop the child.
 */
#include "stand_in_process.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorix::testing {
namespace {

[[noreturn]] void fail(const std::string& script, const std::string& what) {
  std::fprintf(stderr, "stand-in %s: %s\n", script.c_str(), what.c_str());
  std::exit(1);
}

// libcurl may deliver a body in several pieces, hence the append; returning less than the full
// size would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

}  // namespace

StandInProcess::StandInProcess(std::string script) : script_(std::move(script)) {
  int out[2];
  if (pipe(out) != 0) fail(script_, "pipe");
  pid_ = fork();
  if (pid_ < 0) fail(script_, "fork");
  if (pid_ == 0) {
    // The stand-in must not outlive a test program that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // After the fork, _exit avoids running the parent's exit handlers and flushing its copied
    // stdio buffers a second time.
    if (chdir(VANTORIX_SOURCE_DIR) != 0) _exit(126);
    execlp("node", "node", "--import", "tsx", script_.c_str(), "--port", "0", nullptr);
    _exit(127);
  }
  // While the parent held this write end, a child that died early would never produce end-of-file,
  // and the read below would hang.
  close(out[1]);
  std::unique_ptr<FILE, int (*)(FILE*)> lines(fdopen(out[0], "r"), fclose);
  char line[256];
  if (!lines || std::fgets(line, sizeof line, lines.get()) == nullptr) fail(script_, "did not start");
  std::string text(line);
  auto colon = text.rfind(':');
  if (colon == std::string::npos) fail(script_, "unexpected first line: " + text);
  port_ = std::atoi(text.c_str() + colon + 1);
  if (port_ <= 0) fail(script_, "no port in: " + text);
}

StandInProcess::~StandInProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting reaps the child, so no zombie remains.
    waitpid(pid_, nullptr, 0);
  }
}

nlohmann::json StandInProcess::control(std::string_view method, std::string_view path, const nlohmann::json& body) {
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
  std::string url = origin() + "/__control/" + std::string(path);
  std::string payload = body.is_null() ? "" : body.dump();
  std::string answer;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
  if (method == "POST") {
    // libcurl keeps only the pointer here, so the payload must live until the request has been
    // performed.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  }
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 10L);
  if (curl_easy_perform(easy.get()) != CURLE_OK) fail(script_, "control " + std::string(path) + " failed");
  return nlohmann::json::parse(answer);
}

}  // namespace vantorix::testing
