#pragma once
// Test support: a key pair made by Debian's minisign in a folder of its own, and signatures of
// files by it, in the Base64 forms that the updater's settings and manifests carry.

#include <platform_auth/srp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vantorix::shell::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string base64_of(std::string_view text) {
  return auth::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline void run_quietly(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

class MinisignKeyPair {
 public:
  MinisignKeyPair(std::filesystem::path folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {
    std::filesystem::create_directories(folder_);
    run_quietly("minisign -G -W -f -p " + path(".pub") + " -s " + path(".key"));
  }

  // The Base64 of the public key file, as updater_pubkey carries it.
  std::string public_key() const { return base64_of(read_file(path(".pub"))); }
  std::string public_key_file() const { return read_file(path(".pub")); }

  // Signs the file (prehashed unless legacy) into signature_file; answers the .minisig text.
  std::string sign(const std::filesystem::path& file, const std::filesystem::path& signature_file,
                   std::string_view trusted_comment = "Vantorix 0.3.0", bool legacy = false) const {
    run_quietly("minisign -S -W" + std::string(legacy ? " -l" : "") + " -s " + path(".key") + " -m " + file.string() +
                " -x " + signature_file.string() + " -t '" + std::string(trusted_comment) + "'");
    return read_file(signature_file);
  }

 private:
  std::string path(std::string_view suffix) const { return (folder_ / (name_ + std::string(suffix))).string(); }

  std::filesystem::path folder_;
  std::string name_;
};

}  // namespace vantorix::shell::testing
