#!/usr/bin/env python3
"""Generates the statement factory's table from syntax/tables/commands.tsv.

Usage: make_command_table.py commands.tsv keywords.tsv output.cpp header...

Every command word of the command keyword table (table 3, token class 4, in keywords.tsv) must
have its row here with the same token, and every word here must be in that table: a mismatch
stops the build. A class that none of the given headers declares is made as the statement that
names its command when it runs (ZVUnbuiltStatement)."""
import os
import re
import sys

# The sizes of a row's texts in syntax/command_table.h, their NUL included.
WORDS_SIZE = 48
CLASS_NAME_SIZE = 32


def read_rows(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#') or line.startswith('token\t'):
                continue
            fields = line.split('\t')
            if len(fields) != 4:
                sys.exit('%s: bad row: %r' % (path, line))
            token, words, cls, argument = fields
            rows.append((int(token), [] if words == '-' else words.split(','), cls, argument))
    return rows


def read_command_words(path):
    words = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) != 4 or not fields[0].isdigit():
                continue
            if fields[0] == '3' and fields[2] == '4':
                words[fields[1]] = int(fields[3])
    return words


def main():
    commands, keywords, output = sys.argv[1:4]
    headers = sys.argv[4:]
    rows = read_rows(commands)
    command_words = read_command_words(keywords)

    seen = {}
    for token, words, cls, argument in rows:
        if token in seen:
            sys.exit('%s: token %d twice' % (commands, token))
        seen[token] = cls
        for word in words:
            if command_words.get(word) != token:
                sys.exit('%s: "%s" is not command %d in the keyword table' % (commands, word, token))
    listed = {w for _, words, _, _ in rows for w in words}
    for word, token in sorted(command_words.items()):
        if word not in listed:
            sys.exit('%s: command word "%s" (%d) has no row' % (commands, word, token))

    declared = {}
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(commands))))
    for header in sorted(headers):
        with open(header, encoding='utf-8') as f:
            text = f.read()
        for name in re.findall(r'^class\s+(ZV\w+)(?:\s+final)?\s*(?::|$)', text, re.M):
            declared.setdefault(name, os.path.relpath(header, root))

    includes = sorted({declared[cls] for _, _, cls, arg in rows if cls in declared and arg != 'mode'})
    out = []
    out.append('// Generated from syntax/tables/commands.tsv by syntax/tables/make_command_table.py; do not edit.')
    out.append('#include <new>')
    out.append('')
    out.append('#include "syntax/command_table.h"')
    out.append('#include "syntax/statement_frame.h"')
    for include in includes:
        out.append('#include "%s"' % include)
    out.append('')
    out.append('const ZVCommandClassRow kZVCommandClassRows[] = {')
    for token, words, cls, argument in rows:
        built = 'true' if cls in declared and argument != 'mode' else 'false'
        if len(','.join(words)) >= WORDS_SIZE or len(cls) >= CLASS_NAME_SIZE:
            sys.exit('%s: the words or class of token %d do not fit their row' % (commands, token))
        out.append('    {%d, "%s", "%s", %s},' % (token, ','.join(words), cls, built))
    out.append('};')
    out.append('const uint32_t kZVCommandClassRowCount = %d;' % len(rows))
    out.append('')
    out.append('ZVStatement *ZVCommandTableCreate(int32_t token)')
    out.append('{')
    out.append('    switch (token)')
    out.append('    {')
    for token, words, cls, argument in rows:
        if argument == 'mode':
            continue
        if cls in declared:
            call = 'new (std::nothrow) %s(%s)' % (cls, '' if argument == '-' else argument)
        else:
            call = 'ZVUnbuiltStatementCreate(%d)' % token
        out.append('    case %d:' % token)
        out.append('        return %s;' % call)
    out.append('    default:')
    out.append('        return nullptr;')
    out.append('    }')
    out.append('}')
    text = '\n'.join(out) + '\n'
    os.makedirs(os.path.dirname(output), exist_ok=True)
    old = None
    if os.path.exists(output):
        with open(output, encoding='utf-8') as f:
            old = f.read()
    if old != text:
        with open(output, 'w', encoding='utf-8') as f:
            f.write(text)


if __name__ == '__main__':
    main()
