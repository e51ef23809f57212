#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops (content/sounds/*.wav).

Plain sounds made by code, small and in one common format (mono 16-bit WAV), so they can be
changed and made again in one place:
    python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
MUSIC_RATE = 11025
OUT = os.path.join(os.path.dirname(__file__), '..', 'content', 'sounds')


def write(name, samples, rate=RATE):
    os.makedirs(OUT, exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak if peak > 0.8 else 1.0
    with wave.open(os.path.join(OUT, name + '.wav'), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b''.join(struct.pack('<h', int(max(-1, min(1, s * scale)) * 32767)) for s in samples))


def envelope(i, n, attack=0.01, release=0.5):
    t = i / n
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * (1 - t) ** (1 / max(release, 1e-3))


def tone(freq, seconds, wave_shape='sine', attack=0.01, release=0.5, slide=0.0, rate=RATE, volume=1.0):
    n = int(seconds * rate)
    out, phase = [], 0.0
    for i in range(n):
        f = freq * (1 + slide * i / n)
        phase += 2 * math.pi * f / rate
        if wave_shape == 'square':
            s = 1.0 if math.sin(phase) >= 0 else -1.0
        elif wave_shape == 'triangle':
            s = 2 / math.pi * math.asin(math.sin(phase))
        else:
            s = math.sin(phase)
        out.append(s * envelope(i, n, attack, release) * volume)
    return out


def noise(seconds, attack=0.005, release=0.3, lowpass=0.5, seed=1):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(n):
        last += lowpass * (rnd.uniform(-1, 1) - last)
        out.append(last * envelope(i, n, attack, release))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def then(*parts):
    return [s for p in parts for s in p]


def melody(notes, beat, shape, rate, volume):
    out = []
    for note, beats in notes:
        f = 0 if note is None else 440 * 2 ** ((note - 69) / 12)
        seconds = beat * beats
        out += tone(f, seconds, shape, 0.02, 0.8, rate=rate, volume=volume) if f else [0.0] * int(seconds * rate)
    return out


def main():
    write('deploy', mix(tone(520, 0.18, 'triangle', slide=0.6), noise(0.12, lowpass=0.3, seed=2)))
    write('sword_hit', mix(noise(0.12, release=0.2, lowpass=0.9, seed=3), tone(1800, 0.1, 'sine', 0.001, 0.2)))
    write('arrow_shot', noise(0.15, attack=0.02, release=0.6, lowpass=0.15, seed=4))
    write('arrow_hit', mix(tone(180, 0.08, 'square', 0.001, 0.2, volume=0.5), noise(0.06, lowpass=0.6, seed=5)))
    write('death', tone(300, 0.35, 'triangle', 0.01, 0.7, slide=-0.6))
    write('castle_fall', mix(noise(0.8, 0.01, 0.8, lowpass=0.08, seed=6), tone(70, 0.7, 'sine', 0.01, 0.8, slide=-0.3)))
    write('bomb', mix(noise(1.0, 0.002, 0.9, lowpass=0.12, seed=7), tone(55, 0.9, 'sine', 0.002, 0.9, slide=-0.5)))
    write('gold', then(tone(1320, 0.06, 'square', volume=0.4), tone(1760, 0.12, 'square', volume=0.4)))
    write('click', tone(900, 0.04, 'square', 0.001, 0.3, volume=0.4))
    write('victory', then(*[tone(440 * 2 ** (n / 12), d, 'triangle', 0.01, 0.9) for n, d in
                            [(0, 0.15), (4, 0.15), (7, 0.15), (12, 0.5)]]))
    write('defeat', then(*[tone(440 * 2 ** (n / 12), d, 'triangle', 0.01, 0.9) for n, d in
                           [(0, 0.25), (-2, 0.25), (-5, 0.25), (-9, 0.6)]]))
    # Loops: whole bars, so the end joins the start.
    menu = [(69, 1), (72, 1), (76, 2), (74, 1), (72, 1), (69, 2), (67, 1), (69, 1), (72, 2), (71, 2), (None, 2)]
    bass = [(45, 4), (41, 4), (43, 4), (44, 4)]
    write('music_menu', mix(melody(menu, 0.3, 'triangle', MUSIC_RATE, 0.5),
                            melody(bass, 0.3, 'sine', MUSIC_RATE, 0.4)), MUSIC_RATE)
    battle = [(62, 0.5), (62, 0.5), (65, 1), (62, 0.5), (67, 0.5), (69, 1), (65, 0.5), (64, 0.5), (62, 1),
              (60, 0.5), (62, 0.5), (57, 1)] * 2
    drums = [(38, 0.5), (None, 0.5)] * 16
    write('music_battle', mix(melody(battle, 0.25, 'square', MUSIC_RATE, 0.25),
                              melody(drums, 0.25, 'sine', MUSIC_RATE, 0.5)), MUSIC_RATE)


if __name__ == '__main__':
    main()
