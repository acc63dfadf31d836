#!/usr/bin/python3
"""Opens every workbook of both XLSX exports of the export school in LibreOffice
(headless, with a profile of its own): the CSV of every sheet must give the texts
the fixture program expects for that sheet name, a flat ODS conversion the merged
ranges; the all-schedules workbook is printed to PDF and drawn as a PNG for a
person to look at, and the master, class and teacher workbooks are printed to PDF
to find on every page whose hours it holds, which week and which day, no hour row
alone under its header (and, where the classes fit a page, every class block whole
on one page).

Usage: check_xlsx_export_libreoffice.py <fixture program> <work folder> <png file>
"""

import csv
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

from openpyxl.utils import get_column_letter

# Comma separated, double quotes, UTF-8, from line 1, every sheet to a file of its own.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"


def soffice(profile, target, outdir, files):
    subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                    "--convert-to", target, "--outdir", outdir, *files],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def csv_texts(path):
    texts = {}
    with open(path, encoding="utf-8", newline="") as f:
        for r, row in enumerate(csv.reader(f), start=1):
            for c, value in enumerate(row, start=1):
                if value != "":
                    texts[f"{get_column_letter(c)}{r}"] = value
    return texts


def ods_merges(path):
    """Merged ranges of every table of a flat ODS file, by table name."""
    merges = {}
    for table in ET.parse(path).getroot().iter(f"{TABLE}table"):
        found, row = [], 0
        for row_el in table.iter(f"{TABLE}table-row"):
            rows = int(row_el.get(f"{TABLE}number-rows-repeated", "1"))
            column = 0
            for cell in row_el:
                if cell.tag not in (f"{TABLE}table-cell", f"{TABLE}covered-table-cell"):
                    continue
                across = int(cell.get(f"{TABLE}number-columns-spanned", "1"))
                down = int(cell.get(f"{TABLE}number-rows-spanned", "1"))
                if across > 1 or down > 1:
                    found.append(f"{get_column_letter(column + 1)}{row + 1}:"
                                 f"{get_column_letter(column + across)}{row + down}")
                column += int(cell.get(f"{TABLE}number-columns-repeated", "1"))
            row += rows
        merges[table.get(f"{TABLE}name")] = sorted(found)
    return merges


TIME = re.compile(r"\b\d\d:\d\d\b")


def page_owner_faults(name, number, page, paged):
    """Hours on a page follow, on that page, a title or a band naming whose they
    are, in a cycle of several weeks a week band, and a day header; no page holds
    a single hour row of a week under its header; a page without hours holds the
    sheet's title alone."""
    title, band = re.compile(paged["title"]), re.compile(paged["band"])
    named, header = re.compile(paged["named"]), re.compile(paged["header"])
    if not TIME.search(page):
        return [f"{name} page {number}: no hours (the sheet title alone?)"]
    faults, owned, week, days, run = [], False, paged["weeks"] == 1, False, 0

    def end_run():
        if run == 1:
            faults.append(f"{name} page {number}: one hour row alone under its day header")

    for line in page.splitlines():
        if title.search(line) or named.search(line) or band.search(line) or header.search(line):
            end_run()
            run = 0
        if title.search(line):
            owned, week, days = True, paged["weeks"] == 1, False
        elif named.search(line):
            owned, week, days = True, True, False
        elif band.search(line):
            if not owned:
                return [f"{name} page {number}: a week band without its owner: {line.strip()!r}"]
            week, days = True, False
        elif header.search(line):
            days = True
        elif TIME.search(line):
            if not (owned and week and days):
                return [f"{name} page {number}: hours before a name, week and day header: {line.strip()!r}"]
            run += 1
    end_run()
    return faults


