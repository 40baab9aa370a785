# Draws the two accuracy figures from quillomere-accuracy's data files.
#   gnuplot -e "datadir='DIR'; outdir='DIR'" bench/accuracy/plot.gp
if (!exists("datadir")) datadir = "."
if (!exists("outdir")) outdir = "."

set terminal pngcairo size 900,420 font "sans,10"
set grid lc rgb "#dddddd"
set key top left opaque

set output outdir."/accuracy-lunation.png"
set title "Illuminated fraction: program minus reference, one lunation (from the new Moon of 2024-01-11)"
set xlabel "days since the new Moon"
set ylabel "error (percentage points)"
set y2label "reference illuminated fraction (%)"
set y2range [0:100]
set y2tics 0,25,100
set ytics nomirror
set xrange [0:30]
plot datadir."/accuracy-lunation.dat" using 1:3 axes x1y2 with lines lc rgb "#bbbbbb" lw 1 title "illuminated fraction (right)", \
     "" using 1:2 with lines lc rgb "#1f5fa8" lw 1.5 title "error"

set output outdir."/accuracy-century.png"
set title "Illuminated fraction: program minus reference, by month, 1950-2049"
set xlabel "year"
set ylabel "error (percentage points)"
unset y2label
unset y2tics
set xrange [*:*]
set yrange [-0.3:0.3]
set key top left horizontal
plot datadir."/accuracy-century.dat" using 1:2:3 with filledcurves lc rgb "#9db9dc" fs solid 1 noborder title "least to greatest error of the month", \
     "" using 1:4 with lines lc rgb "#1f5fa8" lw 1.5 title "mean of the month", \
     "" using 1:5 with lines lc rgb "#c0504d" lw 1 title "RMS of the month", \
     0 with lines lc rgb "#444444" notitle
