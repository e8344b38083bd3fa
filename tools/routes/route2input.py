#!/usr/bin/env python3
"""Turns a walking route into a scripted input timeline for `grimhold --input`.

A route is a list of moves, one per line ('#' starts a comment):
    start FRAME        the frame of the first move
    turn DEGREES       turn the view, positive to the right (2 degrees a frame)
    look DEGREES       pitch the view, positive up (2 degrees a frame)
    walk METRES        walk forward at the controller's walking speed
    run METRES         walk forward at its running speed (while the drink's boost lasts)
    press KEY          press a key for one frame (F uses, G throws, Escape pauses)
    wait SECONDS       do nothing for a while
The look rate matches MouseLook with a sensitivity of 2; the walking speed
matches the house's player (2.3 units a second, 4.8 running).
Usage: route2input.py ROUTE > INPUT
"""
import sys

SPEED = 2.3       # units per second
RUN_SPEED = 4.8   # units per second while running
LOOK_RATE = 2.0   # degrees per frame at full axis deflection


def convert(lines):
    moves = [l.split('#')[0].split() for l in lines]
    moves = [m for m in moves if m]
    if not moves or moves[0][0] != "start":
        raise SystemExit("a route begins with 'start FRAME'")
    frame = int(moves[0][1])
    out = []
    for move in moves[1:]:
        kind, arg = move[0], move[1]
        if kind in ("turn", "look"):
            axis = "Mouse X" if kind == "turn" else "Mouse Y"
            degrees = float(arg)
            out.append('%d axis "%s" %d' % (frame, axis, 1 if degrees > 0 else -1))
            frame += round(abs(degrees) / LOOK_RATE)
            out.append('%d axis "%s" 0' % (frame, axis))
            frame += 2
        elif kind in ("walk", "run"):
            out.append("%d axis Vertical 1" % frame)
            frame += round(float(arg) / (SPEED if kind == "walk" else RUN_SPEED) * 60)
            out.append("%d axis Vertical 0" % frame)
            frame += 6
        elif kind == "press":
            out.append("%d key %s press" % (frame, arg))
            frame += 2
        elif kind == "wait":
            frame += round(float(arg) * 60)
        else:
            raise SystemExit("unknown move: " + " ".join(move))
    out.append("# the route ends at frame %d" % frame)
    return out


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        print("\n".join(convert(f.readlines())))
