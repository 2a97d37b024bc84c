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
import os
import random
import re
import subprocess
import sys
import tempfile
from collections import deque

D = [(0, -1), (0, 1), (-1, 0), (1, 0)]


def push_dist(floor, goals):
    # push distance from every cell to nearest goal ignoring other boxes: reverse BFS on pulls
    dist={g:0 for g in goals}; q=deque(goals)
    while q:
        c=q.popleft()
        for dx,dy in D:
            n=(c[0]+dx,c[1]+dy); p=(c[0]+2*dx,c[1]+2*dy)  # box at n pushed toward c needs player at... 
            # box at n moves to c when pushed from n+(n-c)
            pl=(n[0]+dx,n[1]+dy)
            if n in floor and pl in floor and n not in dist:
                dist[n]=dist[c]+1; q.append(n)
    return dist


def reach(floor, boxes, start):
    seen={start}; q=[start]
    while q:
        c=q.pop()
        for dx,dy in D:
            n=(c[0]+dx,c[1]+dy)
            if n in floor and n not in boxes and n not in seen: seen.add(n); q.append(n)
    return seen


def render(floor, goals, boxes, player):
    xs=[c[0] for c in floor]; ys=[c[1] for c in floor]
    x0,x1,y0,y1=min(xs),max(xs),min(ys),max(ys)
    rows=[]
    for y in range(y0-1,y1+2):
        r=''
        for x in range(x0-1,x1+2):
            c=(x,y)
            if c not in floor: r+='#'; continue
            g=c in goals; b=c in boxes; p=c==player
            r+= '*' if g and b else '$' if b else '+' if g and p else '@' if p else '.' if g else ' '
        rows.append(r.rstrip('#') if False else r)
    return '\n'.join(rows), (x1-x0+1, y1-y0+1)


def hauls(rng, floor, goals, player, rounds):
    boxes=list(goals); gs=set(goals)
    pd=push_dist(floor, goals)
    best=None; bestscore=-1; hist=[(list(boxes),player)]
    for r in range(rounds):
        bset=set(boxes)
        rc=reach(floor,bset,player)
        cands=[]
        for i,b in enumerate(boxes):
            for dx,dy in D:
                st=(b[0]+dx,b[1]+dy); to=(b[0]+2*dx,b[1]+2*dy)
                if st in rc and to in floor and to not in bset:
                    gain=pd.get(st,0)-pd.get(b,0)
                    cands.append((i,dx,dy,gain))
        if not cands:
            hist.pop() if len(hist)>1 else None
            boxes,player=list(hist[-1][0]),hist[-1][1]
            continue
        hist.append((list(boxes),player))
        good=[c for c in cands if c[3]>0]
        c = rng.choice(good) if good and rng.random()<0.8 else rng.choice(cands)
        i,dx,dy,_=c
        b=boxes[i]; pl=(b[0]+dx,b[1]+dy)
        n=rng.randint(1,6)
        while n>0:
            to=(pl[0]+dx,pl[1]+dy)
            if to not in floor or to in bset: break
            bset.discard(boxes[i]); boxes[i]=pl; bset.add(pl); pl=to; n-=1
        player=pl
        on=sum(b in gs for b in boxes)
        if on>0: continue
        sc=sum(pd.get(b,0) for b in boxes)
        if sc>bestscore:
            rc=list(reach(floor,set(boxes),player)); rng.shuffle(rc)
            bestscore=sc; best=(list(boxes),rc[0])
    return best,bestscore


