#pragma once
// Managed state: one value per type for the life of the application.

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace vantorix::shell {

class StateRegistry {
 public:
  // Registers a value of T unless one is already registered (then it stays unchanged).
  // Answers whether this call registered it.
  template <typename T, typename... Args>
  bool manage(Args&&... args) {
    std::lock_guard guard(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  // The registered value of T; asking for a type that was never registered is a fault.
  template <typename T>
  T& get() const {
    std::lock_guard guard(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) {
      std::fprintf(stderr, "state requested before it was registered: %s\n", typeid(T).name());
      std::abort();
    }
    return *static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace vantorix::shell
