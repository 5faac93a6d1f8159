#!/usr/bin/env python3
"""Reference clearance ratios for the Fresnel ray tests, computed from the
textbook definitions rather than from the program's code.

For a receiver a steps out along a ray of cell size delta km, the worst
clearance ratio is the minimum, over the intermediate points t = b delta
(0 < b < a), of
    (line height - ground - earth bulge) / first Fresnel radius
with the line straight between the antenna tops, the bulge t (d - t) / (12.75 k)
and the radius 17.3 sqrt(t (d - t) / (f d)), d = a delta.

Prints, for the flat case (ground 0, both antennas 10 m), the first step whose
ratio is at most 1.05 and the last step whose ratio is at least 0.55; and for
the ridge case the steps (1..last) whose ratio lies in the band.
"""
import math


def k_factor(n):
    return 1.0 / (1.0 - 0.04665 * math.exp(n / 179.3))


def worst_ratio(ground, a, delta, f_ghz, k, h_tx, h_rx):
    d = a * delta
    top_a = ground[0] + h_tx
    top_b = ground[a] + h_rx
    worst = 1e19
    for b in range(1, a):
        t = b * delta
        line = top_a + (top_b - top_a) * b / a
        bulge = t * (d - t) / (12.75 * k)
        radius = 17.3 * math.sqrt(t * (d - t) / (f_ghz * d))
        worst = min(worst, (line - ground[b] - bulge) / radius)
    return worst


def flat():
    delta, f, k = 0.05, 2.0, k_factor(301)
    ground = [0.0] * 400
    ratios = [worst_ratio(ground, a, delta, f, k, 10, 10) for a in range(0, 200)]
    first = next(a for a in range(1, 200) if ratios[a] <= 1.05)
    last = max(a for a in range(1, 200) if ratios[a] >= 0.55)
    print("flat: painted from step", first, "to step", last)


def ridge_ground(column):
    # A north-south ridge 15 m high, 30 cells east of the centre column 50.
    return 200.0 + 15.0 * math.exp(-((column - 80) / 6.0) ** 2)


def ridge():
    delta, f, k = 0.05, 5.0, k_factor(301)
    # The ray east from column 50 reads the grid at whole columns; the
    # program rounds ground elevations to 0.1 m and keeps whole metres.
    ground = [float(int(ridge_ground(50 + i))) for i in range(0, 50)]
    painted = [a for a in range(1, 49)
               if 0.55 <= worst_ratio(ground, a, delta, f, k, 30, 15) <= 1.05]
    print("ridge: painted steps", painted)


if __name__ == "__main__":
    flat()
    ridge()
