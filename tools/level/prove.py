"""Proves a candidate board move-optimal with the level tool, for the board-making scripts beside it."""
import os
import re
import subprocess
import tempfile

FIGURES = re.compile(r'(\d+) moves, (\d+) pushes; (\d+) states expanded, (\d+) stored, ([\d.]+) s')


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
