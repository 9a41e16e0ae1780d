#!/usr/bin/env python3
"""Writes the media picker's included song, assets/media/default-song.mp3.

The song that ships with the product is made outside this repository. In its place the build
synthesises a short tune of its own: a melody of bell-like tones over a slow bass, four bars
of C, A minor, F and G, played twice (about 32 seconds), encoded as MP3 by ffmpeg. The output
depends only on this file and the encoder.

usage: write_default_song.py FFMPEG OUTPUT
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
BEAT = 0.5  # seconds: 120 beats a minute

# (MIDI note, beats) of one pass of the melody; four beats a bar, eight bars.
MELODY = [
    (72, 1), (76, 1), (79, 2), (81, 1), (79, 1), (76, 2),
    (77, 1), (76, 1), (74, 2), (71, 1), (74, 1), (79, 2),
    (76, 1), (77, 1), (79, 1), (84, 1), (81, 2), (77, 2),
    (76, 1), (74, 1), (72, 1), (71, 1), (72, 4),
]
# The bass of each bar: C, A, F, G, C, A, F, G (then the melody ends on C).
BASS = [48, 45, 41, 43, 48, 45, 41, 43]
PASSES = 2


def frequency(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def add_tone(samples, start, seconds, note, loudness, decay):
    first = int(start * RATE)
    f = frequency(note)
    for i in range(int(seconds * RATE)):
        if first + i >= len(samples):
            break
        t = i / RATE
        envelope = min(1.0, t / 0.01) * math.exp(-decay * t)
        samples[first + i] += loudness * envelope * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t))


def synthesise():
    bar = 4 * BEAT
    length = PASSES * len(BASS) * bar + 2.0
    samples = [0.0] * int(length * RATE)
    for number in range(PASSES):
        offset = number * len(BASS) * bar
        at = offset
        for note, beats in MELODY:
            add_tone(samples, at, beats * BEAT + 0.8, note, 0.22, 2.2)
            at += beats * BEAT
        for index, note in enumerate(BASS):
            add_tone(samples, offset + index * bar, bar + 0.5, note, 0.18, 0.9)
    peak = max(abs(value) for value in samples) or 1.0
    return [int(32767 * 0.8 * value / peak) for value in samples]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    encoder, target = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    samples = synthesise()
    with tempfile.TemporaryDirectory() as work:
        pcm = os.path.join(work, "song.wav")
        with wave.open(pcm, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(struct.pack(f"<{len(samples)}h", *samples))
        encoded = os.path.join(work, "song.mp3")
        subprocess.run([encoder, "-hide_banner", "-loglevel", "error", "-i", pcm, "-codec:a", "libmp3lame",
                        "-b:a", "96k", "-metadata", "title=Included song", "-bitexact", encoded], check=True)
        # Moved beside the target first, so that the last step is a rename on one file system
        # and an interrupted build leaves no half-written song.
        pending = target + ".pending"
        shutil.move(encoded, pending)
        os.replace(pending, target)


if __name__ == "__main__":
    main()
