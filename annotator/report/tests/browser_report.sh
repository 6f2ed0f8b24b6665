#!/usr/bin/env bash
# Opens quality reports in headless Chromium and checks the rendered page: the report of the
# golden library (plain.msp then glyco.msp) against the figures in golden/expected_figures.txt,
# and the reports of the real libraries against the Comment statistics of their MSP output.
# Keeps the golden page's screenshot in the work folder. Exit 77 (skipped) without a browser.
# usage: browser_report.sh <Velmora> <work folder> <shared data folder>
set -uo pipefail
velmora=$1 work=$2 shared=${VELMORA_TEST_DATA:-$3}
here=$(cd "$(dirname "$0")" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "SKIPPED: no Chromium; scripts/setup.sh installs the Debian package chromium (as root)."
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/profile"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
render() {  # render <page> <option>...: a fresh profile, nothing fetched, no background traffic
  rm -rf "$work/profile" && mkdir -p "$work/profile"
  local page=$1; shift
  timeout 120 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" "${sandbox[@]}" "$@" "file://$page" 2>>"$work/browser.log"
}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The golden library.
cat "$here/golden/plain.msp" "$here/golden/glyco.msp" > "$work/golden.msp"
(cd "$work" && "$velmora" golden.msp golden_annotated.msp --report golden.html \
   --report-records 'VNGTSAK/2,NOT_THERE/9' -p n >/dev/null)
[ -s "$work/golden.html" ] || fail "no report written for the golden library"
render "$work/golden.html" --dump-dom > "$work/golden_dom.html"
render "$work/golden.html" --window-size=1000,2400 --screenshot="$work/golden_report.png" >/dev/null
[ -s "$work/golden_report.png" ] || fail "no screenshot"
grep -q '</html>' "$work/golden_dom.html" || fail "the golden page did not render"
while IFS= read -r expected; do
  case "$expected" in ''|'#'*) continue ;; esac
  grep -qF -- "$expected" "$work/golden_dom.html" || fail "golden page lacks: $expected"
done < "$here/golden/expected_figures.txt"
# A figure of the page: data-value of the cell with this id.
figure() { grep -o "id=\"$2\" data-value=\"[^\"]*\"" "$1" | head -1 | sed 's/.*data-value="//; s/"$//'; }
# The heights of the bars of one plot, in order.
bars() {
  grep -o "<svg[^>]*id=\"$2\".*" "$1" | sed 's#</svg>.*##' | grep -o 'data-value="[^"]*"' |
    sed 's/data-value="//; s/"//' | tr '\n' ' '
}
# agree <name> <dom> <msp>: the page's figures are those of the MSP output's Comment lines.
agree() {
  local name=$1 dom=$2 msp=$3 records expected shown q
  records=$(grep -c '^Name: ' "$msp")
  grep -qF "id=\"records\">$records</td>" "$dom" || fail "$name: records not $records"
  # 1 - Unassigned_all per record: the nearest-rank quartiles; and the top-20 histogram.
  awk '/^Comments?: /{ for (i = 1; i <= NF; ++i) {
         if ($i ~ /^Unassigned_all_/) { split($i, kv, "="); print "share", 1 - kv[2] }
         if ($i ~ /^top_20_num_unassigned_peaks_/) { split($i, kv, "="); split(kv[2], ut, "/"); print "top", ut[1] } } }' \
    "$msp" > "$work/$name.stats"
  for q in q1:0.25 median:0.5 q3:0.75; do
    expected=$(grep '^share' "$work/$name.stats" | cut -d' ' -f2 | sort -g |
               awk -v q="${q#*:}" '{ v[NR] = $1 } END { r = int(q * NR); if (r < q * NR) r++; if (r < 1) r = 1; print v[r] }')
    shown=$(figure "$dom" "intensity-share-${q%%:*}")
    awk -v a="$expected" -v b="$shown" 'BEGIN { d = a - b; exit !(a != "" && d < 0.0002 && d > -0.0002) }' ||
      fail "$name: intensity share ${q%%:*} $shown, the Comment lines give $expected"
  done
  expected=$(grep '^top' "$work/$name.stats" | cut -d' ' -f2 |
             awk '{ c[$1 > 20 ? 20 : $1]++ } END { for (i = 0; i <= 20; ++i) printf "%d ", c[i] }')
  shown=$(bars "$dom" hist-top20)
  [ "$shown" = "$expected" ] || fail "$name: top-20 histogram $shown, the Comment lines give $expected"
}
# The marks above and below the peptides drawn: the b1 .. b(L-1) and y1 .. y(L-1) found, as
# Nterm_annotated and Cterm_annotated (yL .. y1) of the Comment lines tell.
marks() {
  awk -v side="$2" '/^Comments?: /{ for (i = 1; i <= NF; ++i) if ($i ~ "^" side "term_annotated=") {
         t = $i; while (t !~ /"$/ || t ~ /="$/) { ++i; t = t $i }
         sub(/^[^"]*"/, "", t); sub(/"$/, "", t); gsub(/ /, "", t)
         t = side == "N" ? substr(t, 1, length(t) - 1) : substr(t, 2)
         n += gsub(/1/, "", t) } } END { print n + 0 }' "$1"
}
count() { grep -o -- "$1" "$2" | wc -l; }

