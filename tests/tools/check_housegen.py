#!/usr/bin/env python3
"""The committed scenes, materials and house map are what tools/housegen writes: runs it into a
temporary folder and compares every file it writes with the checkout's, byte for byte."""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

with tempfile.TemporaryDirectory() as out:
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "housegen", "housegen.py"), "--out", out],
                   check=True, stdout=subprocess.DEVNULL)
    written, differ = 0, []
    for folder, _, files in os.walk(out):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), out)
            written += 1
            committed = os.path.join(ROOT, rel)
            if not os.path.exists(committed) or not filecmp.cmp(os.path.join(out, rel), committed, shallow=False):
                differ.append(rel)
    if differ:
        print("not what tools/housegen/housegen.py writes (run it and commit the result):")
        for rel in sorted(differ):
            print("  " + rel)
        sys.exit(1)
    print(f"{written} files match what tools/housegen writes")
