"""Checks an English template workbook with openpyxl: sheets, headers, header
style, row height, widths, active sheet, numbers stored as numbers and day lists
as text. Prints every difference; the exit code is 1 when there is any."""

import sys

import openpyxl

SHEETS = [
    ("Classes", ["Name", "Days", "Min h/day", "Max h/day"], [100, 130, 110, 110],
     [["I", "1,2,3,4,5", 2, 4], ["II", "1,2,3,4,5", 2, 4]]),
    ("Subjects", ["Name"], [200],
     [["Azərbaycan dili"], ["Riyaziyyat"], ["Fiziki tərbiyə"], ["Musiqi"]]),
    ("Teachers", ["Name", "Target"], [180, 110], [["M01", 13], ["M02", 13]]),
    ("Loads", ["Teacher", "Subject", "Class", "Hours/cycle"], [180, 180, 100, 110],
     [[t, s, c, h] for t, c in (("M01", "I"), ("M02", "II"))
      for s, h in (("Azərbaycan dili", 5), ("Riyaziyyat", 5), ("Fiziki tərbiyə", 2), ("Musiqi", 1))]),
    ("Rooms", ["Name"], [200], [["Musiqi kabineti"]]),
    ("Room requirements", ["Class", "Subject", "Rooms"], [100, 180, 180],
     [["I", "Musiqi", "Musiqi kabineti"], ["II", "Musiqi", "Musiqi kabineti"]]),
]

problems = []


def expect(what, actual, expected):
    if actual != expected:
        problems.append(f"{what}: {actual!r}, expected {expected!r}")


def check_header(ws, column, text):
    cell = ws.cell(row=1, column=column)
    where = f"{ws.title}!{cell.coordinate}"
    expect(where, cell.value, text)
    expect(where + " font", (cell.font.name, cell.font.sz, cell.font.b), ("Segoe UI", 10, True))
    expect(where + " fill", (cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", "FFD0E0F0"))
    expect(where + " alignment", (cell.alignment.horizontal, cell.alignment.vertical),
           ("center", "center"))
    sides = [cell.border.left, cell.border.top, cell.border.right, cell.border.bottom]
    expect(where + " borders", [s.style for s in sides], ["thin"] * 4)


def width_pixels(ws, letter):
    # Excel's character width back to pixels for the default font (7-pixel digits).
    width = ws.column_dimensions[letter].width
    return int(width * 7 + 0.5) if width else None


book = openpyxl.load_workbook(sys.argv[1])
expect("sheets", book.sheetnames, [s[0] for s in SHEETS])
expect("active sheet", book.active.title, "Classes")
for name, headers, widths, rows in SHEETS:
    if name not in book.sheetnames:
        continue
    ws = book[name]
    for c, text in enumerate(headers, start=1):
        check_header(ws, c, text)
    expect(name + " row 1 height", ws.row_dimensions[1].height, 19.5)  # 26 pixels
    for c, pixels in enumerate(widths):
        letter = "ABCD"[c]
        expect(f"{name} width {letter}", width_pixels(ws, letter), pixels)
    for r, values in enumerate(rows, start=2):
        for c, value in enumerate(values, start=1):
            cell = ws.cell(row=r, column=c)
            expect(f"{name}!{cell.coordinate}", cell.value, value)
            expect(f"{name}!{cell.coordinate} type", cell.data_type,
                   "n" if isinstance(value, int) else "s")
            if r == 2 and c == 1:
                expect(f"{name}!{cell.coordinate} plain", cell.font.b, False)
    expect(name + " rows", ws.max_row, len(rows) + 1)

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
