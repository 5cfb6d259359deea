#!/usr/bin/env python3
"""Turns a property table (tab-separated, beside this file) into the C++ rows that one source of
the object model includes. Usage: make_property_tables.py TABLE NAME OUT

TABLE is properties_object.tsv or properties_global.tsv; NAME names the arrays made
(ZV<NAME>Rows, ZV<NAME>RowCount, ZV<NAME>RowWords). The rows keep the order of the file, since
lookups take the first matching row. Accessors are named in the file; three short forms make
small functions here, whose bodies are the including source's helpers:
  op:<operation>   calls the object's virtual setter of that name (OpSet in the source)
  setting:<name>   reads or writes the engine setting of that name (SettingGet, SettingSet)
  na:<descriptor>  answers that the property is not available yet, naming the module routine
                   that will serve it (PropertyNotAvailable); a bare na names the property word
"""
import os
import sys

ROW_WORDS_SIZE = 80  # kZVPropertyRowWordsSize

HEADER = ['words', 'id', 'effective', 'has_effective', 'element', 'type', 'type_info', 'getter', 'setter']
# A table whose rows describe parts of an object (the field's characters and paragraphs) adds a
# last column, the row's level (the selector the lookup matches; 0 for the whole object).
LEVEL_HEADER = HEADER + ['level']

# The parameters after (ctxt, target) of each accessor form, by value type code.
PLAIN = {
    0: ('ZVValueRef &r_value', 'ZVValueRef value'),
    1: ('bool &r_value', 'bool value'),
    2: ('int32_t &r_value', 'int32_t value'),
    3: ('int32_t &r_value', 'int32_t value'),
    5: ('uint32_t &r_value', 'uint32_t value'),
    8: ('uint32_t &r_value', 'uint32_t value'),
    9: ('double &r_value', 'double value'),
    11: ('ZVStringRef &r_value', 'ZVStringRef value'),
    12: ('ZVDataRef &r_value', 'ZVDataRef value'),
    13: ('ZVColor &r_value', 'ZVColor value'),
    14: ('ZVRectangle &r_value', 'ZVRectangle value'),
    15: ('ZVPoint &r_value', 'ZVPoint value'),
    16: ('int32_t *r_value', 'int32_t *value'),
    17: ('int32_t *r_value', 'int32_t *value'),
    19: ('int32_t *r_value', 'int32_t *value'),
    20: ('ZVArrayRef &r_value', 'ZVArrayRef value'),
    21: ('uint32_t &r_value', 'uint32_t value'),
    22: ('int32_t &r_value', 'int32_t value'),
    23: ('void *r_value', 'void *value'),
    29: ('void **x_value', 'ZVStringRef value'),
    34: ('ZVNameRef &r_value', 'ZVNameRef value'),
}
for code in (24, 25, 26, 27, 28, 30, 31, 32, 33):
    PLAIN[code] = ('void **x_value', 'void *value')
for code, element in ((35, 'ZVStringRef'), (36, 'int32_t'), (38, 'double'), (39, 'ZVPoint'), (40, 'int32_t'),
                      (41, 'ZVStringRef')):
    PLAIN[code] = ('uint32_t &r_count, %s *&r_elements' % element, 'uint32_t count, %s *elements' % element)


def fail(path, number, message):
    sys.exit('%s:%d: %s' % (path, number, message))


def rows_of(path):
    seen_header = False
    header = HEADER
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if not seen_header:
                if cells not in (HEADER, LEVEL_HEADER):
                    fail(path, number, 'expected the header %s' % '\t'.join(HEADER))
                header = cells
                seen_header = True
                continue
            if len(cells) != len(header):
                fail(path, number, 'expected %d columns' % len(header))
            yield number, cells if len(cells) == len(LEVEL_HEADER) else cells + ['0']


def main():
    path, name, output = sys.argv[1:4]
    helpers = []
    rows = []
    words = []
    for number, (row_words, pid, effective, has_effective, element, code, type_info, getter, setter,
                 level) in rows_of(path):
        try:
            pid, effective, has_effective, element, code, level = (int(pid), int(effective), int(has_effective),
                                                                    int(element), int(code), int(level))
        except ValueError:
            fail(path, number, 'id, flags and type must be numbers')
        if code not in PLAIN:
            fail(path, number, 'type %d has no accessor form' % code)
        if code in (21, 22, 23, 33) and type_info == '-':
            fail(path, number, 'type %d needs a type record' % code)
        if not all(w and all(c.isalnum() or c == ' ' for c in w) for w in row_words.split('/')):
            fail(path, number, 'bad words %r' % row_words)
        if len(row_words) >= ROW_WORDS_SIZE:
            fail(path, number, 'words longer than %d bytes' % (ROW_WORDS_SIZE - 1))
        index = len(rows)
        first_word = row_words.split('/')[0]
        get_params, set_params = PLAIN[code]
        info = 'nullptr' if type_info == '-' else '&' + type_info

        def accessor(text, setting_direction):
            if text == '-':
                return 'nullptr'
            if text == 'na' or text.startswith('na:'):
                descriptor = text[3:] if text != 'na' else first_word
                if not all(c.isalnum() or c in '. ' for c in descriptor):
                    fail(path, number, 'bad descriptor %r' % descriptor)
                function = 'NotAvailable%s%d' % (setting_direction, index)
                params = get_params if setting_direction == 'Get' else set_params
                helpers.append('static void %s(ZVExecContext &ctxt, void *, %s) { PropertyNotAvailable(ctxt, "%s"); }'
                               % (function, params, descriptor))
                return function
            if text.startswith('op:'):
                if setting_direction != 'Set':
                    fail(path, number, 'an object operation is a setter')
                function = 'OpSet%d' % index
                helpers.append('static void %s(ZVExecContext &ctxt, void *target, %s) '
                               '{ OpSet(ctxt, target, %d, value, %s, &ZVObject::%s); }'
                               % (function, set_params, code, info, text[3:]))
                return function
            if text.startswith('setting:'):
                function = 'Setting%s%d' % (setting_direction, index)
                params = get_params if setting_direction == 'Get' else set_params
                argument = params.split()[-1].lstrip('&*')
                helpers.append('static void %s(ZVExecContext &ctxt, void *, %s) '
                               '{ Setting%s(ctxt, "%s", %d, %s, %s); }'
                               % (function, params, setting_direction, text[8:], code, info, argument))
                return function
            return text

        get_function = accessor(getter, 'Get')
        set_function = accessor(setter, 'Set')
        cast = lambda f: 'nullptr' if f == 'nullptr' else 'ZVPropertyAccessorCast(%s)' % f
        rows.append('    {%d, %s, %d, %s, %s, %s, %s, %s, %d},' % (
            pid, 'true' if effective else 'false', code, info, cast(get_function), cast(set_function),
            'true' if has_effective else 'false', 'true' if element else 'false', level))
        words.append('    "%s",' % row_words)

    out = ['// Generated by script/tables/make_property_tables.py from script/tables/%s: edit that, not this file.'
           % os.path.basename(path),
           '// Included by the source that defines the accessors it names.', '']
    out += helpers
    out.append('')
    out.append('const ZVPropertyInfo ZV%sRows[] = {' % name)
    out += rows
    out.append('};')
    out.append('const uint32_t ZV%sRowCount = %d;' % (name, len(rows)))
    out.append('const char ZV%sRowWords[][kZVPropertyRowWordsSize] = {' % name)
    out += words
    out.append('};')
    out.append('')
    with open(output, 'w', encoding='ascii') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main()
