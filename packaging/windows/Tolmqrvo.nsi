; The player's installer of the Windows launcher (makensis, from the Windows build's
; tolm-installer target, which passes BIN, ICON, VERSION and OUTFILE).
;
; It needs no administrator rights: it installs for the player who runs it, into
; %LOCALAPPDATA%\Programs\Tolmqrvo, Windows' own folder for programs installed per user (local,
; not roaming: a roaming profile would copy the programs at every logon). It puts the launcher and
; the entrance program there, adds a Start-menu entry and the uninstaller's entry in the player's
; own part of the registry, and starts the launcher (from the last page, or at once when run with
; /S). The game's files are the launcher's to fetch (C:\QRVO\Tolm\ or the root named in
; game_root.txt); the uninstaller never touches them, nor game_root.txt, so a launcher installed
; again finds the game where it was.
; A 64-bit installer for the 64-bit programs it installs.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "MUI2.nsh"

!define PRODUCT "Tolmqrvo"
!define TITLE "Qorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The launcher's single-instance name: files of a running launcher cannot be replaced.
!define LAUNCHER_MUTEX "com.pemto.qrvo.pc.tolmTolmVOGameMutex"

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${TITLE} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=0 "CompanyName" "Qorvane"
VIAddVersionKey /LANG=0 "LegalCopyright" "© 2026 Qorvane"
VIAddVersionKey /LANG=0 "FileDescription" "${TITLE} ${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tolmqrvo.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var FreshInstall

; Stops (after saying so) when a launcher runs.
!macro RefuseWhileTheLauncherRuns
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${LAUNCHER_MUTEX}") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_OK|MB_ICONEXCLAMATION "请先关闭${TITLE}启动器，然后再试。" /SD IDOK
        Abort
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext current
    !insertmacro RefuseWhileTheLauncherRuns
FunctionEnd

Section
    SetShellVarContext current
    StrCpy $FreshInstall 1
    ${If} ${FileExists} "$INSTDIR\Tolmqrvo.exe"
        StrCpy $FreshInstall 0
    ${EndIf}
    SetOutPath "$INSTDIR"
    ClearErrors
    File "${BIN}/Tolmqrvo.exe"
    File "${BIN}/tolm-entrance.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
        Abort "无法写入 $INSTDIR"
    ${EndIf}
    CreateShortCut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\Tolmqrvo.exe" "" "$INSTDIR\Tolmqrvo.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Qorvane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tolmqrvo.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Silent}
        Exec '"$INSTDIR\Tolmqrvo.exe"'
    ${EndIf}
SectionEnd

; A failed first installation takes back what it put in place; a failed update of an installed
; launcher keeps what was there.
Function .onInstFailed
    ${If} $FreshInstall == 1
        Call RemoveInstalledFiles
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
FunctionEnd

!macro RemoveInstalledFilesOf un
    Function ${un}RemoveInstalledFiles
        SetShellVarContext current
        Delete "$INSTDIR\Tolmqrvo.exe"
        Delete "$INSTDIR\tolm-entrance.exe"
        Delete "$INSTDIR\uninstall.exe"
        Delete "$SMPROGRAMS\${TITLE}.lnk"
        RMDir "$INSTDIR"
    FunctionEnd
!macroend
!insertmacro RemoveInstalledFilesOf ""
!insertmacro RemoveInstalledFilesOf "un."

Function un.onInit
    SetShellVarContext current
    !insertmacro RefuseWhileTheLauncherRuns
FunctionEnd

; The launcher's own copy in the per-user folder and the desktop link to it go as well; the game,
; game_root.txt and the log stay. The installation folder goes last.
Section "Uninstall"
    Delete "$APPDATA\QRVO_PC\Tolm\Tolmqrvo.exe"
    Delete "$APPDATA\QRVO_PC\Tolm\tolm-entrance.exe"
    Delete "$DESKTOP\官网${TITLE}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Call un.RemoveInstalledFiles
SectionEnd
