#pragma once
// Test support: a loopback stand-in of tests/stand-ins (a Node script) in a child process on a
// free port, and its test controls under /__control/.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vantorix::testing {

class StandInProcess {
 public:
  // Starts `node --import tsx <script> --port 0` from the source folder and waits until it
  // prints the port it listens on; a failure ends the test program.
  explicit StandInProcess(std::string script);
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The control's JSON answer; a failed control ends the test program.
  nlohmann::json control(std::string_view method, std::string_view path, const nlohmann::json& body = nullptr);

 private:
  std::string script_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vantorix::testing
