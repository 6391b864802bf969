#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace shell {

// Managed state, looked up by type. Filled while the app is built and read-only afterwards, so
// lookups need no lock; the objects guard their own data.
class StateRegistry {
public:
  // Registers `value` unless a value of that type is already managed; true when it was added.
  template <class T> bool manage(std::shared_ptr<T> value) {
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <class T> T* get() const {
    auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

} // namespace shell
