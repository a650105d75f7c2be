/*
 * Turns the text of an update manifest into a Release, or into a message that says why it was
 * refused. The checks run in a fixed order: the version, the optional texts, the entry for the
 * target, then its address and its signature; the first failure ends the parse. The helpers read
 * the JSON tree that parse_release_manifest holds, and the Release gets strings of its own.
 */
#include "shell/updater/release_manifest.h"

#include <nlohmann/json.hpp>

namespace vantorix::shell {
namespace {

using nlohmann::json;

std::expected<std::string, std::string> text_field(const json& object, std::string_view key, std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::unexpected("the manifest has no text `" + std::string(key) + "`" + std::string(where));
  }
  return it->get<std::string>();
}

// The object that carries url and signature: the target's entry of "platforms", else the manifest.
std::expected<const json*, std::string> download_entry(const json& manifest, std::string_view target) {
  const auto platforms = manifest.find("platforms");
  // The result points into manifest, which must outlive it. Once "platforms" is present, a missing
  // target is an error, even if the manifest also has a url at the top level.
  if (platforms == manifest.end()) return &manifest;
  if (!platforms->is_object()) return std::unexpected("the manifest's `platforms` is no object");
  const auto entry = platforms->find(target);
  if (entry == platforms->end() || !entry->is_object()) {
    return std::unexpected("the manifest has no entry for the platform " + std::string(target));
  }
  return &*entry;
}

}  // namespace

bool is_http_url(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

std::string_view release_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__arm__)
  return "linux-armv7";
#elif defined(__i386__)
  return "linux-i686";
#else
#error "no release target for this architecture"
#endif
}

std::expected<Release, std::string> parse_release_manifest(std::string_view text, std::string_view target) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value that
  // the next line tests.
  const json manifest = json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::unexpected("the manifest is no JSON object");
  auto version_text = text_field(manifest, "version", "");
  if (!version_text) return std::unexpected(version_text.error());
  auto version = parse_version(*version_text);
  if (!version) return std::unexpected(version.error());
  // Both fields may be absent or null. Their type is checked, but their content does not reach the
  // Release.
  for (const char* key : {"notes", "pub_date"}) {
    const auto it = manifest.find(key);
    if (it != manifest.end() && !it->is_string() && !it->is_null()) {
      return std::unexpected("the manifest's `" + std::string(key) + "` is no text");
    }
  }
  auto entry = download_entry(manifest, target);
  if (!entry) return std::unexpected(entry.error());
  // The same address means that download_entry fell back to the manifest itself, so errors then
  // name no platform.
  const std::string where = *entry == &manifest ? "" : " for the platform " + std::string(target);
  auto url = text_field(**entry, "url", where);
  if (!url) return std::unexpected(url.error());
  if (!is_http_url(*url)) return std::unexpected("the release's address is not http or https: " + *url);
  auto signature = text_field(**entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  return Release{std::move(*version), std::move(*version_text), std::move(*url), std::move(*signature)};
}

}  // namespace vantorix::shell
