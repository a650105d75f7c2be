#pragma once
// Ownership of GLib, GObject and WebKit references: a unique_ptr whose deleter is the matching
// unref or free, so that no path forgets one.

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace vantorix::shell {

// A deleter that hands the pointer to the given unref or free function.
template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* pointer) const {
    Release(pointer);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
using GErrorPtr = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
// Text that GLib allocated for the caller.
using GTextPtr = std::unique_ptr<gchar, ReleaseWith<g_free>>;
using GBytesPtr = std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;
using GMainContextPtr = std::unique_ptr<GMainContext, ReleaseWith<g_main_context_unref>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, ReleaseWith<webkit_user_script_unref>>;
using ApplicationInfoPtr = std::unique_ptr<WebKitApplicationInfo, ReleaseWith<webkit_application_info_unref>>;

// A reference of our own to an object that someone else holds.
template <typename T>
GObjectPtr<T> new_reference(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace vantorix::shell
