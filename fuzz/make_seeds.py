#!/usr/bin/env python3
"""Writes the seed inputs of the content, snapshot, scenario and store fuzz targets from the
game's own content and from stores as the game writes them (fuzz/seeds/<target>/). Other files in
those folders stay: inputs that once failed, kept so that every short run tries them again."""

import json
import os
import sqlite3
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
SEEDS = os.path.join(ROOT, "fuzz", "seeds")


def compact(path):
    with open(path) as f:
        return json.dumps(json.load(f), separators=(",", ":"))


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(folder, name), mode) as f:
        f.write(data)


def content_seeds():
    out = os.path.join(SEEDS, "content")
    # Small scenes of the game as they are (their templates come from the content folder).
    for scene in ["Demo", "AdServiceCheck", "CrossPromoCheck", "Splash", "LoadingScene"]:
        write(out, scene.lower() + ".txt", compact(os.path.join(CONTENT, "scenes", scene + ".json")))
    # One template each, in the input, placed by a one-object scene.
    for t in ["Knight", "Archer", "Arrow", "PlayerGate", "EnemyTower", "UnitButton", "Fader", "KillNotice",
              "VersusUnitButton", "DemoCrate"]:
        scene = json.dumps({"objects": [{"template": t, "name": t + " 1", "position": [1, 0, 2]}]})
        write(out, t.lower() + ".txt", scene + "\n=== " + t + "\n" + compact(os.path.join(CONTENT, "templates", t + ".json")))


def scenario_seeds():
    out = os.path.join(SEEDS, "scenario")
    for name in ["battle_demo", "game_flow"]:
        write(out, name + ".json", compact(os.path.join(CONTENT, "scenarios", name + ".json")))
    steps = [
        {"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
        {"at": 0.1, "set": {"object": "Spawner", "behaviour": "DemoSpawner", "field": "interval", "value": 0.5}},
        {"at": 0.2, "call": {"object": "Spawner", "behaviour": "DemoSpawner", "operation": "Spawn"}},
        {"at": 0.3, "spawn": {"template": "DemoCrate", "name": "Crate", "position": [0, 1, 0]}},
        {"at": 0.4, "move": {"object": "Crate", "position": [1, 1, 1]}},
        {"at": 0.5, "tap": [640, 360]},
        {"at": 0.6, "drag": {"from": [10, 10], "to": [200, 100], "seconds": 0.2}},
        {"at": 0.7, "touches": [[100, 100, 1, 0], [300, 300, 0, 0]]},
        {"at": 0.8, "key_down": "w"},
        {"at": 0.9, "key_up": "w"},
        {"at": 1.0, "wheel": -1},
        {"at": 1.1, "time_scale": 2},
        {"at": 1.2, "dump": True},
        {"at": 1.3, "load_scene": "Demo"},
        {"at": 1.4, "quit": True},
    ]
    write(out, "demo_steps.json", json.dumps({"scene": "Demo", "seed": 3, "frame_time": 0.05,
                                              "screen": [800, 600], "steps": steps}))


def store(path, rows, wal=False, layout="key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL"):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    if wal:
        db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE entries(" + layout + ")")
    db.executemany("INSERT INTO entries VALUES(?, ?)", rows)
    db.commit()
    if wal:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def store_seeds():
    out = os.path.join(SEEDS, "store")
    progress = [("level", 3), ("levelunlock", 4), ("tutorial", 0), ("musicvolume", 80), ("effectsvolume", 100),
                ("doublespeed", 1), ("showfps", 0), ("colourblind", 0)]
    tmp = os.path.join(out, "tmp.db")
    os.makedirs(out, exist_ok=True)
    write(out, "progress.db", store(tmp, progress))
    write(out, "fresh.db", store(tmp, []))
    write(out, "wal.db", store(tmp, progress[:2], wal=True))
    write(out, "many.db", store(tmp, [("key %d" % i, i * 7) for i in range(300)]))
    write(out, "other_layout.db", store(tmp, progress[:3], layout="key TEXT, value INTEGER"))


if __name__ == "__main__":
    content_seeds()
    scenario_seeds()
    store_seeds()
    sys.exit(0)
