/*
 * Streams part of a recording as pieces generated on demand. Each piece is capped at 64 KiB, by
 * the throttle rate and by the drop point. After each write, a throttled body sleeps in short
 * steps until that piece's share of time has passed, and it wakes early when stopping is set.
 */
#include "recording_body.h"

#include "recording_bytes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace movra::sim {

namespace {

constexpr std::uint64_t kLargestPiece = 64 * 1024;
// A throttled body goes out in pieces of about this duration, so the rate is even, not bursty.
constexpr std::uint64_t kPiecesPerSecond = 20;
constexpr auto kLongestSleep = std::chrono::milliseconds(50);

} // namespace

RecordingBody::RecordingBody(std::uint64_t seed, std::uint64_t first, std::uint64_t length,
                             FileFaults faults, const std::atomic<bool>& stopping)
    : seed_(seed), first_(first), length_(length), faults_(faults), stopping_(&stopping) {}

std::uint64_t RecordingBody::piece_after(std::uint64_t sent) const {
  std::uint64_t piece = std::min(length_ - sent, kLargestPiece);
  if (faults_.rate > 0)
    piece = std::min(piece, std::max<std::uint64_t>(1, faults_.rate / kPiecesPerSecond));
  if (faults_.drop_after)
    piece = std::min(piece, *faults_.drop_after - sent);
  return piece;
}

void RecordingBody::pace(std::uint64_t bytes) const {
  using namespace std::chrono;
  const auto due = steady_clock::now() + microseconds(bytes * 1'000'000 / faults_.rate);
  while (!*stopping_ && steady_clock::now() < due)
    std::this_thread::sleep_for(
        std::min<steady_clock::duration>(kLongestSleep, due - steady_clock::now()));
}

bool RecordingBody::send_next(std::uint64_t sent, httplib::DataSink& sink) const {
  if (*stopping_ || (faults_.drop_after && sent >= *faults_.drop_after))
    return false;
  // There is one buffer per server thread, and it is reused for every piece that thread sends.
  thread_local std::vector<char> buffer;
  buffer.resize(piece_after(sent));
  fill_recording(seed_, first_ + sent, buffer);
  if (!sink.write(buffer.data(), buffer.size()))
    return false;
  if (faults_.rate > 0)
    pace(buffer.size());
  return true;
}

} // namespace movra::sim
