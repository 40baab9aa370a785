/*
 * Deleters that let unique_ptr give back sd-bus handles, one reference per owner.
 */
#pragma once

#include <systemd/sd-bus.h>

#include <memory>

// Owners for the sd-bus handles the Linux shell holds.

namespace quillomere::linux_shell {

// Flushes first, so messages still queued are written before the connection closes.
struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using UniqueBus = std::unique_ptr<sd_bus, BusCloser>;

// Dropping the last reference to a slot also ends its registration or pending call.
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using UniqueSlot = std::unique_ptr<sd_bus_slot, SlotUnref>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using UniqueMessage = std::unique_ptr<sd_bus_message, MessageUnref>;

}  // namespace quillomere::linux_shell
