/*
 * Makes session tokens from a counter and keeps them in an open set under a mutex; expiring
 * empties that set but never rewinds the counter.
 */
#include "sessions.h"

#include <cstdio>

namespace movra::sim {

namespace {

// A fixed mix of shifts and multiplications, so the same number always gives the same value.
std::uint64_t scramble(std::uint64_t value) {
  value = (value ^ (value >> 33)) * 0xff51afd7ed558ccdULL;
  value = (value ^ (value >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return value ^ (value >> 33);
}

// Two 16-digit hex halves, from the number and from its complement, fill 32 characters plus the
// terminator.
std::string token_for(std::uint64_t number) {
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx",
                static_cast<unsigned long long>(scramble(number)),
                static_cast<unsigned long long>(scramble(~number)));
  return text;
}

} // namespace

std::string Sessions::open() {
  std::lock_guard lock(mutex_);
  // The counter gives 1 on the first call and keeps counting for the life of the object.
  std::string token = token_for(++issued_);
  open_.insert(token);
  return token;
}

bool Sessions::is_open(std::string_view token) const {
  std::lock_guard lock(mutex_);
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  return open_.contains(token);
}

void Sessions::expire_all() {
  std::lock_guard lock(mutex_);
  open_.clear();
}

} // namespace movra::sim
