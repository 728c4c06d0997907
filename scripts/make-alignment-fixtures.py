#!/usr/bin/env python3
"""Writes tests/fixtures/data/alignments/: the woodmouse and fn3 sets of ../shared/data as
aligned FASTA (wrapped, lower case), relaxed and interleaved Phylip and interleaved Nexus, so
that the tests can check each reader against the sequential Phylip file of the same data.

Run from the repository root: scripts/make-alignment-fixtures.py
"""
import os

DATA = os.path.join('..', 'shared', 'data', 'real')
OUT = os.path.join('tests', 'fixtures', 'data', 'alignments')


def read_phylip(name):
    with open(os.path.join(DATA, name + '.phy'), newline='') as f:
        lines = f.read().split('\r\n')
    ntax, nchar = map(int, lines[0].split())
    taxa = [(line[:10].strip(), line[10:]) for line in lines[1:1 + ntax]]
    assert all(len(s) == nchar for _, s in taxa)
    return taxa, nchar


def chunks(text, width):
    return [text[i:i + width] for i in range(0, len(text), width)]


def write(name, text, crlf=False):
    with open(os.path.join(OUT, name), 'w', newline='') as f:
        f.write(text.replace('\n', '\r\n') if crlf else text)


def fasta(taxa, width, ending_star):
    out = []
    for k, (name, seq) in enumerate(taxa):
        out.append('>%s sample %d of the set' % (name, k + 1))
        lines = chunks(seq.lower(), width)
        if ending_star and k % 2 == 0:
            lines[-1] += '*'
        out += lines
        out.append('')  # a blank line between records
    return '\n'.join(out)


def relaxed_phylip(taxa, nchar):
    # One blank after names of different lengths: no 10-character name field.
    return '%d %d\n' % (len(taxa), nchar) + ''.join('%s %s\n' % (n, s) for n, s in taxa)


def interleaved_phylip(taxa, nchar, width):
    blocks = [chunks(s, width) for _, s in taxa]
    out = ['%d %d I' % (len(taxa), nchar)]
    for b in range(len(blocks[0])):
        for (name, _), parts in zip(taxa, blocks):
            # Blocks of ten states separated by blanks, as Phylip writes them.
            states = ' '.join(chunks(parts[b], 10))
            out.append(('%-10s' % name if b == 0 else '') + states)
        out.append('')
    return '\n'.join(out)


def interleaved_nexus(taxa, nchar, width):
    first = taxa[0][1]
    out = ['#NEXUS', '[written for the tests [from the shared data]]', 'BEGIN DATA;',
           '  DIMENSIONS NTAX=%d NCHAR=%d;' % (len(taxa), nchar),
           '  FORMAT DATATYPE=DNA MISSING=? GAP=- MATCHCHAR=. INTERLEAVE=YES;',
           "  CHARSTATELABELS 1 'first site', 2 second_site;",
           'MATRIX']
    for b, start in enumerate(range(0, nchar, width)):
        out.append('[block %d [of %d]]' % (b + 1, (nchar + width - 1) // width))
        for k, (name, seq) in enumerate(taxa):
            part = seq[start:start + width]
            if k > 0:  # the match character for states equal to the first taxon's
                part = ''.join('.' if c == first[start + i] else c for i, c in enumerate(part))
            shown = "'%s'" % name if k % 3 == 0 else name
            out.append('%-12s %s' % (shown, part))
        out.append('')
    out += [';', 'END;', '']
    return '\n'.join(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    taxa, nchar = read_phylip('woodmouse_cytb')
    write('woodmouse_cytb.fas', fasta(taxa, 60, True), crlf=True)
    write('woodmouse_cytb_relaxed.phy', relaxed_phylip(taxa, nchar))
    write('woodmouse_cytb_interleaved.phy', interleaved_phylip(taxa, nchar, 200))
    write('woodmouse_cytb_interleaved.nex', interleaved_nexus(taxa, nchar, 250))
    protein, pchar = read_phylip('fn3_domains')
    write('fn3_domains.fasta', fasta(protein, 50, False))


if __name__ == '__main__':
    main()
