#!/usr/bin/env python3
"""Longer versions of proven boards: one column and/or one row of the board is doubled where that makes no corridor
two tiles wide, so every corridor crossing it grows by a tile while the maze keeps its shape. Walks and pushes grow
with it, the obstacles' choices hardly at all, so the optimal proof stays small. Each version is proven move-optimal
by `squish-level solve` and kept only if it is, and only up to the phone's 10x12.

With --park N the board is not stretched: one more obstacle and its goal go on a straight line of four free tiles
(the goal at one end, the obstacle two tiles from it, the player's tile behind), at N such lines picked at random
(seed 1). The new obstacle is cheap for the proof (a few cells to be on) but takes an errand of its own, and often
closes a corridor the others need.

usage: stretch_boards.py IN OUT.txt [--levels FIRST-LAST] [--park N] [--tool build/squish-level] [--job J/N]
IN is a file of boards as maze_boards.py writes them (blank-line separated, ';' lines ignored) or, with --levels,
a level file whose levels FIRST to LAST are stretched. --job J/N takes every N-th board from the J-th, for parallel
runs. Appends each proven version to OUT.txt with its source, moves, pushes, the solver's states and its solution.
"""
import json
import random
import sys

from candidate import prove, render

MAX_W, MAX_H = 10, 12


def parse(rows, floor_chars):
    """A board from its rows: the level file marks floor '-', a .sok board ' ' (inside its walls)."""
    floor, goals, obstacles, player = set(), set(), set(), None
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in floor_chars:
                floor.add((x, y))
            if ch in '.*+':
                goals.add((x, y))
            if ch in '$*':
                obstacles.add((x, y))
            if ch in '@+':
                player = (x, y)
    return floor, goals, obstacles, player


def size(floor):
    xs = [c[0] for c in floor]
    ys = [c[1] for c in floor]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def touching_along(floor, axis, k):
    """Floor tiles on line k (a column for axis 0, a row for axis 1) next to each other along that line: doubling
    the line would make a corridor there two tiles wide."""
    step = (0, 1) if axis == 0 else (1, 0)
    return sum(1 for c in floor if c[axis] == k and (c[0] + step[0], c[1] + step[1]) in floor)


def double_line(board, axis, k):
    floor, goals, obstacles, player = board
    def shift(c):
        if c[axis] <= k:
            return c
        return (c[0] + 1, c[1]) if axis == 0 else (c[0], c[1] + 1)
    copy = {((c[0] + 1, c[1]) if axis == 0 else (c[0], c[1] + 1)) for c in floor if c[axis] == k}
    return ({shift(c) for c in floor} | copy, {shift(c) for c in goals}, {shift(c) for c in obstacles},
            shift(player))


def versions(board):
    floor = board[0]
    w, h = size(floor)
    x0, y0 = min(c[0] for c in floor), min(c[1] for c in floor)
    def lines(axis, first, count):
        return [k for k in range(first + 1, first + count - 1)
                if touching_along(floor, axis, k) == 0 and sum(c[axis] == k for c in floor) >= 2]
    cols = lines(0, x0, w) if w < MAX_W else []
    rows = lines(1, y0, h) if h < MAX_H else []
    out = []
    for x in cols or [None]:
        for y in rows or [None]:
            if x is None and y is None:
                continue
            v = board
            if x is not None:
                v = double_line(v, 0, x)
            if y is not None:
                v = double_line(v, 1, y)
            out.append(v)
    return out


def parked(board, limit):
    floor, goals, obstacles, player = board
    lines = []
    for c in sorted(floor):
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            line = [(c[0] + dx * i, c[1] + dy * i) for i in range(4)]
            if not all(t in floor for t in line) or line[3] in obstacles:
                continue
            if any(t in goals or t in obstacles or t == player for t in line[:3]):
                continue
            lines.append((c, line[2]))
    random.Random(1).shuffle(lines)
    return [(floor, goals | {goal}, obstacles | {obstacle}, player) for goal, obstacle in lines[:limit]]


def read_boards(path, levels):
    if levels:
        first, last = (int(x) for x in levels.split('-'))
        data = json.load(open(path))['levels']
        return [('level %d' % n, parse(data[n - 1]['board'], '-.$*@+')) for n in range(first, last + 1)]
    boards = []
    for n, block in enumerate(open(path).read().split('\n\n')):
        rows = [r for r in block.split('\n') if r and not r.startswith(';')]
        if rows:
            boards.append(('board %d' % (n + 1), parse(rows, ' .$*@+')))
    return boards


def main(argv):
    tool, levels, job, jobs, park = 'build/squish-level', None, 0, 1, 0
    for flag in ('--tool', '--levels', '--job', '--park'):
        if flag in argv:
            i = argv.index(flag)
            value = argv[i + 1]
            del argv[i:i + 2]
            if flag == '--tool':
                tool = value
            elif flag == '--levels':
                levels = value
            elif flag == '--park':
                park = int(value)
            else:
                job, jobs = (int(x) for x in value.split('/'))
    if len(argv) != 2:
        sys.exit(__doc__)
    boards = read_boards(argv[0], levels)
    for n, (name, board) in enumerate(boards):
        if n % jobs != job or board[3] is None:
            continue
        for v, version in enumerate(parked(board, park) if park else versions(board)):
            text = render(*version)
            proof = prove(tool, text, 20)
            if not proof:
                continue
            with open(argv[1], 'a') as out:
                out.write('; %s version %d moves %s pushes %s expanded %s stored %s secs %s\n; solution %s\n%s\n\n'
                          % ((name, v + 1) + proof + (text,)))


if __name__ == '__main__':
    main(sys.argv[1:])
