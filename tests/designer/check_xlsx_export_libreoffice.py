#!/usr/bin/python3
"""Opens every workbook of both XLSX exports of the export school in LibreOffice
(headless, with a profile of its own in a temporary folder): the CSV of every sheet
must give the texts the fixture program expects for that sheet name, a flat ODS
conversion the merged ranges; the all-schedules workbook is printed to PDF and
drawn as a PNG for a person to look at, the master, class and teacher workbooks are
printed to PDF to find on every page whose hours it holds, which week and which
day, no hour row alone under its header (and, where the classes fit a page, every
class block whole on one page), and the all-schedules workbooks of schools that run
over several pages to find on every page the class names above the hours, the
week's band and the day of every hour. LibreOffice starts once per kind of
conversion (CSV, flat ODS, PDF), each time for all the workbooks of that kind,
since a start costs seconds, and tens of seconds on a loaded machine.

Usage: check_xlsx_export_libreoffice.py <fixture program> <work folder> <png file>
"""

import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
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


def pdf_pages(pdf):
    """The text of each page of a PDF, empty pages left out."""
    pages = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                           text=True).stdout.split("\f")
    return [p for p in pages if p.strip()]


def paged_sheet_faults(pdfs, paged):
    """Every page of a sheet's PDF says whose hours it holds, which week and which
    day; with whole_blocks each page holds whole class blocks: as many week bands
    as its class titles times the weeks of the cycle."""
    name = paged["file"]
    if not os.path.exists(pdfs[name]):
        return [f"no PDF of {name}"]
    pages = pdf_pages(pdfs[name])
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


DAY = re.compile(r"\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun)\b")


def overview_page_faults(name, number, page, paged):
    """Above the first hour of an all-schedules page stand the class names in their
    order and, in a cycle of several weeks, a week's band; the hours of each day on
    the page (a run of hours whose start times rise) have that day's label beside
    them, and no label stands apart from hours."""
    where = f"{name} page {number}"
    lines = page.splitlines()
    hours = [i for i, line in enumerate(lines) if TIME.search(line)]
    if not hours:
        return [f"{where}: no hours"]
    classes = re.compile(r"\s+".join(rf"(?<!\S){re.escape(c)}(?!\S)" for c in paged["classes"]))
    faults = []
    if not any(classes.search(line) for line in lines[:hours[0]]):
        faults.append(f"{where}: no class names {paged['classes']} above the hours")
    if paged["weeks"] > 1 and not any(re.search(r"\bWeek \d\b", line) for line in lines[:hours[0]]):
        faults.append(f"{where}: no week band above the hours")
    runs, previous = [], None
    for i in hours:
        time = TIME.search(lines[i]).group(0)
        if previous is None or time <= previous:
            runs.append([i, i])
        runs[-1][1] = i
        previous = time
    labels = [i for i, line in enumerate(lines) if DAY.search(line)]
    for first, last in runs:
        # The label is centred beside its hours, each of which takes two lines.
        beside = [i for i in labels if first - 1 <= i <= last]
        if len(beside) != 1:
            faults.append(f"{where}: the hours from {TIME.search(lines[first]).group(0)} "
                          f"have {len(beside)} day labels beside them")
    if len(labels) != len(runs):
        faults.append(f"{where}: {len(labels)} day labels for {len(runs)} days")
    return faults


def overview_faults(pdfs, paged):
    name = paged["file"]
    if not os.path.exists(pdfs[name]):
        return [f"no PDF of {name}"]
    pages = pdf_pages(pdfs[name])
    faults = []
    for number, page in enumerate(pages, start=1):
        faults += overview_page_faults(name, number, page, paged)
    if len(pages) != paged["pages"]:
        faults.append(f"{name}: {len(pages)} pages, expected {paged['pages']}")
    return faults


def print_to_pdf(profile, work, stage, outdir, names):
    """One LibreOffice start prints every workbook named (relative to work); each
    goes in under a name of its own, since several share a file name. Returns the
    PDF of each by its name."""
    os.makedirs(stage)
    pdfs, staged = {}, []
    for name in names:
        flat = name.replace("/", "--")
        shutil.copyfile(os.path.join(work, name), os.path.join(stage, flat))
        staged.append(os.path.join(stage, flat))
        pdfs[name] = os.path.join(outdir, os.path.splitext(flat)[0] + ".pdf")
    soffice(profile, "pdf", outdir, staged)
    return pdfs


def main():
    program, work, png = sys.argv[1], sys.argv[2], sys.argv[3]
    subprocess.run([program, work], check=True)
    with open(os.path.join(work, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    with tempfile.TemporaryDirectory(prefix="korvane-lo-") as temp:
        return check(work, png, expected, os.path.join(temp, "profile"), temp)


def check(work, png, expected, profile, temp):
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

    overview = next(os.path.relpath(p, work) for p, s in workbooks.items()
                    if s == [expected["book"]["active"]])
    printed = [overview] + [p["file"] for p in expected["paged"] + expected["overview_paged"]]
    pdfs = print_to_pdf(profile, work, os.path.join(temp, "print"), os.path.join(work, "pdf"),
                        sorted(set(printed)))
    if not os.path.exists(pdfs[overview]):
        faults.append(f"no PDF of {overview}")
    else:
        stem = os.path.join(work, "all")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-singlefile", pdfs[overview], stem],
                       check=True)
        shutil.copyfile(stem + ".png", png)
        if os.path.getsize(png) < 2000:
            faults.append(f"{png} is nearly empty")

    for paged in expected["paged"]:
        faults += paged_sheet_faults(pdfs, paged)
    for paged in expected["overview_paged"]:
        faults += overview_faults(pdfs, paged)

    for fault in faults:
        print(fault)
    print(f"{len(faults)} differences")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
