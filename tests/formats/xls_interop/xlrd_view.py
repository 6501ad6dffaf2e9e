"""What xlrd, a reader that is not ours, sees in a workbook: every cell's type,
value and resolved formatting, and each sheet's merges, links, notes, column
and row settings, in a form two workbooks can be compared by.

Formatting is compared resolved (format string, font attributes, colours as
RGB), never by record index, since an editor may add fonts and formats.
"""
import xlrd

AUTOMATIC = "automatic"
# xlrd's font colour for "automatic".
AUTOMATIC_COLOUR_INDEX = 0x7FFF
# The default palette's colours of the automation's ColorIndex numbers the program writes.
COLOR_INDEX_RGB = {0: AUTOMATIC, 1: (0, 0, 0), 3: (255, 0, 0), 5: (0, 0, 255), 10: (0, 128, 0)}


def colour(book, index):
    return colour_from_map(book.colour_map, index)


def colour_from_map(colour_map, index):
    if index is None or index == AUTOMATIC_COLOUR_INDEX:
        return AUTOMATIC
    rgb = colour_map.get(index)
    # System colours (window text and the like) have no RGB of their own.
    return rgb if rgb is not None else ("system", index)


def font_summary(book, font):
    return {
        "name": font.name,
        "height": font.height,
        "bold": bool(font.bold),
        "italic": bool(font.italic),
        "underline": font.underline_type,
        "struck_out": bool(font.struck_out),
        "escapement": font.escapement,
        "colour": colour(book, font.colour_index),
    }


def format_string(book, xf):
    fmt = book.format_map.get(xf.format_key)
    return fmt.format_str if fmt is not None else None


def xf_summary(book, xf_index):
    xf = book.xf_list[xf_index]
    a, b, bg, p = xf.alignment, xf.border, xf.background, xf.protection
    return {
        "format": format_string(book, xf),
        "font": font_summary(book, book.font_list[xf.font_index]),
        "alignment": (a.hor_align, a.vert_align, a.text_wrapped, a.rotation, a.indent_level, a.shrink_to_fit),
        "border": (b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style,
                   colour(book, b.left_colour_index), colour(book, b.right_colour_index),
                   colour(book, b.top_colour_index), colour(book, b.bottom_colour_index)),
        "fill": (bg.fill_pattern, colour(book, bg.pattern_colour_index), colour(book, bg.background_colour_index)),
        "protection": (p.cell_locked, p.formula_hidden),
    }


class SheetView:
    def __init__(self, book, sheet, with_formatting):
        self.name = sheet.name
        self.cells = {}
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                ctype = sheet.cell_type(r, c)
                if ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = xf_summary(book, sheet.cell_xf_index(r, c)) if with_formatting else None
                self.cells[(r, c)] = (ctype, sheet.cell_value(r, c), xf)
        self.merged = sorted(sheet.merged_cells)
        self.hyperlinks = sorted(
            (h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.desc, h.textmark)
            for h in sheet.hyperlink_list
        )
        self.notes = {key: (note.text, note.author) for key, note in sheet.cell_note_map.items()}
        self.columns = {c: (i.width, i.hidden, i.outline_level, i.collapsed) for c, i in sheet.colinfo_map.items()}
        self.rows = {r: (i.height, i.has_default_height, i.outline_level, i.hidden, i.height_mismatch)
                     for r, i in sheet.rowinfo_map.items()}
        # What a row without settings of its own looks like (255 twips when the sheet does not say).
        self.default_row = (sheet.default_row_height or 255, 0, 0, 0, 0)


class BookView:
    """xlrd's view; formatting_info may be refused by xlrd for some files, then values only."""

    def __init__(self, path, with_formatting=True):
        self.with_formatting = with_formatting
        book = xlrd.open_workbook(path, formatting_info=with_formatting, on_demand=True)
        try:
            self.colour_map = dict(book.colour_map)
            self.sheet_names = book.sheet_names()
            self.sheets = {}
            for index, name in enumerate(self.sheet_names):
                self.sheets[name] = SheetView(book, book.sheet_by_index(index), with_formatting)
                book.unload_sheet(index)
        finally:
            book.release_resources()

    def cell(self, sheet, row, column):
        """0-based row and column; None for an empty cell."""
        return self.sheets[sheet].cells.get((row, column))


def open_view(path):
    """The fullest view xlrd gives of a file, or None when xlrd cannot read it at all."""
    for with_formatting in (True, False):
        try:
            return BookView(path, with_formatting)
        except Exception:  # xlrd's own failures are of many kinds
            continue
    return None


def a1(row, column):
    letters = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return f"{letters}{row + 1}"


def differences(original, ours, written, limit=20):
    """What differs between two views apart from the written cells: a list of
    texts, empty when every other cell, merge, link, note and setting is the
    same. written holds (sheet name, row, column), 0-based."""
    found = []
    if original.sheet_names != ours.sheet_names:
        found.append(f"sheets {original.sheet_names} became {ours.sheet_names}")
        return found
    for name in original.sheet_names:
        before, after = original.sheets[name], ours.sheets[name]
        written_here = {(r, c) for sheet, r, c in written if sheet == name}
        written_rows = {r for r, _ in written_here}
        for key in sorted((before.cells.keys() | after.cells.keys()) - written_here):
            if before.cells.get(key) != after.cells.get(key):
                found.append(f"{name}!{a1(*key)}: {before.cells.get(key)!r} became {after.cells.get(key)!r}")
        for what in ("merged", "hyperlinks", "notes", "columns"):
            if getattr(before, what) != getattr(after, what):
                found.append(f"{name}: {what} {getattr(before, what)!r} became {getattr(after, what)!r}")
        for r in sorted(before.rows.keys() | after.rows.keys()):
            if r in before.rows and before.rows[r] != after.rows.get(r):
                found.append(f"{name}: row {r + 1} settings {before.rows[r]!r} became {after.rows.get(r)!r}")
            elif r not in before.rows and r not in written_rows and after.rows[r] != before.default_row:
                # An editor may spell out a row's settings, so long as they are the default ones.
                found.append(f"{name}: row {r + 1} gained settings {after.rows[r]!r}")
    if len(found) > limit:
        found = found[:limit] + [f"… and {len(found) - limit} more"]
    return found
