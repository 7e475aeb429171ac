#!/usr/bin/env python3
"""Writes the scan sounds next to this file: a short high beep for an item added and a lower
double buzz for a scan that added nothing. 16-bit mono PCM at 22050 Hz, as QSoundEffect plays
it without decoding. Run again only to change them; the WAV files are committed."""
import math
import os
import struct
import wave

RATE = 22050


def tone(freq, ms, volume=0.5, square=False):
    n = RATE * ms // 1000
    fade = RATE * 5 // 1000  # 5 ms in and out, so the sound starts and stops without a click
    out = []
    for i in range(n):
        phase = math.sin(2 * math.pi * freq * i / RATE)
        value = (1.0 if phase >= 0 else -1.0) * 0.6 if square else phase
        envelope = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(int(32767 * volume * value * envelope))
    return out


def silence(ms):
    return [0] * (RATE * ms // 1000)


def write(name, samples):
    with wave.open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


write("scan_ok.wav", tone(1760, 90))
write("scan_fail.wav", tone(330, 110, square=True) + silence(50) + tone(262, 160, square=True))
