#!/usr/bin/python3
"""Writes Number Zoo's background tune as a Standard MIDI File (format 1), no libraries.

The tune: C major, 120 bpm, 16 bars of 4/4 = 32.0 s, an A part (bars 1-8, C Am F G | C Am Dm G)
and a B part (bars 9-16, F G C Am | F G C C) that leads back to the start. Marimba melody
(glockenspiel doubling in B), tuba bass, pizzicato strings on the off-beats, soft percussion.
Usage: write_midi.py OUT.mid [REPEATS]. The render script writes 3 repeats and keeps the middle
one, so that the loop's start carries the reverb and release tails of its own end: seamless.
"""
import struct
import sys

TPB = 480          # ticks per beat
BEAT_US = 500000   # 120 bpm
BARS = 16
NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(n):
    return 12 * (int(n[-1]) + 1) + NOTE[n[0]] + (1 if "#" in n else 0)


MELODY = [  # (note or "r", beats) per bar
    "C5 1 E5 .5 G5 .5 E5 1 C5 1", "A4 1 C5 .5 E5 .5 A5 1.5 r .5",
    "F5 1 A5 .5 F5 .5 C5 1 A4 1", "B4 .5 C5 .5 D5 1 G5 1.5 r .5",
    "E5 .5 E5 .5 G5 1 E5 .5 D5 .5 C5 1", "C5 .5 D5 .5 E5 1 A4 1.5 r .5",
    "D5 1 F5 .5 A5 .5 G5 1 F5 1", "E5 1 D5 1 G4 1 r 1",
    "A5 1 G5 .5 F5 .5 A5 1 C6 1", "B5 1 A5 .5 G5 .5 D5 1 G5 1",
    "G5 .5 E5 .5 G5 .5 E5 .5 C6 1.5 r .5", "A5 1 G5 .5 E5 .5 C5 1 E5 1",
    "F5 .5 G5 .5 A5 1 C6 1 A5 1", "G5 .5 F5 .5 D5 1 B4 1 D5 1",
    "C5 1 E5 1 G5 1 E5 .5 G5 .5", "C6 1.5 r .5 G5 .5 E5 .5 D5 1",
]
CHORDS = ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "C", "Am", "F", "G", "C", "C"]
CHORD_NOTES = {"C": ("C3", "E3", "G3"), "Am": ("A2", "C3", "E3"), "F": ("F2", "A2", "C3"),
               "G": ("G2", "B2", "D3"), "Dm": ("D3", "F3", "A3")}


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes); returns an MTrk chunk."""
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))   # note-offs before note-ons
    data, last = b"", 0
    for t, ev in events:
        data += vlq(t - last) + ev
        last = t
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(ev, ch, start_beats, dur_beats, p, vel):
    t0 = int(round(start_beats * TPB))
    t1 = int(round((start_beats + dur_beats) * TPB)) - 10
    ev.append((t0, bytes([0x90 | ch, p, vel])))
    ev.append((t1, bytes([0x80 | ch, p, 0])))


def build(repeats):
    tempo = [(0, b"\xff\x51\x03" + BEAT_US.to_bytes(3, "big")), (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    mel, glock, bass, pizz, drums = [], [], [], [], []
    for ch, prog, vol, ev in ((0, 12, 110, mel), (1, 9, 70, glock), (2, 58, 90, bass), (3, 45, 80, pizz)):
        ev.append((0, bytes([0xC0 | ch, prog])))
        ev.append((0, bytes([0xB0 | ch, 7, vol])))
        ev.append((0, bytes([0xB0 | ch, 91, 40])))     # reverb send
    for rep in range(repeats):
        base = rep * BARS * 4
        for bar in range(BARS):
            b0 = base + bar * 4
            tok = MELODY[bar].split()
            t = 0.0
            for i in range(0, len(tok), 2):
                n, d = tok[i], float(tok[i + 1])
                if n != "r":
                    accent = 100 if t in (0.0, 2.0) else 88
                    note(mel, 0, b0 + t, d, pitch(n), accent)
                    if bar >= 8:
                        note(glock, 1, b0 + t, min(d, 1.0), pitch(n) + 12, 60)
                t += d
            assert abs(t - 4) < 1e-9, (bar, t)
            root, third, fifth = CHORD_NOTES[CHORDS[bar]]
            for beat, p in ((0, root), (1, fifth), (2, root), (3, fifth)):
                note(bass, 2, b0 + beat, 0.9, pitch(p) - 12 + (12 if p[-1] == "3" and beat % 2 else 0), 84)
            for off in (0.5, 1.5, 2.5, 3.5):
                for p in (root, third, fifth):
                    note(pizz, 3, b0 + off, 0.4, pitch(p) + 12, 58)
            for beat in range(4):
                note(drums, 9, b0 + beat, 0.2, 36 if beat % 2 == 0 else 37, 70 if beat % 2 == 0 else 55)
                note(drums, 9, b0 + beat + 0.5, 0.2, 70, 40)          # maracas on the off-beat
            if bar % 8 == 7:
                note(drums, 9, b0 + 3.5, 0.4, 81, 50)                 # open triangle at each phrase end
    # one silent bar at the end so the renderer keeps the last tails
    end = repeats * BARS * 4 + 4
    mel.append((end * TPB, bytes([0xB0, 123, 0])))
    tracks = [track(tempo), track(mel), track(glock), track(bass), track(pizz), track(drums)]
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPB) + b"".join(tracks)


if __name__ == "__main__":
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with open(sys.argv[1], "wb") as f:
        f.write(build(reps))
