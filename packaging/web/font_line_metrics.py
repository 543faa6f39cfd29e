#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Vertical metrics for the site's faces of Tahoma that hold every glyph they draw.

    font_line_metrics.py <tahoma.ttf> <face.woff2>      (Python with fontTools)

Rewrites the face in place. Wine's Tahoma sets USE_TYPO_METRICS with a typographic ascender of
1566 units of 2048, while its capitals with marks reach 2105 (Å 1980, È 2090). A browser sizes
a text field's line box from those metrics whatever line-height the page gives it (Chromium's
and WebKit's inner editor is line-height: normal, and clips), so the marks above the ascender
were cut off: "Åsane" read as "Asane". Safari has no ascent-override, so only the font itself
can say it.

The new ascender is the highest point of every glyph the font maps (not only this face's, so
that every face has the same line and a run in one face never stands higher than another), and
the descender keeps the old difference of ascender and descender: a field centres its line box,
so its baseline lies at the middle plus half that difference, and stays where it was (in whole
pixels where the engine rounds, line_metrics says how). The line gap goes (the descender's
growth holds it). The typographic, hhea and Windows metrics all say
the same, so that every engine reads the same line.

The page gives an explicit line-height wherever the old line height was the spacing of lines
(kvotarium.css): only the fields' own line boxes, which no one sees but through their clipping,
and the selection's highlight, which fills the line box, grow."""

import math
import sys

from fontTools.ttLib import TTFont


# The page's font sizes in CSS pixels: the window's 11 and the touch layout's 16.
PAGE_SIZES = (11, 16)


def rounded(units, size, per_em):
    """Units of the font at a size in whole pixels, as Chromium and WebKit round a line's
    ascender and descender (a half up)."""
    return math.floor(units * size / per_em + 0.5)


def line_metrics(source):
    """(ascender, descender below the baseline) that hold every mapped glyph of the source, in
    whole pixels too at each of the page's sizes (Chromium and WebKit round the line's ascender
    and descender), and keep the baseline of a centred line where the source's typographic
    metrics put it: at the middle plus half of ascender minus descender, in whole pixels at each
    size and as near as can be in units (Firefox does not round); None when none does."""
    glyphs = source["glyf"]
    os2 = source["OS/2"]
    per_em = source["head"].unitsPerEm
    highest = lowest = 0
    for name in set(source.getBestCmap().values()):
        glyph = glyphs[name]
        if glyph.numberOfContours == 0:
            continue
        glyph.recalcBounds(glyphs)
        highest = max(highest, glyph.yMax)
        lowest = min(lowest, glyph.yMin)
    old_ascender, old_descender = os2.sTypoAscender, -os2.sTypoDescender
    difference = old_ascender - old_descender

    def holds(ascender, descender):
        return all(rounded(ascender, size, per_em) >= highest * size / per_em and
                   rounded(descender, size, per_em) >= -lowest * size / per_em and
                   rounded(ascender, size, per_em) - rounded(descender, size, per_em) ==
                   rounded(old_ascender, size, per_em) - rounded(old_descender, size, per_em)
                   for size in PAGE_SIZES)

    # The difference nearest the old one (exactly it, where one does), then the lowest line.
    fitting = [(ascender, descender) for ascender in range(highest, highest + per_em // 4)
               for descender in range(-lowest, ascender) if holds(ascender, descender)]
    if not fitting:
        return None
    return min(fitting, key=lambda metrics: (abs(metrics[0] - metrics[1] - difference), metrics[0]))


def main(tahoma, face_path):
    metrics = line_metrics(TTFont(tahoma))
    if metrics is None:
        sys.exit("font_line_metrics.py: no line both holds every glyph and keeps the fields' "
                 "baselines")
    ascender, descender = metrics
    face = TTFont(face_path)
    os2 = face["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascender, -descender, 0
    os2.usWinAscent, os2.usWinDescent = ascender, descender
    hhea = face["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascender, -descender, 0
    face.save(face_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[2].strip())
    main(sys.argv[1], sys.argv[2])
