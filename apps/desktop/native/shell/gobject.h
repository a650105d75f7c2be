#pragma once
// Ownership of GLib and GObject references: a unique_ptr whose deleter is the matching unref.

#include <glib-object.h>

#include <memory>

namespace vantorix::shell {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace vantorix::shell
