; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Kvotarium, built by packaging/windows/CMakeLists.txt with makensis:
;   makensis -DVERSION=1.0.0 -DPROGRAM=kvotarium.exe -DLAUNCHER=kvotarium-launcher.exe
;            -DREADME=README.txt -DLICENCE=LICENSE.txt -DOUTFILE=kvotarium-1.0.0-setup.exe
;
; A per-user install without administrator rights, into %LOCALAPPDATA%\Programs\Kvotarium; a
; Start-menu shortcut that runs the launcher, which starts Kvotarium in Documents\Kvotarium and
; creates that folder when it is missing; an entry in "Apps & features" under the current
; user's Uninstall key. The uninstaller removes everything the installer put in place and leaves
; the word lists in Documents\Kvotarium (the folder goes only when it is empty). /S installs
; and uninstalls silently.

; A 64-bit installer for a 64-bit program; it also runs under a Wine without its 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Kvotarium"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kvotarium"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "FileFunc.nsh"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kvotarium"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Kvotarium"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "/oname=kvotarium.exe" "${PROGRAM}"
    File "/oname=kvotarium-launcher.exe" "${LAUNCHER}"
    File "/oname=README.txt" "${README}"
    File "/oname=LICENSE.txt" "${LICENCE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The lists' folder now, so that the first start finds it; the launcher makes it again
    ; whenever it is gone. It is also the shortcut's working folder (the current output path).
    CreateDirectory "$DOCUMENTS\Kvotarium"
    SetOutPath "$DOCUMENTS\Kvotarium"
    CreateShortCut "$SMPROGRAMS\Kvotarium.lnk" "$INSTDIR\kvotarium-launcher.exe" "" \
        "$INSTDIR\kvotarium.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kvotarium"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Kvotarium developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kvotarium.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Kvotarium.lnk"
    Delete "$INSTDIR\kvotarium.exe"
    Delete "$INSTDIR\kvotarium-launcher.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The word lists are the user's: their folder goes only when nothing is in it.
    RMDir "$DOCUMENTS\Kvotarium"
SectionEnd
