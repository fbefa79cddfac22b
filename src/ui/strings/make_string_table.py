#!/usr/bin/env python3
"""Turns the per-language text files into the compiled-in string table.

Usage: make_string_table.py <folder of the .tsv files> <output .cpp>

Each language has one file "<code>.tsv" in the folder: lines of a decimal text id, a tab and
the text (escapes \\n, \\t and \\\\; lines starting with "#" and blank lines are skipped).
"en.tsv" is the master list and must carry every id; every other file carries only the texts
it translates, and each id it does not carry takes the entry of its base slot (English, or the
first wording for the two second-wording slots), pointing at the same storage.

The build stops with a message when a file breaks a rule: an id out of range or repeated, an
empty text, a bad escape, an id missing from the English file, or a translation whose printf
directives differ from the English text's (a caller fills them with the English arguments).
"""

import os
import re
import sys

TEXT_COUNT = 7386

# Language slots in index order: (file code, base slot for untranslated entries).
# Slot 17 is no array of its own: it is the English array again.
SLOTS = [
    ("en", None), ("de", 0), ("fr", 0), ("it", 0), ("es", 0), ("ko", 0), ("ja", 0),
    ("zh-Hant", 0), ("zh-Hans", 0), ("da", 0), ("nl", 0), ("pl", 0), ("sv", 0), ("pt", 0),
    ("cs", 0), ("ru", 0), ("hu", 0), (None, 0), ("fi", 0), ("tr", 0), ("hr", 0), ("bg", 0),
    ("fa", 0), ("ar", 0), ("sr-Latn", 0), ("th", 0), ("ko-2", 5), ("he", 0), ("ja-2", 6),
]
ALIAS_OF_ENGLISH = 17

DIRECTIVE = re.compile(r"%[-+ #0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|I64|I32|I|w)?[A-Za-z@%]")


class DataError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in "nt\\":
                raise DataError(f"{where}: unknown escape (use \\n, \\t or \\\\)")
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_texts(path, require_all):
    texts = {}
    with open(path, encoding="utf-8", newline="\n") as f:
        for number, line in enumerate(f, 1):
            where = f"{os.path.basename(path)}:{number}"
            line = line.rstrip("\n")
            if line.endswith("\r"):
                raise DataError(f"{where}: carriage return in the line (save with LF line ends)")
            if not line or line.startswith("#"):
                continue
            if "\t" not in line:
                raise DataError(f"{where}: no tab between the id and the text")
            id_text, text = line.split("\t", 1)
            if not id_text.isdigit():
                raise DataError(f"{where}: the id '{id_text}' is not a decimal number")
            text_id = int(id_text)
            if text_id >= TEXT_COUNT:
                raise DataError(f"{where}: the id {text_id} is beyond {TEXT_COUNT - 1}")
            if text_id in texts:
                raise DataError(f"{where}: the id {text_id} is listed twice")
            text = unescape(text, where)
            if not text:
                raise DataError(f"{where}: the text of id {text_id} is empty")
            if "\0" in text:
                raise DataError(f"{where}: the text of id {text_id} holds a NUL character")
            texts[text_id] = text
    if require_all:
        missing = [i for i in range(TEXT_COUNT) if i not in texts]
        if missing:
            raise DataError(f"{os.path.basename(path)}: {len(missing)} ids have no text, "
                            f"the first is {missing[0]}")
    return texts


def directives(text):
    return [d for d in DIRECTIVE.findall(text) if d != "%%"]


def check_directives(code, texts, english):
    for text_id, text in texts.items():
        if directives(text) != directives(english[text_id]):
            raise DataError(f"{code}.tsv: id {text_id} has the directives {directives(text)}, "
                            f"the English text {directives(english[text_id])}")


