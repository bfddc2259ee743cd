#!/usr/bin/env python3
"""Writes model descriptions for the conversion benchmarks, in three kinds and any size.

  bench/generate-models.py KIND TRIANGLES FOLDER

KIND is
  grid       one textured face of many triangles (a height field): the simplest large model;
  realistic  what an artist's scene holds: terrain tiles, trees as instances of one component at
             many rotations and scales, buildings as groups with nested component instances
             (windows holding frames), nine materials of which five are textured, hidden entities
             and three pages.
  objects    many small objects, about one group or instance per 20 triangles: a building of
             floors of furnished rooms; furniture as components whose parts are instances
             again, books and small things as groups with faces of their own (groups and
             instances nest up to six levels), seven materials given on faces, groups and
             instances, hidden entities.
The model lands in FOLDER/model.skp with its texture images beside it in FOLDER/textures/. The
script prints the number of triangles the model holds with every instance expanded and every
polygon fanned (hidden entities left out), which is what a conversion must write.
Standard library only; the output depends on the arguments alone.
"""

import json
import math
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, colour_of):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(colour_of(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


def r(value):
    return round(value, 4)


def grid_face(n, size, material, height_of, uv_scale=1.0):
    """An n x n point height field as one face of 2 (n - 1)^2 triangles."""
    points, uvq, polygons = [], [], []
    step = size / (n - 1)
    for y in range(n):
        for x in range(n):
            points.append([r(x * step), r(y * step), r(height_of(x, y))])
            uvq.append([r(x * uv_scale / (n - 1)), r(y * uv_scale / (n - 1))])
    for y in range(n - 1):
        for x in range(n - 1):
            a = y * n + x + 1
            b, c = a + 1, a + n
            d = c + 1
            polygons.append([a, b, d])
            polygons.append([a, d, c])
    return {"front": material, "points": points, "front_uvq": uvq, "polygons": polygons}


def box_faces(sx, sy, sz, material, back=None):
    """A closed box as one face of six quads (12 triangles)."""
    p = [[0, 0, 0], [sx, 0, 0], [sx, sy, 0], [0, sy, 0],
         [0, 0, sz], [sx, 0, sz], [sx, sy, sz], [0, sy, sz]]
    quads = [[1, 4, 3, 2], [5, 6, 7, 8], [1, 2, 6, 5], [2, 3, 7, 6], [3, 4, 8, 7], [4, 1, 5, 8]]
    face = {"front": material, "points": [[r(v) for v in q] for q in p], "polygons": quads}
    if back is not None:
        face["back"] = back
    return face


def sphere_face(rings, segments, radius, centre, material):
    """A UV sphere as one face: quads between the rings, triangles at the poles."""
    points = []
    for i in range(1, rings):
        theta = math.pi * i / rings
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            points.append([r(centre[0] + radius * math.sin(theta) * math.cos(phi)),
                           r(centre[1] + radius * math.sin(theta) * math.sin(phi)),
                           r(centre[2] + radius * math.cos(theta))])
    top = len(points) + 1
    points.append([centre[0], centre[1], r(centre[2] + radius)])
    bottom = len(points) + 1
    points.append([centre[0], centre[1], r(centre[2] - radius)])
    polygons = []
    for j in range(segments):
        k = (j + 1) % segments
        polygons.append([top, j + 1, k + 1])
        last = (rings - 2) * segments
        polygons.append([bottom, last + k + 1, last + j + 1])
    for i in range(rings - 2):
        for j in range(segments):
            k = (j + 1) % segments
            a, b = i * segments + j + 1, i * segments + k + 1
            polygons.append([a, a + segments, b + segments, b])
    return {"front": material, "points": points, "polygons": polygons}


def prism_face(segments, radius, height, material):
    """An upright prism as one face: a quad per side and an n-gon at each end (4 segments - 4
    triangles)."""
    points = []
    for z in (0, height):
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            points.append([r(radius * math.cos(phi)), r(radius * math.sin(phi)), r(z)])
    polygons = [list(range(segments, 0, -1)), list(range(segments + 1, 2 * segments + 1))]
    for j in range(segments):
        k = (j + 1) % segments
        polygons.append([j + 1, k + 1, segments + k + 1, segments + j + 1])
    return {"front": material, "points": points, "polygons": polygons}


def triangles_of(face):
    return sum(len(p) - 2 for p in face["polygons"])


class Counter:
    """Counts the triangles of an entity container, instances expanded, hidden ones left out; with
    objects=True it counts the groups and instances instead."""

    def __init__(self, definitions, objects=False):
        self.definitions = {d["name"]: d for d in definitions}
        self.objects = objects
        self.memo = {}

    def container(self, entities):
        groups = [g for g in entities.get("groups", []) if not g.get("hidden")]
        instances = [i for i in entities.get("instances", []) if not i.get("hidden")]
        if self.objects:
            total = len(groups) + len(instances)
        else:
            total = sum(triangles_of(f) for f in entities.get("faces", []) if not f.get("hidden"))
        total += sum(self.container(g["entities"]) for g in groups)
        total += sum(self.definition(i["definition"]) for i in instances)
        return total

    def definition(self, name):
        if name not in self.memo:
            self.memo[name] = self.container(self.definitions[name]["entities"])
        return self.memo[name]


MATERIALS = [
    {"name": "Grass", "color": [90, 150, 60], "texture": {"name": "textures/grass.tga", "image": "textures/grass.png"}},
    {"name": "Bark", "color": [110, 80, 50], "texture": {"name": "textures/bark.tga", "image": "textures/bark.png"}},
    {"name": "Leaves", "color": [40, 120, 40]},
    {"name": "Brick", "color": [178, 90, 60], "texture": {"name": "textures/brick.tga", "image": "textures/brick.png"}},
    {"name": "Roof Tiles", "color": [120, 40, 30], "texture": {"name": "textures/roof.tga", "image": "textures/roof.png"}},
    {"name": "Glass", "color": [150, 200, 230], "opacity": 0.35},
    {"name": "Plaster", "color": [235, 230, 220]},
    {"name": "Wood", "color": [150, 110, 70], "texture": {"name": "textures/wood.tga", "image": "textures/wood.png"}},
    {"name": "Metal", "color": [140, 140, 150]},
]

TEXTURE_COLOURS = {"grass": (90, 150, 60), "bark": (110, 80, 50), "brick": (178, 90, 60),
                   "roof": (120, 40, 30), "wood": (150, 110, 70)}


def write_textures(folder, names):
    os.makedirs(os.path.join(folder, "textures"), exist_ok=True)
    for name in names:
        base = TEXTURE_COLOURS[name]
        write_png(os.path.join(folder, "textures", name + ".png"), 16, 16,
                  lambda x, y, b=base: tuple(max(0, c - 30 * ((x // 4 + y // 4) % 2)) for c in b))


def grid_model(triangles):
    n = max(2, round(math.sqrt(triangles / 2)) + 1)
    face = grid_face(n, n * 0.1, "Grass", lambda x, y: ((x * 7 + y * 13) % 17) * 0.01)
    return {"materials": [MATERIALS[0]], "entities": {"faces": [face]},
            "camera": {"position": [0, -20, 10], "target": [n * 0.05, n * 0.05, 0]}}, ["grass"]


def realistic_model(triangles):
    rng = random.Random(triangles)
    # Budget: about 40% terrain, 30% trees, 30% buildings.
    tile_points = 65                                     # 8,192 triangles a tile
    tiles_per_side = max(1, round(math.sqrt(0.4 * triangles / (2 * (tile_points - 1) ** 2))))
    tile_size = 64.0
    tree = {"name": "Tree", "entities": {"faces": [
        box_faces(0.4, 0.4, 3.0, "Bark"),
        sphere_face(10, 16, 1.8, [0.2, 0.2, 4.2], "Leaves")]}}
    tree_triangles = Counter([tree]).definition("Tree")
    frame = {"name": "Window Frame", "entities": {"faces": [
        box_faces(1.2, 0.08, 0.08, "Wood"), box_faces(0.08, 0.08, 1.4, "Wood")],
        "groups": [{"name": "Sill", "transform": {"translation": [0, -0.05, -0.05]},
                    "entities": {"faces": [box_faces(1.3, 0.15, 0.05, "Metal")]}}]}}
    window = {"name": "Window", "entities": {
        "faces": [{"front": "Glass", "back": "Glass",
                   "points": [[0, 0, 0], [1.2, 0, 0], [1.2, 0, 1.4], [0, 0, 1.4]], "polygons": [[1, 2, 3, 4]]}],
        "instances": [{"name": "Bottom", "definition": "Window Frame"},
                      {"name": "Top", "definition": "Window Frame", "transform": {"translation": [0, 0, 1.32]}}]}}
    definitions = [tree, window, frame]
    counter = Counter(definitions)
    window_triangles = counter.definition("Window")

    def building(index, x, y):
        floors = 2 + index % 4
        width, depth, storey = 8 + index % 5, 6 + index % 3, 3.0
        height = floors * storey
        walls = box_faces(width, depth, height, "Brick", back="Plaster")
        roof = {"front": "Roof Tiles", "points": [[0, 0, height], [width, 0, height], [width / 2, depth / 2, height + 3],
                                                  [width, depth, height], [0, depth, height]],
                "front_uvq": [[0, 0], [4, 0], [2, 2], [4, 4], [0, 4]],
                "polygons": [[1, 2, 3], [2, 4, 3], [4, 5, 3], [5, 1, 3]]}
        windows = []
        for floor in range(floors):
            for k in range(max(1, int(width // 2.5))):
                windows.append({"name": "Window %d.%d" % (floor, k), "definition": "Window",
                                "transform": {"translation": [r(0.8 + k * 2.5), -0.03, r(0.9 + floor * storey)]}})
        angle = (index * 37) % 360
        return {"name": "Building %d" % index,
                "transform": {"rotation": {"axis": [0, 0, 1], "angle": angle}, "translation": [r(x), r(y), 0]},
                "entities": {"faces": [walls, roof],
                             "groups": [{"name": "Chimney", "hidden": index % 3 == 0,
                                         "transform": {"translation": [1, 1, height]},
                                         "entities": {"faces": [box_faces(0.6, 0.6, 2, "Brick")]}}],
                             "instances": windows}}

    extent = tiles_per_side * tile_size
    terrain = []
    for ty in range(tiles_per_side):
        for tx in range(tiles_per_side):
            face = grid_face(tile_points, tile_size, "Grass",
                             lambda x, y, ox=tx, oy=ty: r(0.5 * math.sin((ox * 64 + x) * 0.05)
                                                          * math.cos((oy * 64 + y) * 0.07)), uv_scale=8)
            terrain.append({"name": "Tile %d,%d" % (tx, ty),
                            "transform": {"translation": [tx * tile_size, ty * tile_size, 0]},
                            "entities": {"faces": [face]}})
    trees = []
    for k in range(max(1, round(0.3 * triangles / tree_triangles))):
        trees.append({"name": "Tree %d" % k, "definition": "Tree",
                      "transform": {"scale": r(0.7 + rng.random() * 0.6),
                                    "rotation": {"axis": [0, 0, 1], "angle": rng.randrange(360)},
                                    "translation": [r(rng.random() * extent), r(rng.random() * extent), 0]}})
    buildings = []
    budget = 0.3 * triangles
    index = 0
    while budget > 0 or index == 0:
        b = building(index, rng.random() * extent, rng.random() * extent)
        buildings.append(b)
        budget -= Counter(definitions).container({"groups": [b]})
        index += 1
    model = {
        "materials": MATERIALS,
        "definitions": definitions,
        "entities": {"groups": [{"name": "Terrain", "entities": {"groups": terrain}},
                                {"name": "Town", "entities": {"groups": buildings}}],
                     "instances": trees},
        "camera": {"position": [-20, -20, 30], "target": [extent / 2, extent / 2, 0]},
        "pages": [{"name": "Overview", "camera": {"position": [extent / 2, -extent, extent], "target": [extent / 2, extent / 2, 0]}},
                  {"name": "Street", "camera": {"position": [10, 10, 1.7], "target": [40, 40, 3], "fov": 50}},
                  {"name": "Top", "camera": {"position": [extent / 2, extent / 2, 200], "target": [extent / 2, extent / 2 + 1, 0]}}],
    }
    return model, ["grass", "bark", "brick", "roof", "wood"]


def objects_model(triangles):
    rng = random.Random(triangles)
    leg = {"name": "Leg", "entities": {"faces": [prism_face(6, 0.03, 0.45, "Metal")]}}
    chair = {"name": "Chair", "entities": {
        "faces": [box_faces(0.45, 0.45, 0.05, "Wood"), box_faces(0.45, 0.05, 0.5, "Wood")],
        "instances": [{"name": "Leg %d" % k, "definition": "Leg",
                       "transform": {"translation": [0.04 + 0.37 * (k % 2), 0.04 + 0.37 * (k // 2), -0.45]}}
                      for k in range(4)]}}
    table = {"name": "Table", "entities": {
        "faces": [box_faces(1.6, 0.9, 0.05, "Wood")],
        "groups": [{"name": "Legs", "transform": {"translation": [0, 0, -0.7]}, "entities": {"instances": [
            {"name": "Leg %d" % k, "definition": "Leg", "transform": {
                "scale": [1, 1, 1.55], "translation": [0.1 + 1.4 * (k % 2), 0.1 + 0.7 * (k // 2), 0]}}
            for k in range(4)]}}]}}
    lamp = {"name": "Lamp", "entities": {"faces": [
        prism_face(8, 0.12, 0.03, "Metal"), prism_face(6, 0.015, 1.4, "Metal"),
        sphere_face(6, 8, 0.2, [0, 0, 1.5], "Glass")]}}
    definitions = [leg, chair, table, lamp]

    def table_set(index):
        chairs = [{"name": "Chair %d" % k, "definition": "Chair",
                   "material": None if k % 2 else "Wood",
                   "transform": {"rotation": {"axis": [0, 0, 1], "angle": 90 * k},
                                 "translation": [r(0.8 + 1.1 * math.cos(k * math.pi / 2)),
                                                 r(0.45 + 0.8 * math.sin(k * math.pi / 2)), 0.45]}}
                  for k in range(4)]
        return {"name": "Table Set %d" % index, "transform": {"translation": [1, 1, 0]},
                "entities": {"instances": [{"name": "Table", "definition": "Table",
                                            "transform": {"translation": [0, 0, 0.75]}}] + chairs}}

    def shelf(index):
        # Books of many sizes: groups with faces of their own, unlike the furniture's instances.
        books = []
        for k in range(12):
            height = r(0.2 + 0.1 * rng.random())
            books.append({"name": "Book %d" % k, "hidden": k == 7,
                          "material": ["Paper", "Fabric", "Brick", None][k % 4],
                          "transform": {"rotation": {"axis": [0, 0, 1], "angle": rng.randrange(-8, 9)},
                                        "translation": [r(0.05 + 0.07 * k), 0.02, r(0.3 + 0.4 * (k % 3))]},
                          "entities": {"faces": [box_faces(0.04, r(0.15 + 0.05 * rng.random()), height, "Paper",
                                                           back="Plaster")]}})
        return {"name": "Shelf %d" % index, "material": "Wood",
                "transform": {"translation": [0.2, 3.5, 0]},
                "entities": {"faces": [box_faces(0.9, 0.3, 1.4, "Wood")], "groups": books}}

    def items(index):
        # Things on the floor and the table, each a group with a face of its own; some hold a lid.
        things = []
        for k in range(6):
            segments = 5 + (index + k) % 6
            thing = {"name": "Item %d" % k, "material": ["Metal", "Glass", None][k % 3],
                     "transform": {"translation": [r(0.5 + 0.4 * k), r(0.3 + rng.random()), 0]},
                     "entities": {"faces": [prism_face(segments, r(0.05 + 0.1 * rng.random()),
                                                       r(0.1 + 0.3 * rng.random()), "Fabric")]}}
            if k % 3 == 0:
                thing["entities"]["groups"] = [{"name": "Lid", "transform": {"translation": [0, 0, 0.4]},
                                                "entities": {"faces": [box_faces(0.1, 0.1, 0.02, "Metal")]}}]
            things.append(thing)
        return {"name": "Items", "entities": {"groups": things}}

    def room(floor, index):
        width, depth = 4 + index % 3, 4 + (index + floor) % 2
        return {"name": "Room %d.%d" % (floor, index), "material": ["Plaster", "Brick", None][index % 3],
                "transform": {"translation": [r(index * 6.5), 0, r(floor * 3.2)]},
                "entities": {
                    "faces": [box_faces(width, depth, 0.1, "Wood", back="Plaster"),
                              box_faces(width, 0.1, 3.0, "Plaster", back="Brick")],
                    "groups": [table_set(index), shelf(index), items(index)],
                    "instances": [{"name": "Lamp", "definition": "Lamp",
                                   "transform": {"translation": [r(width - 0.4), r(depth - 0.4), 0]}}]}}

    room_triangles = Counter(definitions).container({"groups": [room(0, 0)]})
    rooms = max(1, round(triangles / room_triangles))
    per_floor = max(1, min(24, round(math.sqrt(rooms))))
    floors = []
    for floor in range((rooms + per_floor - 1) // per_floor):
        count = min(per_floor, rooms - floor * per_floor)
        floors.append({"name": "Floor %d" % floor, "entities": {"groups": [room(floor, k) for k in range(count)]}})
    materials = [m for m in MATERIALS if m["name"] in ("Brick", "Glass", "Plaster", "Wood", "Metal")]
    materials += [{"name": "Paper", "color": [240, 235, 200]},
                  {"name": "Fabric", "color": [60, 70, 140], "opacity": 0.9, "use_opacity": False}]
    extent = per_floor * 6.5
    model = {
        "materials": materials,
        "definitions": definitions,
        "entities": {"groups": [{"name": "Building", "material": "Fabric", "entities": {"groups": floors}}]},
        "camera": {"position": [-10, -10, 10], "target": [extent / 2, 2, len(floors) * 1.6]},
        "pages": [{"name": "Front", "camera": {"position": [extent / 2, -extent, 5], "target": [extent / 2, 0, 5]}}],
    }
    return model, ["brick", "wood"]


KINDS = {"grid": grid_model, "realistic": realistic_model, "objects": objects_model}


def main(argv):
    if len(argv) != 4 or argv[1] not in KINDS:
        sys.stderr.write(__doc__)
        return 2
    kind, triangles, folder = argv[1], int(argv[2]), argv[3]
    model, textures = KINDS[kind](triangles)
    os.makedirs(folder, exist_ok=True)
    write_textures(folder, textures)
    with open(os.path.join(folder, "model.skp"), "w") as out:
        json.dump(model, out, separators=(",", ":"))
    print(Counter(model.get("definitions", [])).container(model["entities"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
