#include "linux/theme/theme_cursor_system.h"

#include "linux/theme/moon_themes.h"

namespace quillomere::linux_shell {

namespace {

// The one handle: LoadCursorFile hands out the theme it stands for, and the
// session never holds two at once.
CursorHandle const kThemeHandle = reinterpret_cast<CursorHandle>(1);

bool ShowsOurs(const ThemeReading& reading) { return IsMoonTheme(reading.inForce); }

// A setting that can stand as the user's: no theme name of ours, and a
// value that is a theme name (or empty).
bool IsUsersSetting(const ThemeSetting& setting) {
  return !setting.set || setting.theme.empty() || (IsThemeName(setting.theme) && !IsMoonTheme(setting.theme));
}

// Puts `setting` back and reads it back; true once the desktop says it.
bool PutBackAndConfirm(ThemeBackend& backend, const ThemeSetting& setting, int size, FailureLog& failures) {
  std::string why;
  if (!backend.PutBack(setting, size, why)) {
    failures.Report("cannot put the cursor setting " + Describe(setting) + " back: " + why);
    return false;
  }
  if (!backend.ReadsBack()) return true;
  ThemeReading after;
  if (!backend.Read(after, why)) {
    failures.Report("cannot read the cursor setting back after putting " + Describe(setting) + " back: " + why);
    return false;
  }
  if (after.setting != setting) {
    failures.Report("the cursor setting " + Describe(setting) + " did not reach the desktop, which reads " +
                    Describe(after.setting));
    return false;
  }
  return true;
}

void SayKept(const SavedTheme& saved, FailureLog& failures) {
  failures.Report("the user's cursor setting stays saved in " + EscapedForLine(saved.file().string()) +
                  "; the next start or `quillomere --restore-theme` puts it back");
}

}  // namespace

PutBackResult PutBackSavedTheme(ThemeBackend& backend, const SavedTheme& saved, FailureLog& failures) {
  const SavedTheme::Loaded loaded = saved.Load();
  if (loaded.found == SavedTheme::Found::kRefused) failures.Report(loaded.why);
  ThemeReading now;
  std::string why;
  if (!backend.Read(now, why)) {
    failures.Report("cannot read the desktop's cursor setting: " + why);
    if (loaded.found != SavedTheme::Found::kNone) SayKept(saved, failures);
    return loaded.found == SavedTheme::Found::kNone ? PutBackResult::kNothingToDo : PutBackResult::kFailed;
  }
  const bool record = loaded.found == SavedTheme::Found::kSetting;
  // Where the desktop cannot tell what it shows, a record left behind says it.
  const bool ours = now.shownKnown ? ShowsOurs(now) : record;
  if (!ours) {
    // The user's own choice is in force: a record has nothing left to do.
    if (loaded.found != SavedTheme::Found::kNone) saved.Forget();
    return PutBackResult::kNothingToDo;
  }
  const ThemeSetting target = record ? loaded.setting : ThemeSetting::Unset();
  if (!PutBackAndConfirm(backend, target, now.size, failures)) {
    SayKept(saved, failures);
    return PutBackResult::kFailed;
  }
  saved.Forget();
  return PutBackResult::kPutBack;
}

ThemeCursorSystem::ThemeCursorSystem(ThemeBackend& backend, ThemeFolders folders, SavedTheme saved,
                                     FailureLog& failures)
    : backend_(backend), folders_(std::move(folders)), saved_(std::move(saved)), failures_(failures) {}

bool ThemeCursorSystem::Begin(std::string& why) {
  // A start after a crash of both: the user's setting first.
  if (PutBackSavedTheme(backend_, saved_, failures_) == PutBackResult::kFailed) {
    why = "the user's cursor setting from an earlier run could not be put back";
    return false;
  }
  ThemeReading now;
  if (!backend_.Read(now, why)) return false;
  if (now.shownKnown && ShowsOurs(now)) {
    why = "the desktop still shows " + now.inForce + " and no setting of the user's is known";
    return false;
  }
  if (!IsUsersSetting(now.setting) || !IsThemeName(now.inForce)) {
    why = "the desktop's cursor setting \"" + EscapedForLine(now.setting.set ? now.setting.theme : now.inForce) +
          "\" is not a cursor theme's name; it is left as it is";
    return false;
  }
  user_ = now.setting;
  base_ = now.inForce;
  size_ = now.size;
  return true;
}

bool ThemeCursorSystem::FollowUserTheme() {
  ThemeReading now;
  std::string why;
  if (!backend_.Read(now, why)) return false;
  if (!now.shownKnown || ShowsOurs(now) || now.setting == user_) return false;
  if (!IsUsersSetting(now.setting) || !IsThemeName(now.inForce)) return false;
  user_ = now.setting;
  base_ = now.inForce;
  themesWritten_ = false;
  shown_.clear();
  if (changed_) KeepRecord();
  return true;
}

// The record before any change, and again whenever it is gone (a
// `--restore-theme` run meanwhile) or names an older pick.
bool ThemeCursorSystem::KeepRecord() {
  const SavedTheme::Loaded loaded = saved_.Load();
  if (loaded.found == SavedTheme::Found::kSetting && loaded.setting == user_) {
    keptRecord_ = true;
    return true;
  }
  std::string why;
  if (saved_.Save(user_, why)) {
    keptRecord_ = true;
    return true;
  }
  failures_.Report("cannot keep the user's cursor setting: " + why + "; the desktop's theme is not changed");
  return false;
}

CursorHandle ThemeCursorSystem::LoadCursorFile(std::string_view bareName) {
  loaded_ = MoonThemeName(bareName);
  return kThemeHandle;
}

bool ThemeCursorSystem::SetSystemArrow(CursorHandle cursor) {
  if (cursor != kThemeHandle || loaded_.empty()) return false;
  // A theme the user picked meanwhile becomes the new base.
  FollowUserTheme();
  if (!KeepRecord()) return false;
  if (!themesWritten_) {
    const MoonThemesWritten written = WriteMoonThemes(folders_.dataIcons, folders_.icons, folders_.cursors, base_,
                                                      ShapesOfTheme(base_, folders_.themeSearch));
    if (!written.failure.empty()) {
      failures_.Report("the Moon's cursor themes cannot be written: " + written.failure +
                       "; the pointer stays as it is");
      return false;
    }
    if (!written.linksFailure.empty()) {
      failures_.Report("no links to the Moon's cursor themes: " + written.linksFailure +
                       "; programs that look for themes only there keep the arrow they have");
    }
    skipped_.clear();
    for (const std::string& name : written.skipped) {
      failures_.Report("something of the user's is named " + name + " in " + folders_.dataIcons.string() + " or " +
                       folders_.icons.string() + "; it is left as it is, and that picture is not shown");
      skipped_.insert(name);
    }
    themesWritten_ = true;
  }
  if (skipped_.count(loaded_) > 0) return false;
  // The desktop is told only of a change: every write reaches every program.
  if (changed_ && shown_ == loaded_) {
    ThemeReading now;
    std::string why;
    if (backend_.Read(now, why) && (!now.shownKnown || now.inForce == loaded_)) return true;
  }
  std::string why;
  if (!backend_.Show(loaded_, size_, why)) {
    failures_.Report("the desktop's cursor theme cannot be set: " + why + "; the pointer stays as it is");
    return false;
  }
  changed_ = true;
  unconfirmed_ = false;
  shown_ = loaded_;
  return true;
}

bool ThemeCursorSystem::ReloadCursorScheme() {
  ThemeReading now;
  std::string why;
  if (!changed_) {
    // A record kept for a switch that never came: gone once the desktop
    // shows none of ours. A write it said no to may have landed all the
    // same: then it is put back like any other.
    const bool known = keptRecord_ && backend_.Read(now, why) && now.shownKnown;
    keptRecord_ = false;
    if (!known) return true;
    if (!ShowsOurs(now)) {
      saved_.Forget();
      return true;
    }
  }
  if (backend_.Read(now, why) && now.shownKnown && !ShowsOurs(now)) {
    // The user picked a theme of their own meanwhile: it stands.
    changed_ = false;
    saved_.Forget();
    return true;
  }
  changed_ = false;
  shown_.clear();
  if (PutBackAndConfirm(backend_, user_, size_, failures_)) {
    saved_.Forget();
  } else {
    unconfirmed_ = true;
    SayKept(saved_, failures_);
  }
  // Nothing of ours is to be installed in its place, whatever happened.
  return true;
}

}  // namespace quillomere::linux_shell
