#!/bin/sh
# Stands in for the outside installer: records its arguments one per line in
# $XE_FAKE_INSTLR_LOG, copies $XE_FAKE_INSTLR_FILE to the target path (its first
# argument) when that is set, sleeps $XE_FAKE_INSTLR_SLEEP seconds when set, and
# exits with $XE_FAKE_INSTLR_EXIT (0 by default).
if [ -n "$XE_FAKE_INSTLR_LOG" ]; then
    for a in "$@"; do printf '%s\n' "$a"; done >> "$XE_FAKE_INSTLR_LOG"
    echo "--" >> "$XE_FAKE_INSTLR_LOG"
fi
if [ -n "$XE_FAKE_INSTLR_SLEEP" ]; then exec sleep "$XE_FAKE_INSTLR_SLEEP"; fi
if [ -n "$XE_FAKE_INSTLR_FILE" ]; then cp "$XE_FAKE_INSTLR_FILE" "$1" || exit 3; fi
exit "${XE_FAKE_INSTLR_EXIT:-0}"
