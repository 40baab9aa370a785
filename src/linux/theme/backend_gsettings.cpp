// GSettings through GIO: the same code for GNOME's, Cinnamon's and MATE's
// key. The user's value is read as the user left it: a key never set is a
// state of its own, put back with a reset, so that a later change of the
// system's default still reaches the user.

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>

#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

class GSettingsTheme final : public ThemeBackend {
 public:
  GSettingsTheme(GSettings* settings, const char* themeKey, const char* sizeKey)
      : settings_(settings), themeKey_(themeKey), sizeKey_(sizeKey) {}
  ~GSettingsTheme() override { g_object_unref(settings_); }
  GSettingsTheme(const GSettingsTheme&) = delete;
  GSettingsTheme& operator=(const GSettingsTheme&) = delete;

  bool Read(ThemeReading& reading, std::string&) override {
    // dconf reads its database file on every read: fresh without a main loop.
    reading = {};
    if (GVariant* user = g_settings_get_user_value(settings_, themeKey_); user != nullptr) {
      if (g_variant_is_of_type(user, G_VARIANT_TYPE_STRING)) {
        reading.setting = ThemeSetting::Of(g_variant_get_string(user, nullptr));
      }
      g_variant_unref(user);
    }
    gchar* value = g_settings_get_string(settings_, themeKey_);
    reading.inForce = value != nullptr ? value : "";
    g_free(value);
    reading.size = sizeKey_ != nullptr ? g_settings_get_int(settings_, sizeKey_) : 0;
    return true;
  }

  bool Show(const std::string& theme, int /*size: the desktop's own key stays as it is*/, std::string& why) override {
    if (!g_settings_set_string(settings_, themeKey_, theme.c_str())) {
      why = std::string("GSettings refused the key ") + themeKey_;
      return false;
    }
    Sync();
    return true;
  }

  bool PutBack(const ThemeSetting& setting, int size, std::string& why) override {
    if (setting.set) return Show(setting.theme, size, why);
    g_settings_reset(settings_, themeKey_);
    Sync();
    return true;
  }

 private:
  // Writes travel to dconf-service asynchronously; the restore at exit must
  // arrive before the process ends. A write dconf could not make is
  // reported by GIO only as a warning: the caller reads the key back.
  static void Sync() { g_settings_sync(); }

  GSettings* settings_;
  const char* themeKey_;
  const char* sizeKey_;
};

}  // namespace

std::unique_ptr<ThemeBackend> MakeGSettingsBackend(const char* schemaId, const char* themeKey, const char* sizeKey,
                                                   std::string& why) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source != nullptr ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
  if (schema == nullptr || !g_settings_schema_has_key(schema, themeKey)) {
    if (schema != nullptr) g_settings_schema_unref(schema);
    why = std::string("the GSettings schema ") + schemaId + " is not installed";
    return nullptr;
  }
  if (sizeKey != nullptr && !g_settings_schema_has_key(schema, sizeKey)) sizeKey = nullptr;
  // Without dconf GIO keeps settings in memory: a change would reach nobody.
  ::GSettingsBackend* settingsBackend = g_settings_backend_get_default();
  const bool inMemory = settingsBackend != nullptr && std::strcmp(G_OBJECT_TYPE_NAME(settingsBackend),
                                                                  "GMemorySettingsBackend") == 0;
  if (settingsBackend != nullptr) g_object_unref(settingsBackend);
  if (inMemory) {
    g_settings_schema_unref(schema);
    why = "GSettings has no settings daemon here (dconf is not installed)";
    return nullptr;
  }
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  return std::make_unique<GSettingsTheme>(settings, themeKey, sizeKey);
}

}  // namespace quillomere::linux_shell
