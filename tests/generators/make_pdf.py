#!/usr/bin/python3
"""Writes a small PDF with text placed where a layout file says, for tests of PDF import.

    make_pdf.py LAYOUT.json OUTPUT.pdf

The layout is a JSON object:

    {"pages": [{"width": 612, "height": 792,
                "texts": [{"x": 72, "y": 90, "size": 12, "text": "Hello"}]}],
     "password_protected": false}

x is measured from the left edge and y from the top edge down to the baseline, in points.
Text is set in the standard Helvetica font with the WinAnsi encoding (characters outside it
become "?"). With "password_protected" the file carries a standard security handler whose
password is unknown, so a reader can open the file but not its contents.
Only the Python standard library is used.
"""

import argparse
import json


def pdf_string(text):
    raw = text.encode("cp1252", errors="replace")
    escaped = raw.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
    return b"(" + escaped + b")"


def content_stream(page):
    height = page.get("height", 792)
    parts = []
    for run in page.get("texts", []):
        size = run.get("size", 12)
        baseline = height - run["y"]
        parts.append(
            b"BT /F1 %s Tf %s %s Td %s Tj ET"
            % (
                str(size).encode(),
                str(run["x"]).encode(),
                str(baseline).encode(),
                pdf_string(run["text"]),
            )
        )
    return b"\n".join(parts) + b"\n"


def build(layout):
    pages = layout["pages"]
    objects = []  # bodies, object number = index + 1

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    page_tree = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    kids = []
    for page in pages:
        stream = content_stream(page)
        contents = add(b"<< /Length %d >>\nstream\n%sendstream" % (len(stream), stream))
        kids.append(
            add(
                b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s] "
                b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                % (
                    page_tree,
                    str(page.get("width", 612)).encode(),
                    str(page.get("height", 792)).encode(),
                    font,
                    contents,
                )
            )
        )
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % page_tree
    objects[page_tree - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % kid for kid in kids),
        len(kids),
    )

    trailer_extra = b""
    if layout.get("password_protected"):
        # Owner and user keys that match no password, empty or otherwise.
        encrypt = add(
            b"<< /Filter /Standard /V 1 /R 2 /Length 40 /P -44 "
            b"/O <%s> /U <%s> >>" % (b"5a" * 32, b"a5" * 32)
        )
        file_id = b"<" + b"0f" * 16 + b">"
        trailer_extra = b" /Encrypt %d 0 R /ID [%s %s]" % (encrypt, file_id, file_id)

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1,
        catalog,
        trailer_extra,
        xref,
    )
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("layout")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.layout, encoding="utf-8") as source:
        layout = json.load(source)
    with open(args.output, "wb") as target:
        target.write(build(layout))


if __name__ == "__main__":
    main()
