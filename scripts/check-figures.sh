#!/bin/sh
# Draws the readable pictures of shared data sets and measures them as a reader of the printed
# figure would (scripts/measure-figure.py): no overlapping circles, no crossing on the networks
# drawn without one, few links through nodes, names of at least 6 pt at the print width, every
# mutation of every link shown and few labels lying on links that are not theirs. Usage: check-figures.sh BUILD_DIR DATA_DIR
set -e
build=$(cd "$1" && pwd)
data=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/tessara-cli"
# The system's Python, which has the packages of install-deps.sh (text is measured with PIL).
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
cp "$data/real/usflu_H3N2_HA.rdf" "$data/modern/gisaid60.fasta" "$data/modern/gisaid60.csv" "$data/real/pdH1N1_HA.rdf" "$work/"
cd "$work"
"$cli" mj usflu_H3N2_HA.rdf -o usflu.out >/dev/null
"$cli" mj gisaid60.fasta -o gisaid60.out >/dev/null
"$cli" mj pdH1N1_HA.rdf -o pdH1N1.out >/dev/null
"$cli" draw usflu.out -o usflu.svg --size 1600x1200 >/dev/null 2>&1
"$cli" draw gisaid60.out --traits gisaid60.csv --full-names -o gisaid60.svg --size 1600x1200 >/dev/null 2>&1
"$cli" draw gisaid60.out -o gisaid60-small.svg >/dev/null 2>&1
"$cli" draw pdH1N1.out -o pdH1N1.svg --size 1600x1200 >/dev/null 2>&1
# At the default size the picture's height follows the network and its names.
"$cli" draw gisaid60.out --traits gisaid60.csv --full-names -o gisaid60-full.svg >/dev/null 2>&1
"$cli" draw pdH1N1.out -o pdH1N1-default.svg >/dev/null 2>&1
"$python" "$here/measure-figure.py" --max-crossings 0 --max-through 3 --min-name-pt 6 --all-mutations \
    --max-on-links 8 usflu.svg gisaid60.svg gisaid60-small.svg
"$python" "$here/measure-figure.py" --min-named 1 --max-on-links 0 usflu.svg gisaid60-small.svg gisaid60-full.svg
# Networks with many cycles: at most half of PopART's 9 crossings on this set, every mutation
# shown, every observed node named.
"$cli" msn pdH1N1_HA.rdf -o pdH1N1-msn.out >/dev/null 2>&1
"$cli" draw pdH1N1-msn.out -o pdH1N1-msn.svg --size 1600x1200 >/dev/null 2>&1
"$python" "$here/measure-figure.py" --max-crossings 4 --max-through 3 --min-name-pt 6 --all-mutations \
    --max-on-links 2 --min-named 1 pdH1N1.svg
"$python" "$here/measure-figure.py" --max-crossings 4 --max-through 3 --min-name-pt 6 --all-mutations \
    --max-on-links 2 --min-named 1 pdH1N1-msn.svg
"$python" "$here/measure-figure.py" --min-name-pt 6 --all-mutations --max-on-links 2 \
    --max-through 3 --min-named 1 pdH1N1-default.svg
# A minimum spanning network of many cycles (ties of equal distance): held to what it reaches.
"$cli" msn usflu_H3N2_HA.rdf -o usflu-msn.out >/dev/null 2>&1
"$cli" draw usflu-msn.out -o usflu-msn.svg --size 1600x1200 >/dev/null 2>&1
"$python" "$here/measure-figure.py" --max-crossings 40 --max-through 3 --max-overlapping 0 --all-mutations \
    usflu-msn.svg
# Statistical parsimony networks: every unsampled step is a node, in runs of up to 200; each run
# is drawn as one link, its steps as dots where they fit and as its links' marks where they do
# not, so that no dot covers another.
zcat "$data/modern/sc2_800.fasta.gz" > sc2.fasta
"$cli" tcs sc2.fasta -o sc2-tcs.out >/dev/null 2>&1
"$cli" draw sc2-tcs.out -o sc2-tcs.svg >/dev/null 2>&1
"$cli" draw sc2-tcs.out -o sc2-tcs-large.svg --size 1600x1200 >/dev/null 2>&1
"$cli" tcs usflu_H3N2_HA.rdf -o usflu-tcs.out >/dev/null 2>&1
"$cli" draw usflu-tcs.out -o usflu-tcs.svg >/dev/null 2>&1
"$python" "$here/measure-figure.py" --max-crossings 1 --max-through 3 --max-overlapping 0 --all-mutations \
    usflu-tcs.svg
# A dot or two of a run still lies on the rim of a circle the run passes.
"$python" "$here/measure-figure.py" --max-crossings 3 --max-through 8 --max-overlapping 2 --all-mutations \
    sc2-tcs.svg sc2-tcs-large.svg
# The star-like set's median-joining network: all 217 observed nodes named at both sizes.
"$cli" mj sc2.fasta -o sc2-mj.out --yes >/dev/null 2>&1
"$cli" draw sc2-mj.out -o sc2-mj.svg >/dev/null 2>&1
"$cli" draw sc2-mj.out -o sc2-mj-large.svg --size 1600x1200 >/dev/null 2>&1
"$python" "$here/measure-figure.py" --min-name-pt 6 --all-mutations --max-on-links 4 --min-named 1 \
    --max-through 3 sc2-mj.svg sc2-mj-large.svg
# Its minimum spanning network, star-like with loops among the hub's spokes: few links through
# nodes at both sizes, crossings held to what the layout reaches.
"$cli" msn sc2.fasta -o sc2-msn.out --yes >/dev/null 2>&1
"$cli" draw sc2-msn.out -o sc2-msn.svg >/dev/null 2>&1
"$cli" draw sc2-msn.out -o sc2-msn-large.svg --size 1600x1200 >/dev/null 2>&1
"$python" "$here/measure-figure.py" --max-crossings 21 --max-through 3 --max-overlapping 0 --min-name-pt 6 \
    --all-mutations --min-named 1 sc2-msn.svg sc2-msn-large.svg
# ImageMagick's own SVG renderer (not only Qt's) reads the grouped drawing.
if command -v convert >/dev/null 2>&1 && convert -list format 2>/dev/null | grep -q MSVG; then
    for svg in pdH1N1.svg gisaid60-full.svg; do
        convert "MSVG:$svg" "$svg.png" || { echo "ImageMagick cannot read $svg"; exit 1; }
    done
fi
