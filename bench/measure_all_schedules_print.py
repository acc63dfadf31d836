#!/usr/bin/python3
"""Prints the workbooks korvane-bench-xlsx-print wrote with LibreOffice (one call, a
profile of its own) and tells, per school, the printed pages and the size the
lessons (8-point cells, the smallest text of the sheet) print at.

Usage: measure_all_schedules_print.py <folder of workbooks>
"""

import glob
import os
import re
import subprocess
import sys
import tempfile
import zlib

STREAM = re.compile(rb"stream\r?\n(.*?)endstream", re.S)
FONT_SIZE = re.compile(rb"/F\d+ ([\d.]+) Tf")


def font_sizes(pdf):
    sizes = []
    for match in STREAM.finditer(open(pdf, "rb").read()):
        try:
            text = zlib.decompress(match.group(1))
        except zlib.error:
            continue
        sizes += [float(s) for s in FONT_SIZE.findall(text)]
    return sizes


def main():
    folder = sys.argv[1]
    books = sorted(glob.glob(os.path.join(folder, "*.xlsx")))
    with tempfile.TemporaryDirectory() as temp:
        out = os.path.join(temp, "pdf")
        subprocess.run(["soffice", "--headless", "--norestore",
                        f"-env:UserInstallation=file://{temp}/profile", "--convert-to", "pdf",
                        "--outdir", out, *books],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for book in books:
            name = os.path.splitext(os.path.basename(book))[0]
            pdf = os.path.join(out, name + ".pdf")
            info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
            pages = re.search(r"^Pages:\s+(\d+)", info, re.M).group(1)
            sizes = font_sizes(pdf)
            print(f"{name:10} pages {pages:>3}  lessons {min(sizes):.2f} pt  "
                  f"(sizes {', '.join(f'{s:g}' for s in sorted(set(sizes)))})")


if __name__ == "__main__":
    main()