def literal(text):
    """A u"..." literal; everything outside printable ASCII as universal character names."""
    parts = []
    for c in text:
        o = ord(c)
        if c == '"' or c == "\\":
            parts.append("\\" + c)
        elif c == "\n":
            parts.append("\\n")
        elif c == "\t":
            parts.append("\\t")
        elif c == "?":
            parts.append("\\?")
        elif 0x20 <= o < 0x7F:
            parts.append(c)
        elif o <= 0xFFFF:
            if 0xD800 <= o <= 0xDFFF:
                raise DataError(f"lone surrogate U+{o:04X} in a text")
            parts.append(f"\\u{o:04X}")
        else:
            parts.append(f"\\U{o:08X}")
    return 'u"' + "".join(parts) + '"'


def generate(folder):
    english = read_texts(os.path.join(folder, "en.tsv"), True)
    # entries[slot][id] -> symbol of the text's storage
    storage = []          # (symbol, text)
    texts = {}            # symbol -> text
    entries = []
    for index, (code, base) in enumerate(SLOTS):
        if index == ALIAS_OF_ENGLISH:
            entries.append(None)
            continue
        if code == "en":
            own = english
        else:
            path = os.path.join(folder, f"{code}.tsv")
            own = read_texts(path, False) if os.path.exists(path) else {}
            check_directives(code, own, english)
        symbols = {}      # identical texts of one slot share storage
        slot = []
        for text_id in range(TEXT_COUNT):
            # A "translation" that equals the base text is no translation of its own.
            if text_id in own and (base is None or own[text_id] != texts[entries[base][text_id]]):
                text = own[text_id]
                symbol = symbols.get(text)
                if symbol is None:
                    symbol = f"t_{code.replace('-', '_')}_{text_id}"
                    symbols[text] = symbol
                    storage.append((symbol, text))
                    texts[symbol] = text
                slot.append(symbol)
            else:
                slot.append(entries[base][text_id])
        entries.append(slot)

    out = ["// Generated by make_string_table.py from the .tsv files beside it. Do not edit.",
           "#include <cstddef>",
           "",
           '#include "ui/StringTable.h"',
           "",
           "namespace Morv::stringdata {",
           "namespace {",
           ""]
    for symbol, text in storage:
        out.append(f"constexpr char16_t {symbol}[] = {literal(text)};")
    out.append("")
    out.append("// Every entry is present and no text is empty.")
    out.append("template <std::size_t N>")
    out.append("consteval bool complete(const char16_t* const (&slot)[N]) {")
    out.append("    for (const char16_t* text : slot) {")
    out.append("        if (text == nullptr || text[0] == 0) return false;")
    out.append("    }")
    out.append(f"    return N == {TEXT_COUNT};")
    out.append("}")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    slot_names = []
    for index, (code, _) in enumerate(SLOTS):
        if index == ALIAS_OF_ENGLISH:
            slot_names.append(slot_names[0])
            continue
        name = f"slot_{code.replace('-', '_')}"
        slot_names.append(name)
        out.append(f"extern constexpr const char16_t* {name}[] = {{")
        row = entries[index]
        for start in range(0, TEXT_COUNT, 8):
            out.append("    " + ", ".join(row[start:start + 8]) + ",")
        out.append("};")
        out.append(f"static_assert(complete({name}));")
        out.append("")
    out.append("}  // namespace Morv::stringdata")
    out.append("")
    out.append("namespace Morv {")
    out.append("")
    out.append("static_assert(stringTableTextCount == %d);" % TEXT_COUNT)
    out.append("static_assert(stringTableLanguageCount == %d);" % len(SLOTS))
    out.append("")
    out.append("// The language slots by index, all fixed before any code runs.")
    out.append("const StringTable stringTables[stringTableLanguageCount] = {")
    for name in slot_names:
        out.append(f"    stringdata::{name},")
    out.append("};")
    out.append("")
    out.append("}  // namespace Morv")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        source = generate(sys.argv[1])
    except DataError as error:
        print(f"string table: {error}", file=sys.stderr)
        return 1
    target = sys.argv[2]
    # Rewrite only on change, so an unchanged table is not compiled again.
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            if f.read() == source:
                return 0
    temporary = target + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as f:
        f.write(source)
    os.replace(temporary, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
