"""Candidate boards for the board-making scripts beside it: written as level text, and proven move-optimal by the
level tool."""
import os
import re
import subprocess
import tempfile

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
