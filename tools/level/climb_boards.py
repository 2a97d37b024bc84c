#!/usr/bin/env python3
"""Longer versions of proven boards by small edits: a floor tile taken away (a shortcut shut, so walks grow), one
added inside the phone's 10x12, the player or an obstacle moved a tile, or one more obstacle and its goal parked
on a straight line of four free tiles (as stretch_boards.py --park does). An edit is kept when the board's
move-optimal solution grows (an obstacle more counts as 20 moves, up to eight), its proof stays within the
stored-position budget, no run of forced moves is dull and every obstacle still takes two pushes or more; the climb goes on from the kept board.

usage: climb_boards.py IN OUT.txt [--levels FIRST-LAST] [--tries N] [--seed S] [--budget STORED] [--job J/N]
                       [--tool build/squish-level]
IN is a level file (with --levels) or a file of boards as the other scripts write them. Appends every kept step to
OUT.txt with its source, moves, pushes, the solver's states, its longest forced run and its solution.
"""
import random
import sys

from candidate import MAX_FORCED, STEPS, longest_forced_run, prove, pushes_per_obstacle, render
from maze_boards import reachable
from stretch_boards import MAX_H, MAX_W, read_boards, size

MAX_OBSTACLES = 8


def connected(floor):
    start = next(iter(floor))
    return len(reachable(floor, set(), start)) == len(floor)


def edits(board, rng):
    floor, goals, obstacles, player = board
    taken = goals | obstacles | {player}
    out = []
    for c in floor - taken:
        rest = floor - {c}
        out.append(('shut', lambda c=c, rest=rest: (rest, goals, obstacles, player) if connected(rest) else None))
    for c in floor:
        for dx, dy in STEPS:
            n = (c[0] + dx, c[1] + dy)
            if n in floor:
                continue
            grown = floor | {n}
            w, h = size(grown)
            if w <= MAX_W and h <= MAX_H:
                out.append(('open', lambda grown=grown: (grown, goals, obstacles, player)))
    around = reachable(floor, obstacles, player)
    for c in around - {player}:
        out.append(('player', lambda c=c: (floor, goals, obstacles, c)))
    for o in obstacles:
        for dx, dy in STEPS:
            n = (o[0] + dx, o[1] + dy)
            if n in floor and n not in taken and n not in goals:
                out.append(('obstacle', lambda o=o, n=n: (floor, goals, (obstacles - {o}) | {n}, player)))
    if len(obstacles) < MAX_OBSTACLES:
        lines = parked_lines(board)
        rng.shuffle(lines)
        for goal, obstacle in lines[:6]:
            out.append(('park', lambda goal=goal, obstacle=obstacle:
                        (floor, goals | {goal}, obstacles | {obstacle}, player)))
    rng.shuffle(out)
    return out


def parked_lines(board):
    """A goal, an obstacle two tiles from it and the player's tile behind: a straight line of four free tiles."""
    floor, goals, obstacles, player = board
    out = []
    for c in sorted(floor):
        for dx, dy in STEPS:
            line = [(c[0] + dx * i, c[1] + dy * i) for i in range(4)]
            if all(t in floor and t not in goals and t not in obstacles and t != player for t in line):
                out.append((line[0], line[2]))
    return out


def worth(verdict, board):
    """Moves first; an obstacle more is worth 20 of them, up to eight."""
    return verdict[0] + 20 * len(board[2])


def judge(tool, board, budget):
    """(moves, stored, forced, proof) when the board is a keeper, else None."""
    text = render(*board)
    proof = prove(tool, text, 30)
    if not proof:
        return None
    moves, pushes, expanded, stored, secs, lurd = proof
    if int(stored) > budget:
        return None
    forced = longest_forced_run(board[0], board[2], board[3], lurd)
    if forced > MAX_FORCED or min(pushes_per_obstacle(board[2], board[3], lurd).values()) < 2:
        return None
    return int(moves), int(stored), forced, proof


def main(argv):
    opts = {'--tool': 'build/squish-level', '--levels': None, '--tries': '60', '--seed': '1', '--budget': '1600000',
            '--job': '0/1'}
    for flag in list(opts):
        if flag in argv:
            i = argv.index(flag)
            opts[flag] = argv[i + 1]
            del argv[i:i + 2]
    if len(argv) != 2:
        sys.exit(__doc__)
    tool, budget = opts['--tool'], int(opts['--budget'])
    job, jobs = (int(x) for x in opts['--job'].split('/'))
    rng = random.Random(int(opts['--seed']))
    for n, (name, board) in enumerate(read_boards(argv[0], opts['--levels'])):
        if n % jobs != job or board[3] is None:
            continue
        best = judge(tool, board, 10 ** 9)
        if not best:
            continue
        step = 0
        improved = True
        while improved:
            improved = False
            for kind, make in edits(board, rng)[:int(opts['--tries'])]:
                candidate = make()
                if candidate is None:
                    continue
                verdict = judge(tool, candidate, budget)
                if verdict and (worth(verdict, candidate) > worth(best, board) or
                                (verdict[0] == best[0] and verdict[1] < best[1] * 0.8)):
                    board, best, improved = candidate, verdict, True
                    step += 1
                    moves, pushes, expanded, stored, secs, lurd = verdict[3]
                    print('%s step %d (%s): %s moves, %d obstacles, %s stored, forced %d'
                          % (name, step, kind, moves, len(board[2]), stored, verdict[2]), file=sys.stderr)
                    with open(argv[1], 'a') as out:
                        out.write('; %s step %d %s moves %s pushes %s expanded %s stored %s secs %s forced %d\n'
                                  '; solution %s\n%s\n\n' % (name, step, kind, moves, pushes, expanded, stored, secs,
                                                            verdict[2], lurd, render(*board)))
                    break


if __name__ == '__main__':
    main(sys.argv[1:])
