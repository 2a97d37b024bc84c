"""Candidate boards for the board-making scripts beside it: written as level text, and proven move-optimal by the
level tool."""
import os
import re
import subprocess
import tempfile

STEPS = [(0, -1), (0, 1), (-1, 0), (1, 0)]
LURD = {'l': (-1, 0), 'r': (1, 0), 'u': (0, -1), 'd': (0, 1)}
MAX_FORCED = 16  # the generator's cut-off for a dull run

FIGURES = re.compile(r'(\d+) moves, (\d+) pushes; (\d+) states expanded, (\d+) stored, ([\d.]+) s')


def render(floor, goals, obstacles, player):
    """Level text of the board, with a wall ring around its floor's bounding box."""
    xs = [c[0] for c in floor]
    ys = [c[1] for c in floor]
    rows = []
    for y in range(min(ys) - 1, max(ys) + 2):
        row = ''
        for x in range(min(xs) - 1, max(xs) + 2):
            cell = (x, y)
            goal = cell in goals
            if cell not in floor:
                row += '#'
            elif cell in obstacles:
                row += '*' if goal else '$'
            elif cell == player:
                row += '+' if goal else '@'
            else:
                row += '.' if goal else ' '
        rows.append(row)
    return '\n'.join(rows)


def prove(tool, text, seconds):
    """The tool's figures for the board as printed, (moves, pushes, expanded, stored, secs, solution), or None
    when it found no optimal solution within `seconds` and 1.2 GB."""
    with tempfile.NamedTemporaryFile('w', suffix='.sok', delete=False) as f:
        f.write('; candidate\n' + text + '\n')
    try:
        p = subprocess.run([tool, 'solve', f.name, '--optimal', 'moves', '--time-limit', str(seconds),
                            '--memory-limit', '1200'], capture_output=True, text=True, timeout=seconds * 4)
    except subprocess.TimeoutExpired:
        return None
    finally:
        os.remove(f.name)
    m = FIGURES.search(p.stdout)
    return m.groups() + (p.stdout.split('\n')[1],) if m else None


def longest_forced_run(floor, obstacles, player, lurd):
    """The longest run of moves with one way on (a step or a push, turning back not counted)."""
    boxes = set(obstacles)
    free = lambda c: c in floor and c not in boxes
    run = longest = 0
    last = (0, 0)
    for ch in lurd:
        ways = 0
        for d in STEPS:
            if last != (0, 0) and d == (-last[0], -last[1]):
                continue
            t = (player[0] + d[0], player[1] + d[1])
            if free(t) or (t in boxes and free((t[0] + d[0], t[1] + d[1]))):
                ways += 1
        run = run + 1 if ways == 1 else 0
        longest = max(longest, run)
        d = LURD[ch.lower()]
        player = (player[0] + d[0], player[1] + d[1])
        if player in boxes:
            boxes.discard(player)
            boxes.add((player[0] + d[0], player[1] + d[1]))
        last = d
    return longest


def pushes_per_obstacle(obstacles, player, lurd):
    """Pushes each obstacle gets in the solution, by its start cell."""
    where = {o: o for o in obstacles}  # current cell -> start cell
    count = {o: 0 for o in obstacles}
    for ch in lurd:
        d = LURD[ch.lower()]
        player = (player[0] + d[0], player[1] + d[1])
        if player in where:
            start = where.pop(player)
            where[(player[0] + d[0], player[1] + d[1])] = start
            count[start] += 1
    return count
