#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "phase/tick_pipeline.h"
#include "tip/next_moon_events.h"

// When the tray tip tells something new, and how its lines fit the record.
// The tip is set with the icon and again only when what it says changes:
// the whole percent, or the full or new Moon it names (which has passed, or
// moved with a clock set back). Nothing on the ticks in between.

namespace quillomere::tray {

struct TipMoment {
  int percent = 0;
  bool waxing = false;
  std::int64_t nextFullMoon = 0;  // UTC seconds
  std::int64_t nextNewMoon = 0;
};

class TrayTipSchedule {
 public:
  // The moment to show when the tip must be set again at utcNow, else
  // empty. The first call always answers.
  std::optional<TipMoment> Due(const PhaseQuantities& phase, std::int64_t utcNow);

 private:
  NextMoonEvents events_;
  std::optional<TipMoment> shown_;
};

// The lines, already in the tip's code page, joined by newlines into `out`:
// as many of them as fit in `capacity` bytes with the terminating NUL,
// dropping whole lines from the end, so that no character is ever cut in
// half. Returns the length written, NUL not counted.
std::size_t FitTipLines(const std::string_view* lines, std::size_t count, char* out, std::size_t capacity);

}  // namespace quillomere::tray
