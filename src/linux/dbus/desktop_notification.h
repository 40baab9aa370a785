#pragma once

#include <systemd/sd-bus.h>

#include <string>

// A desktop notification (org.freedesktop.Notifications), sent without
// waiting: the program's loop goes on while the notification server answers.

namespace quillomere::linux_shell {

void ShowNotification(sd_bus* bus, const std::string& summary, const std::string& body);

}  // namespace quillomere::linux_shell