agree golden "$work/golden_dom.html" "$work/golden_annotated.msp"
dom=$work/golden_dom.html msp=$work/golden_annotated.msp
[ "$(count '<svg' "$dom")" -eq 19 ] || fail "golden page: not 19 plots"
[ "$(count 'class="ymark"' "$dom")" -eq "$(marks "$msp" C)" ] || fail "golden page: y marks"
[ "$(count 'class="bmark"' "$dom")" -eq "$(marks "$msp" N)" ] || fail "golden page: b marks"
# Every record is drawn: one dot per label; of the ten strongest labelled peaks those whose
# label has room, the strongest of each record at least.
labels=$(awk -F'\t' 'NF > 2 && $3 != "\"?\"" { n += gsub(/,/, ",", $3) + 1 } END { print n }' "$msp")
[ "$(count 'class="error-dot"' "$dom")" -eq "$labels" ] || fail "golden page: not $labels error dots"
written=$(awk -F'\t' '/^Name: /{ t += (k > 10 ? 10 : k); k = 0 } NF > 2 && $3 != "\"?\"" { ++k }
                      END { print t + (k > 10 ? 10 : k) }' "$msp")
# The peptides mark their modified residues and glycosites: 9 and 2 in golden.msp (by hand).
[ "$(count 'class="modified"' "$dom")" -eq 9 ] || fail "golden page: not 9 modified residues marked"
[ "$(count 'class="glycosite"' "$dom")" -eq 2 ] || fail "golden page: not 2 glycosites marked"
drawn=$(count 'class="peak-label"' "$dom")
[ "$drawn" -le "$written" ] && [ "$drawn" -ge "$(grep -c '^Name: ' "$msp")" ] ||
  fail "golden page: $drawn label texts, not between the records and $written"

# Real libraries: the page renders, and its figures agree with the Comment lines written.
for lib in "$shared"/real/*/*.msp "$shared"/real/*/*.MSP "$shared"/companions/glyread/pglyco3-tables.msp; do
  [ -f "$lib" ] || continue
  name=$(basename "$lib"); name=${name%.*}
  (cd "$work" && "$velmora" "$lib" "$name.msp" --report "$name.html" -p n >/dev/null)
  if [ ! -s "$work/$name.html" ]; then fail "$name: no report"; continue; fi
  render "$work/$name.html" --dump-dom > "$work/${name}_dom.html"
  for section in summary histograms mass-errors families glycopeptides spectra; do
    grep -q "<section id=\"$section\">" "$work/${name}_dom.html" || fail "$name: no section $section"
  done
  if [ -f "$work/$name.msp" ]; then agree "$name" "$work/${name}_dom.html" "$work/$name.msp"; fi
  echo "$name: report checked"
done
[ "$failures" -eq 0 ] || { echo "$failures failures; pages in $work"; exit 1; }
echo "All reports checked; the golden page's screenshot is $work/golden_report.png"
