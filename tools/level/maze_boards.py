#!/usr/bin/env python3
"""Maze boards for the last chapters: a braided maze of one-tile corridors with a few 2x2 squares and a goal room
in a corner, obstacles pulled off their goals in long hauls (so every board is solvable by construction), then
proven move-optimal by `squish-level solve`. The level generator's caves and rooms top out near 110 moves at six
obstacles; the corridors here keep the solver's search small while the walks between pushes grow long.

usage: maze_boards.py FIRST_SEED LAST_SEED OUT.txt OBSTACLES[,OBSTACLES...] [--edge] [--tool build/squish-level]
--edge adds a corridor along the right and bottom edges (boards of 10x12 instead of 9x11).
Appends each proven board to OUT.txt with its seed, recipe, optimal moves and pushes, the solver's states and
its solution. Same seed, same board (Python's own random.Random).
"""
import random
import sys
from collections import deque

from candidate import prove, render

STEPS = [(0, -1), (0, 1), (-1, 0), (1, 0)]


def step(cell, dx, dy, times=1):
    return (cell[0] + dx * times, cell[1] + dy * times)


def pushes_to_goal(floor, goals):
    """Pushes from every cell to the nearest goal, other obstacles ignored: a search over pulls from the goals."""
    dist = {g: 0 for g in goals}
    queue = deque(goals)
    while queue:
        cell = queue.popleft()
        for dx, dy in STEPS:
            before = step(cell, dx, dy)       # the obstacle stood here
            pusher = step(cell, dx, dy, 2)    # and the player behind it
            if before in floor and pusher in floor and before not in dist:
                dist[before] = dist[cell] + 1
                queue.append(before)
    return dist


def reachable(floor, obstacles, start):
    seen = {start}
    stack = [start]
    while stack:
        cell = stack.pop()
        for dx, dy in STEPS:
            n = step(cell, dx, dy)
            if n in floor and n not in obstacles and n not in seen:
                seen.add(n)
                stack.append(n)
    return seen


def haul_off_goals(rng, floor, goals, player, rounds):
    """Pulls the obstacles off their goals, straight runs of 1 to 6 cells, mostly away from the goals; a round
    with no pull left takes the last one back. Returns the start with every obstacle off its goal that lies
    farthest from the goals in pushes (obstacles and a player cell it reaches), and that distance."""
    obstacles = list(goals)
    goal_set = set(goals)
    dist = pushes_to_goal(floor, goals)
    best, best_score = None, -1
    history = [(list(obstacles), player)]
    for _ in range(rounds):
        occupied = set(obstacles)
        around = reachable(floor, occupied, player)
        pulls = []
        for i, ob in enumerate(obstacles):
            for dx, dy in STEPS:
                stand, behind = step(ob, dx, dy), step(ob, dx, dy, 2)
                if stand in around and behind in floor and behind not in occupied:
                    pulls.append((i, dx, dy, dist.get(stand, 0) - dist.get(ob, 0)))
        if not pulls:
            if len(history) > 1:
                history.pop()
            obstacles, player = list(history[-1][0]), history[-1][1]
            continue
        history.append((list(obstacles), player))
        away = [p for p in pulls if p[3] > 0]
        i, dx, dy, _ = rng.choice(away) if away and rng.random() < 0.8 else rng.choice(pulls)
        pulled_to = step(obstacles[i], dx, dy)
        for _ in range(rng.randint(1, 6)):
            player_to = step(pulled_to, dx, dy)
            if player_to not in floor or player_to in occupied:
                break
            occupied.discard(obstacles[i])
            obstacles[i] = pulled_to
            occupied.add(pulled_to)
            pulled_to = player_to
        player = pulled_to
        if any(ob in goal_set for ob in obstacles):
            continue
        score = sum(dist.get(ob, 0) for ob in obstacles)
        if score > best_score:
            starts = list(reachable(floor, set(obstacles), player))
            rng.shuffle(starts)
            best_score, best = score, (list(obstacles), starts[0])
    return best, best_score


