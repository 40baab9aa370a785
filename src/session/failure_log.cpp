/*
 * Remembers reported failures as hashes of their keys, in no particular order, in the first count_
 * slots of a fixed array. Report lets a key through to the sink while its hash is absent, and
 * Forget takes the hash out again.
 */
#include "session/failure_log.h"

namespace quillomere {

namespace {

// FNV-1a: enough to tell a few dozen short texts apart.
std::uint64_t Hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

void FailureLog::Report(std::string_view key, std::string_view text) {
  const std::uint64_t hash = Hash(key);
  for (std::size_t i = 0; i < count_; ++i) {
    if (reported_[i] == hash) return;
  }
  if (count_ < reported_.size()) reported_[count_++] = hash;
  if (sink_ != nullptr) sink_(text);
}

void FailureLog::Forget(std::string_view key) {
  const std::uint64_t hash = Hash(key);
  for (std::size_t i = 0; i < count_; ++i) {
    if (reported_[i] == hash) {
      // The last hash moves into the gap, so the used slots stay contiguous.
      reported_[i] = reported_[--count_];
      return;
    }
  }
}

}  // namespace quillomere
