#!/usr/bin/env python3
"""Draws the benchmark's ours / llvmpipe ratios as a PNG bar chart.

    bench/chart.py OUT.png RATIOS...

Each RATIOS file is what `lumaveil-bench --ratios FILE` writes: one tab-separated line per
ratio, "shading<TAB>threads<TAB>configuration<TAB>ratio". A ratio found in several files
(several runs) is drawn as their median. One panel per shading (fixed function, per pixel),
one group of bars per configuration, one bar per thread setting; the ratio axis is
logarithmic with parity (1.0) marked.
"""
import statistics
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import ticker  # noqa: E402

SHADINGS = [("fixed", "Fixed-function frame"), ("per-pixel", "Per-pixel frame (three lights)")]
THREADS = ["1 thread", "all threads", "all threads, loaded"]
COLOURS = ["#4c72b0", "#55a868", "#c44e52"]
TICKS = [0.1, 0.2, 0.3, 0.5, 0.7, 1, 2, 3, 5, 10]


def read_ratios(paths):
    """{(shading, threads, configuration): [ratio, ...]} over every file."""
    ratios = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                fields = line.rstrip("\n").split("\t")
                if len(fields) != 4:
                    raise ValueError(f"{path}:{number}: expected 4 tab-separated fields")
                shading, threads, config, ratio = fields
                ratios.setdefault((shading, threads, config), []).append(float(ratio))
    return ratios


def config_order(config):
    """'1366x768/4x' sorts by pixel count, then samples."""
    size, samples = config.split("/")
    width, height = size.split("x")
    return int(width) * int(height), int(samples.rstrip("x"))


def draw(out, ratios):
    configs = sorted({key[2] for key in ratios}, key=config_order)
    threads = [t for t in THREADS if any(key[1] == t for key in ratios)]
    fig, axes = plt.subplots(1, len(SHADINGS), figsize=(11, 4.2), sharey=True)
    width = 0.8 / max(len(threads), 1)
    for ax, (shading, title) in zip(axes, SHADINGS):
        for i, thread in enumerate(threads):
            xs, ys = [], []
            for x, config in enumerate(configs):
                values = ratios.get((shading, thread, config))
                if values:
                    xs.append(x - 0.4 + width * (i + 0.5))
                    ys.append(statistics.median(values))
            ax.bar(xs, ys, width, label=thread, color=COLOURS[THREADS.index(thread)])
        ax.axhline(1.0, color="black", linewidth=0.8)
        ax.set_yscale("log")
        ax.yaxis.set_major_locator(ticker.FixedLocator(TICKS))
        ax.yaxis.set_major_formatter(ticker.FixedFormatter([f"{t:g}" for t in TICKS]))
        ax.yaxis.set_minor_locator(ticker.NullLocator())
        ax.set_title(title)
        ax.set_xticks(range(len(configs)))
        ax.set_xticklabels(configs, rotation=30, ha="right", fontsize=8)
        ax.grid(axis="y", alpha=0.3)
    axes[0].set_ylabel("frame time, ours / llvmpipe (lower is better)")
    axes[0].legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out, dpi=90)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        ratios = read_ratios(argv[2:])
    except (OSError, ValueError) as e:
        sys.stderr.write(f"chart.py: {e}\n")
        return 1
    if not ratios:
        sys.stderr.write("chart.py: no ratios in the files given\n")
        return 1
    draw(argv[1], ratios)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