def carve_maze(rng, width, height, obstacle_count, loops, plazas):
    """Corridors between maze nodes on even cells, dead ends opened with chance `loops`, a few 2x2 squares, and a
    goal room of at least twice the obstacles' cells in a corner."""
    floor = set()
    cols, rows = (width + 1) // 2, (height + 1) // 2
    start = (rng.randrange(cols), rng.randrange(rows))
    seen = {start}
    stack = [start]
    floor.add((start[0] * 2, start[1] * 2))
    while stack:
        c = stack[-1]
        fresh = [step(c, dx, dy) for dx, dy in STEPS
                 if 0 <= c[0] + dx < cols and 0 <= c[1] + dy < rows and step(c, dx, dy) not in seen]
        if not fresh:
            stack.pop()
            continue
        n = rng.choice(fresh)
        seen.add(n)
        stack.append(n)
        floor.add((n[0] * 2, n[1] * 2))
        floor.add((c[0] + n[0], c[1] + n[1]))
    for i in range(cols):
        for j in range(rows):
            node = (2 * i, 2 * j)
            exits = sum(step(node, dx, dy) in floor for dx, dy in STEPS)
            if exits <= 1 and rng.random() < loops:
                walls = [(dx, dy) for dx, dy in STEPS
                         if step(node, dx, dy) not in floor and 0 <= node[0] + 2 * dx <= 2 * (cols - 1)
                         and 0 <= node[1] + 2 * dy <= 2 * (rows - 1)]
                if walls:
                    floor.add(step(node, *rng.choice(walls)))
    for _ in range(plazas):
        x, y = rng.randrange(0, 2 * cols - 2), rng.randrange(0, 2 * rows - 2)
        floor.update((x + a, y + b) for a in range(2) for b in range(2))
    room_w, room_h = rng.choice([(3, 3), (4, 3), (3, 4), (4, 4), (5, 3), (3, 5)])
    while room_w * room_h < 2 * obstacle_count:
        room_w, room_h = (room_w + 1, room_h) if room_w <= room_h else (room_w, room_h + 1)
    room_x = rng.choice([0, 2 * (cols - 1) - room_w + 1])
    room_y = rng.choice([0, 2 * (rows - 1) - room_h + 1])
    room = [(room_x + a, room_y + b) for a in range(room_w) for b in range(room_h)]
    floor.update(room)
    floor = {c for c in floor if 0 <= c[0] < width and 0 <= c[1] < height}
    return floor, room


def carve_maze_with_edge(rng, width, height, obstacle_count, loops, plazas):
    """The maze one cell smaller, with a corridor along its right and bottom edges joined to it where they meet."""
    floor, room = carve_maze(rng, width - 1, height - 1, obstacle_count, loops, plazas)
    right = max(c[0] for c in floor)
    bottom = max(c[1] for c in floor)
    floor.update((right + 1, y) for y in range(0, bottom + 2))
    floor.update((x, bottom + 1) for x in range(0, right + 1))
    return floor, room


def make_board(seed, width, height, obstacle_count, rounds, loops, plazas, edge):
    rng = random.Random(seed)
    carve = carve_maze_with_edge if edge else carve_maze
    floor, room = carve(rng, width, height, obstacle_count, loops, plazas)
    cells = list(room)
    rng.shuffle(cells)
    goals, player = cells[:obstacle_count], cells[obstacle_count]
    start, score = haul_off_goals(rng, floor, goals, player, rounds)
    if not start:
        return None
    obstacles, player = start
    return render(floor, set(goals), set(obstacles), player), score


def main(argv):
    tool = 'build/squish-level'
    edge = '--edge' in argv
    if edge:
        argv.remove('--edge')
    if '--tool' in argv:
        i = argv.index('--tool')
        tool = argv[i + 1]
        del argv[i:i + 2]
    if len(argv) != 4:
        sys.exit(__doc__)
    first, last, out = int(argv[0]), int(argv[1]), argv[2]
    counts = [int(x) for x in argv[3].split(',')]
    for s in range(first, last):
        recipe = random.Random(s * 7 + 1)
        k = recipe.choice(counts)
        w, h = (11, 13) if edge else (10, 12)
        loops = recipe.choice([0.9, 1.0])
        plazas = recipe.choice([1, 2, 2, 3, 4])
        made = make_board(s, w, h, k, k * 150, loops, plazas, edge)
        if not made or made[1] < k * 4:
            continue
        text, score = made
        proof = prove(tool, text, 25)
        if not proof:
            continue
        with open(out, 'a') as f:
            f.write('; seed %d W%d H%d K%d loops %s plazas %d score %d moves %s pushes %s expanded %s stored %s '
                    'secs %s\n; solution %s\n%s\n\n' % ((s, w, h, k, loops, plazas, score) + proof + (text,)))


if __name__ == '__main__':
    main(sys.argv[1:])
