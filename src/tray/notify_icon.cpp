/*
 * Keeps one icon record and passes it to the shell. LoadImageForDpi and SetTip change record_
 * first and send it with NIM_MODIFY only while added_ is true; before that the changes gather in
 * the record until Add hands them over together. SetWindow must come first because it rebuilds the
 * record with no icon and the product name as tip.
 */
#include "tray/notify_icon.h"

#include <shellapi.h>

#include <cstdint>

#include "product.h"
#include "tray/debug_output.h"
#include "tray/dpi.h"

namespace quillomere::tray {

namespace {

static_assert(sizeof(HWND) == 4 && sizeof(HICON) == 4, "TrayIconRecord keeps 32-bit handles");
// The record is laid out by hand; its constants are the shell's own.
static_assert(kTrayIconFlags == (NIF_MESSAGE | NIF_ICON | NIF_TIP));
static_assert(kTrayCallbackMessage == WM_MOUSEMOVE);
static_assert(kTrayIconRecordSize == NOTIFYICONDATAA_V1_SIZE + 1, "the first version's record and one tip byte more");

constexpr WORD kIconGroup = 1;

std::uint32_t HandleValue(const void* handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

NotifyIcon::NotifyIcon(FailureLog& failures) : failures_(failures), record_(MakeTrayIconRecord(0, 0, kProductName)) {}

void NotifyIcon::SetWindow(HWND window) { record_ = MakeTrayIconRecord(HandleValue(window), 0, kProductName); }

NOTIFYICONDATAA* NotifyIcon::ShellRecord() {
  // The shell reads cbSize first and then no more than the fields it names.
  return reinterpret_cast<NOTIFYICONDATAA*>(&record_);
}

bool NotifyIcon::LoadImageForDpi(UINT dpi) {
  UniqueIcon image(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup),
                                                    IMAGE_ICON, MetricForDpi(SM_CXSMICON, dpi),
                                                    MetricForDpi(SM_CYSMICON, dpi), LR_DEFAULTCOLOR)));
  // A failed load leaves image_ and the record alone, so the previous icon stays in use.
  if (!image) {
    failures_.Report(WithLastError("the tray icon cannot be loaded").text);
    return false;
  }
  image_ = std::move(image);
  record_.hIcon = HandleValue(image_.get());
  if (added_) ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord());
  return true;
}

void NotifyIcon::SetTip(std::string_view ansiTip) {
  // A rebuilt record starts zeroed, so a shorter tip leaves no bytes of a longer one behind.
  record_ = MakeTrayIconRecord(record_.hWnd, record_.hIcon, ansiTip);
  if (added_ && ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord()) == FALSE) {
    failures_.Report("the tray tip cannot be set");
  }
}

bool NotifyIcon::Add() {
  // NIM_MODIFY runs only after a failed NIM_ADD, and it also brings an icon the shell kept up to
  // date.
  added_ = ::Shell_NotifyIconA(NIM_ADD, ShellRecord()) != FALSE ||
           ::Shell_NotifyIconA(NIM_MODIFY, ShellRecord()) != FALSE;
  if (!added_) failures_.Report("the tray icon cannot be added yet; retrying every second");
  return added_;
}

void NotifyIcon::Delete() {
  // Also when the add seemed to fail: the shell may have the icon anyway.
  ::Shell_NotifyIconA(NIM_DELETE, ShellRecord());
  // Later image and tip changes stay in the record until an Add succeeds.
  added_ = false;
}

}  // namespace quillomere::tray
