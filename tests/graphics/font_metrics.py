# Reads a font file with fontTools and prints what text in it must measure at an em of the
# given pixels: first the ascent and descent (the typographic metrics where the font asks for
# them, the horizontal header's otherwise), then for each text the sum of its glyphs' advances
# and the pair kerning of the font's "kern" feature (or its old kern table).
#   font_metrics.py FONT EM TEXT...
import sys
from fontTools.ttLib import TTFont

def pair_kern(font, left, right):
    total = 0
    if 'GPOS' in font:
        gpos = font['GPOS'].table
        lookups = set()
        for rec in gpos.FeatureList.FeatureRecord:
            if rec.FeatureTag == 'kern':
                lookups.update(rec.Feature.LookupListIndex)
        for index in sorted(lookups):
            lookup = gpos.LookupList.Lookup[index]
            found = None
            for sub in lookup.SubTable:
                if lookup.LookupType == 9:
                    if sub.ExtensionLookupType != 2:
                        continue
                    sub = sub.ExtSubTable
                elif lookup.LookupType != 2:
                    continue
                cov = sub.Coverage.glyphs
                if left not in cov:
                    continue
                if sub.Format == 1:
                    pairs = sub.PairSet[cov.index(left)].PairValueRecord
                    for p in pairs:
                        if p.SecondGlyph == right:
                            found = getattr(p.Value1, 'XAdvance', 0) if p.Value1 else 0
                            break
                    if found is not None:
                        break
                elif sub.Format == 2:
                    c1 = sub.ClassDef1.classDefs.get(left, 0)
                    c2 = sub.ClassDef2.classDefs.get(right, 0)
                    rec = sub.Class1Record[c1].Class2Record[c2]
                    found = getattr(rec.Value1, 'XAdvance', 0) if rec.Value1 else 0
                    break
            if found:
                total += found
        return total
    if 'kern' in font:
        for table in font['kern'].kernTables:
            total += table.kernTable.get((left, right), 0)
    return total

path, em = sys.argv[1], float(sys.argv[2])
font = TTFont(path)
upem = font['head'].unitsPerEm
os2, hhea = font['OS/2'], font['hhea']
if os2.fsSelection & (1 << 7):
    asc, desc = os2.sTypoAscender, -os2.sTypoDescender
elif hhea.ascent or hhea.descent:
    asc, desc = hhea.ascent, -hhea.descent
else:
    asc, desc = os2.sTypoAscender, -os2.sTypoDescender
print('%.4f %.4f' % (asc * em / upem, desc * em / upem))
cmap = font.getBestCmap()
hmtx = font['hmtx']
for text in sys.argv[3:]:
    glyphs = [cmap[ord(c)] for c in text]
    units = sum(hmtx[g][0] for g in glyphs)
    units += sum(pair_kern(font, a, b) for a, b in zip(glyphs, glyphs[1:]))
    print('%.4f' % (units * em / upem))
