#pragma once

#include "phase/local_clock.h"

namespace quillomere::tray {

// The Windows local wall clock (GetLocalTime): the time the user sees.
class Win32Clock final : public LocalClock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace quillomere::tray
