#!/usr/bin/env python3
"""The share of words a field keeps from styled documents, judged by other programs' readings.

A few documents are made from text of this script's own: a licence with non-breaking spaces, a
manual page whose list holds tables and paragraphs outside its items, and a report, each as an
HTML file with a content type and a generator's meta line ("src.html"). LibreOffice writes each
again as HTML of its own ("html") and as RTF ("rtf"). Each engine sets a field's htmlText or
rtfText from every file and writes the field's text; Python's html.parser (in the charset the
file names, as a browser takes it) judges the HTML, LibreOffice's own text export (less its list
labels) judges the RTF. The share of the judge's words found in the field's text (as a multiset)
is printed per document and engine, and whether setting the property to its own value kept the
field's text.

    bench/styled_words.py ENGINE [ENGINE...]

ENGINE is a built engine (build/X/engine/zovalin); its zv-capsule and zv-pack are taken from
build/X/tools. Needs soffice (Debian's libreoffice-writer).
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

WORDS = ("the program may be copied and changed under these terms provided each copy keeps the "
         "notice of its authors and a statement of what was changed when and by whom so that users "
         "know what they run option meaning value default width height colour font size style").split()


def sentence(seed, length):
    return " ".join(WORDS[(seed * 7 + i * 13) % len(WORDS)] for i in range(length))


def licence():
    # Non-breaking spaces where typesetters put them: titles, section numbers, dates, units.
    parts = ["<h1>GNU&nbsp;GENERAL PUBLIC LICENSE</h1>",
             "<p>Version&nbsp;3, 29&nbsp;June&nbsp;2007</p>"]
    for n in range(1, 31):
        parts.append("<h2>%d.&nbsp;Section %s</h2>" % (n, WORDS[n % len(WORDS)]))
        text = sentence(n, 40).split()
        for k in range(3, len(text), 6):
            text[k] = text[k] + "\u00a0" + text[k + 1] if k + 1 < len(text) else text[k]
            if k + 1 < len(text):
                text[k + 1] = ""
        parts.append("<p>%s, see section&nbsp;%d and page&nbsp;%d.</p>" % (" ".join(w for w in text if w), n, n + 1))
    return "\n".join(parts)


def manual():
    # A manual page: a list whose options stand in tables and paragraphs between the items.
    parts = ["<h1>convert \u2013 ImageMagick\u00ae manual</h1>", "<p>Caf\u00e9 na\u00efve \u201cquoted\u201d</p>", "<ul>"]
    for n in range(20):
        parts.append("  <li>%s</li>" % sentence(n, 8))
        parts.append("  <table>\n    <tr>\n      <td>-opt%d</td>\n      <td>%s</td>\n    </tr>\n  </table>"
                     % (n, sentence(n + 3, 12)))
        parts.append("  <p>%s</p>" % sentence(n + 5, 25))
    parts.append("</ul>")
    return "\n".join(parts)


def report():
    parts = ["<h1>Quarterly report</h1>"]
    for n in range(15):
        parts.append("<p>%s <b>%s</b> <i>%s</i>.</p>" % (sentence(n, 20), sentence(n + 1, 4), sentence(n + 2, 6)))
    parts.append("<ol>" + "".join("<li>%s</li>" % sentence(n, 6) for n in range(10)) + "</ol>")
    return "\n".join(parts)


DOCUMENTS = {"licence": licence, "manual": manual, "report": report}


class Charset(HTMLParser):
    def __init__(self):
        super().__init__()
        self.name = None

    def handle_starttag(self, tag, attrs):
        if tag != "meta" or self.name:
            return
        a = dict(attrs)
        if a.get("charset"):
            self.name = a["charset"].strip()
        elif (a.get("http-equiv") or "").lower() == "content-type":
            m = re.search(r"charset\s*=\s*[\"']?([^\"'\s;]+)", a.get("content") or "", re.I)
            if m:
                self.name = m.group(1)


# Tags inside a line: text on either side of them is one word when no space parts it.
INLINE = {"a", "b", "i", "u", "em", "strong", "font", "span", "sub", "sup", "strike", "code", "tt", "small",
          "big", "var", "cite", "img"}


class Text(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.skip = "", 0

    def handle_starttag(self, tag, attrs):
        self.skip += tag in ("title", "style", "script")
        if tag not in INLINE:
            self.text += " "

    def handle_endtag(self, tag):
        self.skip -= tag in ("title", "style", "script") and self.skip > 0
        if tag not in INLINE:
            self.text += " "

    def handle_data(self, data):
        if not self.skip:
            self.text += data


def html_words(path):
    raw = open(path, "rb").read()
    probe = Charset()
    probe.feed(raw.decode("latin-1"))
    text = Text()
    text.feed(raw.decode(probe.name or "cp1252", errors="replace"))
    return text.text.split()


def text_words(path, labels=False):
    lines = open(path, encoding="utf-8-sig", errors="replace").read().splitlines()
    if labels:
        # LibreOffice's text export writes each list item's label; a field's text has none.
        lines = [re.sub(r"^\s*(\u2022|\d+\.|[a-z]\.|[ivxlc]+\.)[ \t]", "", line) for line in lines]
    return " ".join(lines).split()


def kept(judge, field):
    have = collections.Counter(field)
    found = sum(min(n, have[w]) for w, n in collections.Counter(judge).items())
    return 100.0 * found / max(1, len(judge))


def soffice(folder, source, target):
    subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", target, "--outdir", folder, source],
                   cwd=folder, env=dict(os.environ, HOME=folder), check=True, capture_output=True)


def run_engine(engine, folder, names):
    tools = os.path.join(os.path.dirname(os.path.dirname(engine)), "tools")
    body = ""
    for name in names:
        for kind, prop in (("src.html", "htmlText"), ("html", "htmlText"), ("rtf", "rtfText")):
            src = os.path.join(folder, name + "." + kind)
            out = os.path.join(folder, "%s.%s.field" % (name, kind))
            body += ('  set the %s of fld "f" to URL ("binfile:%s")\n'
                     '  put textEncode(the text of fld "f", "UTF-8") into URL ("binfile:%s")\n'
                     '  set the %s of fld "f" to the %s of fld "f"\n'
                     '  put textEncode(the text of fld "f", "UTF-8") into URL ("binfile:%s.again")\n'
                     % (prop, src, out, prop, prop, out))
    stack = os.path.join(folder, "words.zv")
    with open(stack, "w") as f:
        f.write('script "Words"\non startUp\n  create stack "W"\n  set the defaultStack to "W"\n'
                '  create field "f"\n' + body + "  quit 0\nend startUp\n")
    capsule, program = os.path.join(folder, "words.capsule"), os.path.join(folder, "words")
    subprocess.run([os.path.join(tools, "zv-capsule"), capsule, "prologue", "main", stack, "digest", "end"],
                   check=True, capture_output=True)
    subprocess.run([os.path.join(tools, "zv-pack"), engine, program, "--project", capsule], check=True,
                   capture_output=True)
    subprocess.run([program, "-ui"], check=True, capture_output=True, timeout=120)


def main():
    engines = sys.argv[1:]
    if not engines:
        sys.exit(__doc__)
    folder = tempfile.mkdtemp(prefix="zv-styled-words-")
    try:
        for name, make in DOCUMENTS.items():
            # Our own HTML goes through LibreOffice's document model: its HTML and RTF are its own.
            with open(os.path.join(folder, name + ".src.html"), "w", encoding="utf-8") as f:
                f.write('<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8">\n'
                        '<meta name="generator" content="styled_words">\n</head><body>\n' + make() + "\n</body></html>\n")
            soffice(folder, name + ".src.html", "odt")
            os.rename(os.path.join(folder, name + ".src.odt"), os.path.join(folder, name + ".odt"))
            soffice(folder, name + ".odt", "html")
            soffice(folder, name + ".odt", "rtf")
            soffice(folder, name + ".rtf", "txt:Text (encoded):UTF8")
        print("%-8s %-8s %s" % ("document", "from", "  ".join("%-28s" % e for e in engines)))
        results = {}
        for engine in engines:
            run_engine(engine, folder, DOCUMENTS)
            for name in DOCUMENTS:
                for kind in ("src.html", "html", "rtf"):
                    judge = text_words(os.path.join(folder, name + ".txt"), labels=True) if kind == "rtf" else \
                        html_words(os.path.join(folder, name + "." + kind))
                    field = os.path.join(folder, "%s.%s.field" % (name, kind))
                    share = kept(judge, text_words(field))
                    same = open(field, "rb").read() == open(field + ".again", "rb").read()
                    results.setdefault((name, kind), []).append("%6.1f%% of %5d, round trip %s" % (
                        share, len(judge), "kept" if same else "changed"))
        for (name, kind), cells in results.items():
            print("%-8s %-8s %s" % (name, kind, "  ".join("%-28s" % c for c in cells)))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
