#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

#include "linux/theme/theme_backend.h"

// The makers of the backends, one file each; MakeThemeBackend picks one by
// its row in the table.

namespace quillomere::linux_shell {

std::unique_ptr<ThemeBackend> MakeGSettingsBackend(const char* schemaId, const char* themeKey, const char* sizeKey,
                                                   std::string& why);
std::unique_ptr<ThemeBackend> MakeSwayBackend(std::string& why);
std::unique_ptr<ThemeBackend> MakeHyprlandBackend(std::string& why);
std::unique_ptr<ThemeBackend> MakePlasmaBackend(sd_bus* bus, std::string& why);
std::unique_ptr<ThemeBackend> MakeXfconfBackend(sd_bus* bus, std::string& why);
std::unique_ptr<ThemeBackend> MakeXSettingsBackend(std::string& why);

// Whether the X display ($DISPLAY) is there and nobody owns its screen's
// XSETTINGS selection: no settings daemon runs.
bool X11WithoutSettingsDaemon();

// XCURSOR_SIZE when it is a sane size, else 0.
int EnvCursorSize();

}  // namespace quillomere::linux_shell
