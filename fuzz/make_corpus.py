#!/usr/bin/env python3
"""Seeds for the fuzz targets, cut from the shipped files: make_corpus.py OUT_DIR (one folder per target).

The template seeds are small documents: every object of every shipped template taken out with its own
subtree, as a document of its own, when it is no larger than SMALL bytes (the whole template too when it is).
"""
import hashlib
import json
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
SMALL = 8 * 1024
MAX_LEN = 64 * 1024


def write(out, target, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    if len(data) > MAX_LEN:
        return
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def subtrees(node):
    yield node
    for child in node.get("children", []):
        if isinstance(child, dict):
            yield from subtrees(child)


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def main():
    out = sys.argv[1]
    texts = set()
    folder = os.path.join(ASSETS, "templates")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read()
        if len(raw) <= SMALL:
            write(out, "template_document_fuzz", raw)
        try:
            doc = json.loads(raw)
        except ValueError:
            continue
        seen = set()
        for node in subtrees(doc):
            text = json.dumps(node, separators=(",", ":"))
            if len(text) <= SMALL and text not in seen:
                seen.add(text)
                write(out, "template_document_fuzz", text)
        texts.update(s for s in strings(doc) if " " in s or "<" in s)

    labels = [
        "QUALIFIED \n<size=80>3/10", "<size=60>a<size=30>b</size>c</size>", "<size=50%>x<size=+10>y<size=-5>z",
        "<sprite=\"CountryIcons\" index=12> Ali", "+5 <sprite='CrownOutline' index=0>",
        "<sprite name=\"CoinOutline\" index=0>", "<color=#FFCC00>gold</color> <b>bold</b>",
        "<noparse><b>Bob</b></noparse>", "a < b > c", "<<size=10>x", "Zo\u00eb \u263a", "line\r\nbreak\ttab",
    ]
    for text in labels + sorted(texts)[:200]:
        write(out, "rich_text_fuzz", text)

    with open(os.path.join(ASSETS, "settings.json"), "rb") as f:
        write(out, "settings_fuzz", f.read())
    write(out, "settings_fuzz", '{"lowMemoryMB": 512, "analytics": false, "moreGamesLink": ""}')

    reply = {"businessName": "", "city": "Cork", "continent": "Europe", "country": "Ireland", "countryCode": "IE",
             "isp": "Example Net", "lat": "51.89", "lon": "-8.47", "query": "192.0.2.1", "region": "Munster",
             "status": "success"}
    write(out, "geolocation_reply_fuzz", json.dumps(reply))
    write(out, "geolocation_reply_fuzz", '{"country":"C\u00f4te d\'Ivoire","status":"success"}')
    write(out, "geolocation_reply_fuzz", '{"status":"fail","message":"reserved range"}')

    # Operation byte, key byte, then the value: set int, set float, set string, then read each back.
    ops = b"".join([bytes([0, 1]) + struct.pack("<i", 40), bytes([1, 2]) + struct.pack("<f", 0.25),
                    bytes([2, 3, 5]) + b"hello", bytes([3, 1, 4, 2, 5, 3, 6, 4]),
                    bytes([2, 250, 3]) + b"odd" + bytes([4]) + b"text", bytes([0, 1]) + struct.pack("<i", -1)])
    write(out, "preference_values_fuzz", ops)


if __name__ == "__main__":
    main()