def paged_sheet_faults(profile, work, paged):
    """Every page of a sheet's PDF says whose hours it holds, which week and which
    day; with whole_blocks each page holds whole class blocks: as many week bands
    as its class titles times the weeks of the cycle."""
    name = paged["file"]
    pdf_dir = os.path.join(work, "paged-pdf", os.path.splitext(name)[0])
    soffice(profile, "pdf", pdf_dir, [os.path.join(work, name)])
    pdf = glob.glob(os.path.join(pdf_dir, "*.pdf"))
    if len(pdf) != 1:
        return [f"no PDF of {name}"]
    pages = subprocess.run(["pdftotext", "-layout", pdf[0], "-"], check=True, capture_output=True,
                           text=True).stdout.split("\f")
    pages = [p for p in pages if p.strip()]
    faults, titles_seen = [], 0
    for number, page in enumerate(pages, start=1):
        titles = len(re.findall(paged["title"], page))
        bands = len(re.findall(paged["band"], page))
        titles_seen += titles
        faults += page_owner_faults(name, number, page, paged)
        if paged["whole_blocks"] and bands != titles * paged["weeks"]:
            faults.append(f"{name} page {number}: {titles} class titles but {bands} week bands")
    if titles_seen != paged["titles"]:
        faults.append(f"{name}: {titles_seen} titles, expected {paged['titles']}")
    if len(pages) != paged["pages"]:
        faults.append(f"{name}: {len(pages)} pages, expected {paged['pages']}")
    return faults


def main():
    program, work, png = sys.argv[1], sys.argv[2], sys.argv[3]
    subprocess.run([program, work], check=True)
    with open(os.path.join(work, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    profile = os.path.join(os.path.dirname(os.path.abspath(work)), "lo-profile")
    folder = os.path.join(work, expected["folder"]["path"])
    workbooks = {os.path.join(work, expected["book"]["file"]): expected["book"]["order"]}
    for name, sheet in expected["folder"]["files"].items():
        workbooks[os.path.join(folder, name)] = [sheet]
    faults = []

    csv_dir, ods_dir = os.path.join(work, "csv"), os.path.join(work, "ods")
    soffice(profile, CSV_FILTER, csv_dir, list(workbooks))
    soffice(profile, "fods", ods_dir, list(workbooks))
    for path, sheets in workbooks.items():
        base = os.path.splitext(os.path.basename(path))[0]
        merges = ods_merges(os.path.join(ods_dir, base + ".fods"))
        if sorted(merges) != sorted(sheets):
            faults.append(f"{base}: LibreOffice reads the sheets {sorted(merges)}, expected {sorted(sheets)}")
        for sheet in sheets:
            want = expected["sheets"][sheet]
            # LibreOffice keeps a line break as LF alone.
            want_texts = {ref: text.replace("\r\n", "\n") for ref, text in want["texts"].items()}
            csv_path = os.path.join(csv_dir, f"{base}-{sheet}.csv")
            got = csv_texts(csv_path) if os.path.exists(csv_path) else None
            if got != want_texts:
                faults.append(f"{base} [{sheet}]: csv texts {got!r}, expected {want_texts!r}")
            if merges.get(sheet) != sorted(want["merges"]):
                faults.append(f"{base} [{sheet}]: merges {merges.get(sheet)}, expected {sorted(want['merges'])}")

    overview = next(p for p, s in workbooks.items() if s == [expected["book"]["active"]])
    pdf_dir = os.path.join(work, "pdf")
    soffice(profile, "pdf", pdf_dir, [overview])
    pdf = glob.glob(os.path.join(pdf_dir, "*.pdf"))
    if len(pdf) != 1:
        faults.append(f"no PDF of {overview}")
    else:
        stem = os.path.join(work, "all")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-singlefile", pdf[0], stem], check=True)
        shutil.copyfile(stem + ".png", png)
        if os.path.getsize(png) < 2000:
            faults.append(f"{png} is nearly empty")

    for paged in expected["paged"]:
        faults += paged_sheet_faults(profile, work, paged)

    for fault in faults:
        print(fault)
    print(f"{len(faults)} differences")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
