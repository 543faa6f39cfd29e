# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the program's controls are drawn, read from a screenshot and held against the design
(layout.py): the end-to-end tests' own check of the window's layout, from outside the program.

Every control draws its frame on its outermost pixels and nothing outside them, and the design
keeps a gap of at least six pixels between any two controls. So a control sits at its designed
place exactly when, on the screenshot, each of the four outermost lines of that place has ink on
most of its length (a frame) and the two pixels around the place have none. A control one pixel
off leaves ink in that ring, or an edge without any.
"""

import subprocess
from collections import Counter

import layout

RING = 2  # pixels around a place that must be bare
INK = 40  # the largest channel difference from the background still counted as background


class Image:
    """A screenshot's pixels, as (red, green, blue) rows."""

    def __init__(self, png):
        size = subprocess.run(["convert", png, "-format", "%w %h", "info:"], capture_output=True,
                              text=True, check=True, timeout=60).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True,
                                   check=True, timeout=60).stdout
        if len(self.data) != 3 * self.width * self.height:
            raise ValueError(f"{png}: {len(self.data)} bytes for {self.width}x{self.height}")

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = 3 * (y * self.width + x)
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def background(self, left, top, width, height):
        """The commonest colour of an area: the window's own, where the area is its client
        area (the controls' faces are the window's colour too)."""
        counts = Counter(self.pixel(x, y) for y in range(top, top + height, 3)
                         for x in range(left, left + width, 3))
        counts.pop(None, None)
        return counts.most_common(1)[0][0]


def _inked(image, background, x, y):
    colour = image.pixel(x, y)
    return colour is not None and max(abs(a - b) for a, b in zip(colour, background)) > INK


def _shown_controls():
    """The controls drawn in the client area: all but Button1, which lies below it."""
    width, height = layout.CLIENT_SIZE
    return [c for c in layout.CONTROLS
            if c.role is not None and c.place[0] + c.place[2] <= width
            and c.place[1] + c.place[3] <= height]


def _problem(image, background, control, origin):
    """What is wrong with the control's drawing at its designed place, or None."""
    left, top, width, height = control.place
    x0, y0 = origin[0] + left, origin[1] + top
    x1, y1 = x0 + width - 1, y0 + height - 1
    # The four outermost lines of the place, less three pixels at each end for a rounded
    # corner: each mostly ink.
    edges = {"left": [(x0, y) for y in range(y0 + 3, y1 - 2)],
             "right": [(x1, y) for y in range(y0 + 3, y1 - 2)],
             "top": [(x, y0) for x in range(x0 + 3, x1 - 2)],
             "bottom": [(x, y1) for x in range(x0 + 3, x1 - 2)]}
    for side, points in edges.items():
        bare, allowed = 0, len(points) // 2
        for x, y in points:
            if not _inked(image, background, x, y):
                bare += 1
                if bare > allowed:
                    return f"no frame on its {side} edge"
    for y in range(y0 - RING, y1 + RING + 1):
        inside_rows = y0 <= y <= y1
        for x in range(x0 - RING, x1 + RING + 1):
            if inside_rows and x0 <= x <= x1:
                continue
            if _inked(image, background, x, y):
                return f"ink outside its place at ({x - origin[0]}, {y - origin[1]})"
    return None


def misplaced(image, origin, background):
    """The controls not drawn at their designed places, with the client area's top left corner
    at origin on the image: a list of (name, what is wrong)."""
    wrong = []
    for control in _shown_controls():
        problem = _problem(image, background, control, origin)
        if problem:
            wrong.append((control.name, problem))
    return wrong


def _report(wrong):
    return ("controls not at their designed places (left, top, width, height in the client "
            "area):\n" + "\n".join(f"  {name} {layout.place(name)}: {problem}"
                                    for name, problem in wrong))


def check(image, origin, background=None):
    """Raises AssertionError naming each control that is not at its designed place; origin is
    where the client area's top left corner is on the image."""
    if background is None:
        background = image.background(origin[0], origin[1], *layout.CLIENT_SIZE)
    wrong = misplaced(image, origin, background)
    if wrong:
        raise AssertionError(_report(wrong))


def find_and_check(image, left, top, right, bottom):
    """For a screenshot whose window's place is not known: among the places of the client area
    inside (left, top) .. (right, bottom), takes the one at which the most controls sit at their
    designed places, and raises AssertionError naming any control that does not sit at its
    place there (so each control is held against the others). Returns the client area's top
    left corner on the image."""
    width, height = layout.CLIENT_SIZE
    background = image.background(left, top, right - left, bottom - top)
    controls = _shown_controls()
    best, best_count = None, -1
    for oy in range(top, bottom - height + 2):
        for ox in range(left, right - width + 2):
            count = 0
            for control in controls:
                if _problem(image, background, control, (ox, oy)) is None:
                    count += 1
                elif count + (len(controls) - controls.index(control) - 1) <= best_count:
                    break
            if count > best_count:
                best, best_count = (ox, oy), count
    if best is None or best_count < 2:
        raise AssertionError("the window's controls are nowhere on the output "
                             f"(searched ({left}, {top}) .. ({right}, {bottom}))")
    wrong = misplaced(image, best, background)
    if wrong:
        raise AssertionError(f"with the client area at {best} on the output, "
                             + _report(wrong))
    return best


def changed_area(before, after):
    """Where a window appeared between two images of the same output: the box (left, top, right,
    bottom) of the rows and columns in which at least as many pixels changed clearly as the
    client area is wide or high (a clock on a panel, also changed, falls short of that)."""
    if (before.width, before.height) != (after.width, after.height):
        raise ValueError("images of different sizes")
    width, height = layout.CLIENT_SIZE
    columns = [0] * before.width
    rows = []
    row_bytes = 3 * before.width
    for y in range(before.height):
        a = before.data[y * row_bytes:(y + 1) * row_bytes]
        b = after.data[y * row_bytes:(y + 1) * row_bytes]
        if a == b:
            continue
        changed = 0
        for x in range(before.width):
            i = 3 * x
            if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > INK:
                columns[x] += 1
                changed += 1
        if changed >= width:
            rows.append(y)
    wide = [x for x, count in enumerate(columns) if count >= height]
    if not rows or not wide:
        return None
    return wide[0], rows[0], wide[-1] + 1, rows[-1] + 1
