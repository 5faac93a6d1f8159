#!/usr/bin/env python3
"""Reads a radio path file the way the separate path viewer does and prints
what it found as JSON: the six values after the "start" line and every
record's first four fields. Lines end at CR (CR LF included; a lone LF does
not end a line); reading stops at the first line or value that fails, after
2000 records or at the end of the file."""
import json
import sys


def number(text):
    return float(text.strip())  # fails on empty text and on anything not a number


def read(path):
    data = open(path, "rb").read().decode("cp1252")
    lines = data.replace("\r\n", "\r").split("\r")
    if lines and lines[-1] == "":
        lines.pop()
    out = {"names": [], "heights": [], "frequency_GHz": None, "k": None, "records": []}
    i = 0
    while i < len(lines) and lines[i][:5].strip().lower() != "start":
        i += 1
    if i >= len(lines):
        return out
    head = lines[i + 1:i + 7]
    if len(head) < 6:
        return out
    try:
        out["names"] = [head[0], head[2]]
        out["heights"] = [number(head[1]), number(head[3])]
        out["frequency_GHz"] = number(head[4])
        out["k"] = number(head[5])
    except ValueError:
        return out
    for line in lines[i + 7:i + 7 + 2000]:
        fields = (line.split("\t") + ["", "", "", ""])[:4]
        try:
            distance = number(fields[0])
            elevation = 0.0 if fields[1] == "NODATA" else number(fields[1])
            cls = round(number(fields[2]))  # halves to even, as the viewer rounds
            if not 0 <= cls <= 255:
                break
            height = number(fields[3])
        except ValueError:
            break
        out["records"].append([distance, elevation, cls, height])
    return out


if __name__ == "__main__":
    json.dump(read(sys.argv[1]), sys.stdout)
