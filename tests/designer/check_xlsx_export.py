#!/usr/bin/python3
"""Reads both XLSX exports of the export school with openpyxl and compares them with
the expectations the fixture program wrote beside them.

Usage: check_xlsx_export.py <fixture program> <work folder>
"""

import json
import os
import re
import subprocess
import sys
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter

# The writer stores CR as _x000D_ (the format's escape of a code unit), which
# openpyxl leaves as it is.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def decode(text):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


class Checker:
    def __init__(self):
        self.faults = []

    def expect(self, where, what, actual, expected):
        if actual != expected:
            self.faults.append(f"{where}: {what} is {actual!r}, expected {expected!r}")

    def texts(self, where, ws, expected):
        actual = {}
        for row in ws.iter_rows():
            for cell in row:
                if isinstance(cell.value, str) and cell.value != "":
                    actual[cell.coordinate] = decode(cell.value)
                elif cell.value not in (None, ""):
                    actual[cell.coordinate] = cell.value
        for ref in sorted(set(actual) | set(expected)):
            self.expect(where, f"text of {ref}", actual.get(ref), expected.get(ref))

    def sizes(self, where, ws, sheet):
        for row, pixels in sheet["heights"].items():
            height = ws.row_dimensions[int(row)].height
            self.expect(where, f"height of row {row}",
                        None if height is None else round(height / 0.75), pixels)
        widths = {}
        for dim in ws.column_dimensions.values():
            if dim.width and dim.customWidth:
                for index in range(dim.min, dim.max + 1):
                    widths[get_column_letter(index)] = round(dim.width * 7)
        self.expect(where, "column widths", widths, sheet["widths"])

    def style(self, where, cell, expected):
        font, fill, align, border = cell.font, cell.fill, cell.alignment, cell.border
        actual = {
            "font": font.name, "size": font.sz, "bold": bool(font.b),
            "color": font.color.rgb if font.color is not None else None,
            "fill": fill.fgColor.rgb if fill.patternType == "solid" else None,
            "horizontal": align.horizontal, "vertical": align.vertical,
            "wrap": bool(align.wrap_text),
        }
        sides = {border.left.style, border.right.style, border.top.style, border.bottom.style}
        actual["borders"] = sides.pop() if len(sides) == 1 else sorted(map(str, sides))
        for key, value in expected.items():
            self.expect(where, f"{key} of {cell.coordinate}", actual[key], value)

    def print_setup(self, where, ws, raw_sheet, expected):
        setup, margins = ws.page_setup, ws.page_margins
        self.expect(where, "orientation", setup.orientation, expected["orientation"])
        self.expect(where, "paper", int(setup.paperSize or 0), expected["paper"])
        self.expect(where, "fit to page", bool(ws.sheet_properties.pageSetUpPr.fitToPage),
                    expected["fit_to_page"])
        self.expect(where, "fit width", int(setup.fitToWidth if setup.fitToWidth is not None else 1),
                    expected["fit_width"])
        self.expect(where, "fit height", int(setup.fitToHeight if setup.fitToHeight is not None else 1),
                    expected["fit_height"])
        for side, value in expected["margins"].items():
            self.expect(where, f"{side} margin", getattr(margins, side), value)
        # openpyxl splits header codes into parts; the stored string is what binds.
        for tag, key in (("oddHeader", "header"), ("oddFooter", "footer")):
            found = re.search(f"<{tag}>(.*?)</{tag}>", raw_sheet)
            text = found.group(1).replace("&amp;", "&") if found else None
            self.expect(where, tag, text, expected[key])

    def sheet(self, where, ws, raw_sheet, sheet):
        self.texts(where, ws, sheet["texts"])
        self.expect(where, "merged ranges", sorted(str(r) for r in ws.merged_cells.ranges),
                    sorted(sheet["merges"]))
        self.sizes(where, ws, sheet)
        self.expect(where, "frozen panes", ws.freeze_panes, sheet["pane"])
        for ref, style in sheet["styles"].items():
            self.style(where, ws[ref], style)
        self.print_setup(where, ws, raw_sheet, sheet["print"])
        # A break's id is the last row of the page before it.
        self.expect(where, "page breaks", [b.id + 1 for b in ws.row_breaks.brk], sheet["breaks"])
        self.expect(where, "print title rows", ws.print_title_rows, sheet["titles"])


def raw_sheets(path):
    """The XML of each sheet, in workbook order (the writer names them sheetN.xml)."""
    with zipfile.ZipFile(path) as package:
        names = sorted((n for n in package.namelist() if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", n)),
                       key=lambda n: int(re.search(r"(\d+)", n.rsplit("/", 1)[1]).group(1)))
        return [package.read(n).decode("utf-8") for n in names]


def check_workbook(checker, path, names, active, expected):
    where = os.path.basename(path)
    book = openpyxl.load_workbook(path)
    checker.expect(where, "sheets", book.sheetnames, names)
    checker.expect(where, "active sheet", book.active.title, active)
    for ws, raw in zip(book.worksheets, raw_sheets(path)):
        if ws.title in expected["sheets"]:
            checker.sheet(f"{where} [{ws.title}]", ws, raw, expected["sheets"][ws.title])


def main():
    program, work = sys.argv[1], sys.argv[2]
    subprocess.run([program, work], check=True)
    with open(os.path.join(work, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    checker = Checker()
    book = expected["book"]
    check_workbook(checker, os.path.join(work, book["file"]), book["order"], book["active"], expected)
    folder = os.path.join(work, expected["folder"]["path"])
    files = expected["folder"]["files"]
    checker.expect("folder", "files", sorted(os.listdir(folder)), sorted(files))
    for name, sheet in files.items():
        if os.path.exists(os.path.join(folder, name)):
            check_workbook(checker, os.path.join(folder, name), [sheet], sheet, expected)
    for fault in checker.faults:
        print(fault)
    print(f"{len(checker.faults)} differences")
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main())
