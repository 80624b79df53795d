#!/usr/bin/python3
"""Prints the cells of an .xlsx workbook as JSON: per sheet, per cell its
value, whether it is bold and its number format; the column widths; and the
page: the frozen pane, the rows printed atop every page, the orientation and
how many pages wide it prints."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
out = {}
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for c in row:
            if c.value is None:
                continue
            cells[c.coordinate] = {"value": c.value, "bold": bool(c.font and c.font.b),
                                   "format": c.number_format}
    widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.width}
    page = {"freeze": sheet.freeze_panes, "titleRows": sheet.print_title_rows,
            "orientation": sheet.page_setup.orientation,
            # Fitting to pages: how many wide (1 when the file leaves it unsaid).
            "fitWidth": (sheet.page_setup.fitToWidth if sheet.page_setup.fitToWidth is not None else 1)
            if sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage else None}
    out[sheet.title] = {"cells": cells, "widths": widths, "page": page}
json.dump(out, sys.stdout, ensure_ascii=False)
