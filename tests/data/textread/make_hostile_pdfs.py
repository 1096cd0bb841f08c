#!/usr/bin/env python3
# Writes the small hostile PDF files of the text reader's limit tests (kept in git; run
# again only to change them):
#   nested-q.pdf     one page whose content is "q " a million times (2.4 KB): every "q"
#                    saves the graphics state, and none is ever restored
#   flate-bomb.pdf   one page whose content, deflated twice, is a 4 GiB string (7 KB)
#   image-bomb.pdf   one page showing a 20000 x 20000 RGB picture of zeros, deflated
#                    twice (3 KB): 1.2 GB to inflate
import os
import zlib


def deflate(chunks):
    c = zlib.compressobj(9)
    out = [c.compress(chunk) for chunk in chunks]
    out.append(c.flush())
    return b"".join(out)


def stream(dictionary, data, times):
    for _ in range(times - 1):
        data = zlib.compress(data, 9)
    filters = b"/FlateDecode" if times == 1 else b"[" + b" ".join([b"/FlateDecode"] * times) + b"]"
    return b"<< " + dictionary + b" /Length %d /Filter %s >>\nstream\n" % (len(data), filters) + data + b"\nendstream"


def write(path, content, resources=b"<< >>", extra=()):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources " + resources + b" >>",
        content,
        *extra,
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def repeated(head, block, count, tail):
    yield head
    for _ in range(count):
        yield block
    yield tail


here = os.path.dirname(os.path.abspath(__file__))
write(os.path.join(here, "nested-q.pdf"), stream(b"", deflate([b"q " * 1000000]), 1))
write(os.path.join(here, "flate-bomb.pdf"),
      stream(b"", deflate(repeated(b"BT /F1 12 Tf 10 10 Td (", b"A" * (64 << 20), 64, b") Tj ET")), 2))
picture = deflate(repeated(b"", bytes(20000 * 3 * 100), 200, b""))
write(os.path.join(here, "image-bomb.pdf"), stream(b"", deflate([b"q 595 0 0 842 0 0 cm /Im1 Do Q"]), 1),
      resources=b"<< /XObject << /Im1 5 0 R >> >>",
      extra=[stream(b"/Type /XObject /Subtype /Image /Width 20000 /Height 20000 /ColorSpace /DeviceRGB "
                    b"/BitsPerComponent 8", picture, 2)])
