#!/usr/bin/env python3
"""Writes the uninstaller's own icon (48, 32 and 16 pixels) in the form of the controls' icons."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui"))
import make_images  # noqa: E402

if __name__ == "__main__":
    make_images.write_ico(os.path.join(HERE, "Uninstall.ico"), (200, 90, 40))
