"""Builds every model of the game: blender -b --factory-startup -P tools/models/build.py -- OUT_DIR [NAME...]
(scripts/models.sh runs it into assets/models). NAME picks groups: enemy, props, furniture."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import enemy  # noqa: E402
import furniture  # noqa: E402
import props  # noqa: E402

MODULES = {"enemy": enemy, "props": props, "furniture": furniture}


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not args:
        print("usage: blender -b --factory-startup -P tools/models/build.py -- OUT_DIR [" + "|".join(MODULES) + "...]")
        sys.exit(2)
    out_dir = os.path.abspath(args[0])
    names = args[1:] or list(MODULES)
    for n in names:
        if n not in MODULES:
            print("unknown model group: " + n)
            sys.exit(2)
        MODULES[n].build(out_dir)


main()
