#!/usr/bin/env bash
# Gives the Wine prefix of $WINEPREFIX the fonts Windows would have: Arial and the dialog font
# drawn with Arimo, which has Arial's metrics. Liberation Sans and Wine's own Tahoma are not
# enough: at 8 points their hinting drops the thin stems of "I", "!" and "1" in Qt's drawing.
set -u
fonts='HKCU\Software\Wine\Fonts\Replacements'
wine reg add "$fonts" /v Arial /t REG_SZ /d Arimo /f >/dev/null 2>&1
wine reg add "$fonts" /v Tahoma /t REG_SZ /d Arimo /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v "MS Shell Dlg 2" /t REG_SZ /d Arimo /f >/dev/null 2>&1
exit 0
