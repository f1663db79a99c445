#!/usr/bin/env python3
"""Prints a C++ string literal holding the Shift-JIS bytes of each argument, for the
selector's messages (its texts are Shift-JIS on screen, its sources UTF-8)."""
import string
import sys

for text in sys.argv[1:]:
    out, escaped = [], False
    for byte in text.encode("cp932"):
        if byte >= 0x80 or byte < 0x20 or chr(byte) in '"\\':
            out.append("\\x%02X" % byte)
            escaped = True
        else:
            ch = chr(byte)
            if escaped and ch in string.hexdigits:
                out.append('" "')
            out.append(ch)
            escaped = False
    print('"%s"  // %s' % ("".join(out), text))
