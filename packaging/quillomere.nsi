; The Quillomere installer: a per-user install that needs no administrator.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=<file version> -DNUMERIC_VERSION=<four numbers>
;   -DSTAGE_DIR=<folder of the shipped files> -DFILES_NSH=<file list macros>
;   -DOUTFILE=<setup.exe> [-DICON=<program icon>] quillomere.nsi
; (packaging/CMakeLists.txt does this; the file list comes from the build.)
;
; Command line of the installer, beside NSIS's own /S and /D=<folder>:
;   /STARTUP=0 or /STARTUP=1  leave start at sign-in off or turn it on; without
;                             it, an upgrade keeps the earlier choice and a
;                             first install turns it on.

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; No build times in the installer: the same files give the same bytes.
SetDateSave off

!ifndef VERSION | NUMERIC_VERSION | STAGE_DIR | FILES_NSH | OUTFILE
  !error "VERSION, NUMERIC_VERSION, STAGE_DIR, FILES_NSH and OUTFILE must be defined"
!endif

!define APP "Quillomere"
!define EXE "quillomere.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "${APP}.lnk"
!define APP_KEY "Software\${APP}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; The program's hidden window, by which a running copy is found and ended.
!define FORM_CLASS "QuillomereForm1"
!define FORM_CAPTION "Form1"
!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0

!include "${FILES_NSH}"
!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!include WinMessages.nsh

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${APP_KEY}" "InstallDir"
BrandingText "${APP} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(RunNow)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartNow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for systems whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString SecProgramName ${LANG_ENGLISH} "Quillomere"
LangString SecProgramName ${LANG_JAPANESE} "Quillomere"
LangString SecProgramDesc ${LANG_ENGLISH} "The program, its 21 cursor files and a Start-menu shortcut."
LangString SecProgramDesc ${LANG_JAPANESE} "プログラム本体と 21 個のカーソルファイル、スタートメニューのショートカット。"
LangString SecStartupName ${LANG_ENGLISH} "Start at sign-in"
LangString SecStartupName ${LANG_JAPANESE} "サインイン時に起動する"
LangString SecStartupDesc ${LANG_ENGLISH} "A shortcut in your Startup folder starts Quillomere whenever you sign in."
LangString SecStartupDesc ${LANG_JAPANESE} "スタートアップフォルダーにショートカットを置き、サインインするたびに Quillomere を起動します。"
LangString RunNow ${LANG_ENGLISH} "Start Quillomere now"
LangString RunNow ${LANG_JAPANESE} "今すぐ Quillomere を起動する"
LangString StillRunning ${LANG_ENGLISH} "Quillomere is still running and did not end when asked to.$\r$\n$\r$\nChoose Exit from the menu of its tray icon, then Retry."
LangString StillRunning ${LANG_JAPANESE} "Quillomere が実行中で、終了を求めても終わりませんでした。$\r$\n$\r$\n通知領域のアイコンのメニューから「終了」を選んでから、[再試行] を押してください。"
LangString BadStartupOption ${LANG_ENGLISH} "/STARTUP= takes 0 (off) or 1 (on)."
LangString BadStartupOption ${LANG_JAPANESE} "/STARTUP= には 0 (無効) か 1 (有効) を指定してください。"

VIProductVersion "${NUMERIC_VERSION}"
VIFileVersion "${NUMERIC_VERSION}"
!macro VersionStrings LANG DESCRIPTION
  VIAddVersionKey /LANG=${LANG} "ProductName" "${APP}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "Copyright (c) 2026 The Quillomere developers (MIT)"
!macroend
!insertmacro VersionStrings ${LANG_ENGLISH} "Quillomere setup"
!insertmacro VersionStrings ${LANG_JAPANESE} "Quillomere セットアップ"

; Ends a running Quillomere: WM_CLOSE to its hidden window, whose close puts
; the standard pointer back and removes the tray icon, then a wait for the
; process itself, so that its executable can be replaced or deleted. Asks the
; user (or, when silent, gives up) if it does not end.
!macro EndRunningCopy UN
Function ${UN}EndRunningCopy
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  ${Do}
    FindWindow $0 "${FORM_CLASS}" "${FORM_CAPTION}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    ${If} $3 >= 3
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY +2
      Abort
      StrCpy $3 0
      ${Continue}
    ${EndIf}
    IntOp $3 $3 + 1
    StrCpy $1 0
    System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1) i"
    StrCpy $2 0
    ${If} $1 <> 0
      System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    ${If} $2 P<> 0
      System::Call "kernel32::WaitForSingleObject(p r2, i 10000) i"
      System::Call "kernel32::CloseHandle(p r2)"
    ${Else}
      Sleep 1000
    ${EndIf}
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro EndRunningCopy ""
!insertmacro EndRunningCopy "un."

Section "$(SecProgramName)" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call EndRunningCopy

  SetOutPath "$INSTDIR"
  !insertmacro QuillomereInstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The program reads its files from its own folder, so it starts in the
  ; profile folder rather than holding the install folder as its current one.
  SetOutPath "$PROFILE"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${APP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quillomere developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(SecStartupName)" SecStartup
  SetShellVarContext current
  SetOutPath "$PROFILE"
  CreateShortcut "$SMSTARTUP\${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

; Remembers the choice about sign-in for the next upgrade, and takes the
; Startup shortcut away when it was turned off.
Section "-RememberStartup"
  SetShellVarContext current
  ${If} ${SectionIsSelected} ${SecStartup}
    WriteRegDWORD HKCU "${APP_KEY}" "StartAtSignIn" 1
  ${Else}
    WriteRegDWORD HKCU "${APP_KEY}" "StartAtSignIn" 0
    Delete "$SMSTARTUP\${SHORTCUT}"
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(SecProgramDesc)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecStartup} "$(SecStartupDesc)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ; An earlier install's choice, when there is one.
  ClearErrors
  ReadRegDWORD $0 HKCU "${APP_KEY}" "StartAtSignIn"
  ${IfNot} ${Errors}
  ${AndIf} $0 = 0
    !insertmacro UnselectSection ${SecStartup}
  ${EndIf}

  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/STARTUP=" $2
  ${IfNot} ${Errors}
    ${If} $2 == "0"
      !insertmacro UnselectSection ${SecStartup}
    ${ElseIf} $2 == "1"
      !insertmacro SelectSection ${SecStartup}
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "$(BadStartupOption)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function StartNow
  SetOutPath "$PROFILE"
  Exec '"$INSTDIR\${EXE}"'
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.EndRunningCopy

  Delete "$SMSTARTUP\${SHORTCUT}"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  ; Only the files this installer put there: the folder goes only when empty.
  !insertmacro QuillomereRemoveFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${APP_KEY}"
SectionEnd