def carve_maze(rng, W, H, K, loops=0.5, plazas=2):
    # cells on odd grid -> corridors; braid: remove dead ends with prob loops; goal room in a random corner area
    floor=set()
    cw=(W+1)//2; ch=(H+1)//2   # maze nodes at (2i,2j)
    start=(rng.randrange(cw),rng.randrange(ch))
    seen={start}; stack=[start]; floor.add((start[0]*2,start[1]*2))
    while stack:
        c=stack[-1]
        nb=[(c[0]+dx,c[1]+dy) for dx,dy in D if 0<=c[0]+dx<cw and 0<=c[1]+dy<ch and (c[0]+dx,c[1]+dy) not in seen]
        if not nb: stack.pop(); continue
        n=rng.choice(nb); seen.add(n); stack.append(n)
        floor.add((n[0]*2,n[1]*2)); floor.add((c[0]+n[0],c[1]+n[1]))
    # braid
    for i in range(cw):
        for j in range(ch):
            c=(2*i,2*j)
            deg=sum((c[0]+dx,c[1]+dy) in floor for dx,dy in D)
            if deg<=1 and rng.random()<loops:
                opts=[(dx,dy) for dx,dy in D if (c[0]+dx,c[1]+dy) not in floor and 0<=c[0]+2*dx<=2*(cw-1) and 0<=c[1]+2*dy<=2*(ch-1)]
                if opts:
                    dx,dy=rng.choice(opts); floor.add((c[0]+dx,c[1]+dy))
    # plazas: 2x2 blocks
    for _ in range(plazas):
        x=rng.randrange(0,2*cw-2); y=rng.randrange(0,2*ch-2)
        for a in range(2):
            for b in range(2): floor.add((x+a,y+b))
    # goal room
    gw,gh=rng.choice([(3,3),(4,3),(3,4),(4,4),(5,3),(3,5)])
    while gw*gh<2*K: gw,gh=(gw+1,gh) if gw<=gh else (gw,gh+1)
    gx=rng.choice([0,2*(cw-1)-gw+1]); gy=rng.choice([0,2*(ch-1)-gh+1])
    room=[(gx+a,gy+b) for a in range(gw) for b in range(gh)]
    for c in room: floor.add(c)
    floor={c for c in floor if 0<=c[0]<W and 0<=c[1]<H}
    return floor, room


def make3(seed, W, H, K, rounds=None, loops=0.6, plazas=2):
    rng=random.Random(seed)
    floor,room=carve_maze(rng,W,H,K,loops,plazas)
    cells=list(room); rng.shuffle(cells)
    goals=cells[:K]; player=cells[K]
    best,score=hauls(rng,floor,goals,player,rounds or K*60)
    if not best: return None
    boxes,player=best
    return render(floor,set(goals),set(boxes),player), score


def carve_maze_edge(rng, W, H, K, loops, plazas):
    floor,room=carve_maze(rng,W-1,H-1,K,loops,plazas)
    xs=max(c[0] for c in floor); ys=max(c[1] for c in floor)
    # an outer corridor along the right and bottom edges, joined to the maze at a few places
    edge=[(xs+1,y) for y in range(0,ys+2)]+[(x,ys+1) for x in range(0,xs+1)]
    for c in edge: floor.add(c)
    return floor,room


def make4(seed, W, H, K, rounds=None, loops=0.9, plazas=2):
    rng=random.Random(seed)
    floor,room=carve_maze_edge(rng,W,H,K,loops,plazas)
    cells=list(room); rng.shuffle(cells)
    goals=cells[:K]; player=cells[K]
    best,score=hauls(rng,floor,goals,player,rounds or K*150)
    if not best: return None
    boxes,player=best
    return render(floor,set(goals),set(boxes),player), score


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
        rr = random.Random(s * 7 + 1)
        k = rr.choice(counts)
        w, h = (11, 13) if edge else (10, 12)
        loops = rr.choice([0.9, 1.0])
        plazas = rr.choice([1, 2, 2, 3, 4])
        made = (make4 if edge else make3)(s, w, h, k, k * 150, loops, plazas)
        if not made or made[1] < k * 4:
            continue
        (text, _), score = made
        with tempfile.NamedTemporaryFile('w', suffix='.sok', delete=False) as f:
            f.write('; candidate\n' + text + '\n')
        try:
            p = subprocess.run([tool, 'solve', f.name, '--optimal', 'moves', '--time-limit', '25',
                                '--memory-limit', '1200'], capture_output=True, text=True, timeout=100)
        except subprocess.TimeoutExpired:
            continue
        finally:
            os.remove(f.name)
        m = re.search(r'(\d+) moves, (\d+) pushes; (\d+) states expanded, (\d+) stored, ([\d.]+) s', p.stdout)
        if not m:
            continue
        solution = p.stdout.split('\n')[1]
        with open(out, 'a') as f:
            f.write('; seed %d W%d H%d K%d loops %s plazas %d score %d moves %s pushes %s expanded %s stored %s '
                    'secs %s\n; solution %s\n%s\n\n' % (s, w, h, k, loops, plazas, score, m[1], m[2], m[3], m[4],
                                                          m[5], solution, text))


if __name__ == '__main__':
    main(sys.argv[1:])
