/*
 * Turns finished sampling figures into text: Markdown tables on a stream, and two space-separated
 * data files for plots. It only reads the SampleResults; means and RMS values are derived from the
 * running sums at the moment they are printed. WriteReport goes from the whole span to the decades
 * and then to the harness check, while WriteDataFiles reports success only after both files are
 * closed.
 */
#include "accuracy/report.h"

#include <fstream>
#include <iomanip>
#include <sstream>

#include "common/civil_time.h"

namespace quillomere::bench {

namespace {

// Formats through a stream of its own, so the precision and the fixed notation never leak into the
// caller's stream.
std::string Fixed(double value, int digits) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << value;
  return s.str();
}

// A percentage with three decimals, so 1 of 8 gives "12.500 %". An empty whole gives "-" instead
// of a division by zero.
std::string Share(std::int64_t part, std::int64_t whole) {
  return whole ? Fixed(100.0 * static_cast<double>(part) / static_cast<double>(whole), 3) + " %" : "-";
}

// The caller picks the digits to suit the unit: one or two for arcseconds, four or five for
// percentage points, where the errors are much smaller numbers.
void ErrorRow(std::ostream& out, const char* name, const ErrorStat& e, int digits) {
  out << "| " << name << " | " << Fixed(e.maxAbs, digits) << " | " << Fixed(e.Rms(), digits) << " | "
      << Fixed(e.Mean(), digits) << " |\n";
}

}  // namespace

std::string FormatMinute(std::int64_t minute) {
  const ClockFields t = CivilFromMinutes(minute);
  char text[32];
  // A four-digit year needs 16 characters and the terminator; snprintf would cut anything beyond
  // the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

void WriteReport(std::ostream& out, const SampleSpan& span, const SampleResults& r) {
  const GroupStats& a = r.all;
  out << "Local (UTC+9) " << FormatMinute(span.fromMinute) << " to " << FormatMinute(span.toMinute)
      << " (exclusive), every " << span.stepMinutes << " min: " << a.count << " instants";
  // Invalid samples are not part of a.count, so they are shown apart.
  if (r.invalidSamples) out << ", " << r.invalidSamples << " INVALID";
  out << ".\nTT - UTC from ERFA's leap-second table: " << r.timeScaleSources[0]
      << ", its last value after the table: " << r.timeScaleSources[1]
      << ", Espenak-Meeus model of Delta T before 1960: " << r.timeScaleSources[2] << ".\n\n";

  out << "Program minus reference (ERFA), whole span:\n\n"
      << "| quantity | max abs | RMS | mean |\n|---|---:|---:|---:|\n";
  ErrorRow(out, "Sun longitude (arcsec)", a.sun, 1);
  ErrorRow(out, "Moon longitude (arcsec)", a.moon, 1);
  ErrorRow(out, "elongation (arcsec)", a.elongation, 1);
  ErrorRow(out, "illuminated fraction (points)", a.illumination, 4);
  ErrorRow(out, "same, from longitudes only (points)", a.illuminationFromLongitudes, 4);
  out << "\n| whole percent exact | within one | same cursor file |\n|---:|---:|---:|\n| "
      << Share(a.percentExact, a.count) << " | " << Share(a.percentWithinOne, a.count) << " | "
      << Share(a.fileAgrees, a.count) << " |\n\n"
      << "Whole percent exact against the longitude formula on reference longitudes: "
      << Share(a.percentExactFromLongitudes, a.count) << ".\n\n";
  // Tests whether a zone was given, not its value, so a zone of UTC itself still prints this
  // paragraph.
  if (span.zoneMinutes) {
    const std::int64_t z = *span.zoneMinutes;
    // Hours and minutes are split from the magnitude, since dividing a negative number would put a
    // sign on both parts: -210 prints as UTC-3:30.
    const std::int64_t magnitude = z < 0 ? -z : z;
    std::string zone = std::string("UTC") + (z < 0 ? "-" : "+") + std::to_string(magnitude / 60);
    // Minutes below ten get a leading zero and full hours get no minutes, so 65 gives UTC+1:05 and
    // 60 gives UTC+1.
    if (magnitude % 60 != 0) zone += (magnitude % 60 < 10 ? ":0" : ":") + std::to_string(magnitude % 60);
    out << "A machine whose clock is set to " << zone
        << ": the cursor file matches the reference for the true instant at "
        << Share(a.fileAgrees, a.count) << " of the instants (the UTC clock plus nine hours), and at "
        << Share(a.fileAgreesLocalClock, a.count) << " the old way (its local clock read as UTC+9).\n\n";
  }
  // The value is chosen by magnitude but printed with its sign, so a negative figure means the
  // program showed too little light.
  out << "Largest illumination error: " << Fixed(r.worstIllumination, 4) << " points at local "
      << FormatMinute(r.worstIlluminationMinute) << ".\n\n";

  out << "Per decade (max abs / RMS; longitudes in arcsec, illumination in points):\n\n"
      << "| decade | Sun | Moon | elongation | illumination | percent exact | within one | cursor file |\n"
      << "|---|---:|---:|---:|---:|---:|---:|---:|\n";
  // The index gives the decade: with firstDecade 1950, slot 3 is the 1980s.
  for (std::size_t d = 0; d < r.decades.size(); ++d) {
    const GroupStats& g = r.decades[d];
    if (!g.count) continue;
    out << "| " << r.firstDecade + 10 * static_cast<int>(d) << "s | " << Fixed(g.sun.maxAbs, 1) << " / "
        << Fixed(g.sun.Rms(), 1) << " | " << Fixed(g.moon.maxAbs, 1) << " / " << Fixed(g.moon.Rms(), 1)
        << " | " << Fixed(g.elongation.maxAbs, 1) << " / " << Fixed(g.elongation.Rms(), 1) << " | "
        << Fixed(g.illumination.maxAbs, 3) << " / " << Fixed(g.illumination.Rms(), 3) << " | "
        << Share(g.percentExact, g.count) << " | " << Share(g.percentWithinOne, g.count) << " | "
        << Share(g.fileAgrees, g.count) << " |\n";
  }

  const HarnessStats& h = r.harness;
  // The Sun's count stands for all six harness statistics, because each checked sample adds to all
  // of them. Without checked samples the tables below hold zeros.
  out << "\nHarness check, libnova (ELP 2000-82B, VSOP87) minus ERFA, " << h.sun.count << " instants:\n\n"
      << "| quantity | max abs | RMS | mean |\n|---|---:|---:|---:|\n";
  ErrorRow(out, "Sun longitude (arcsec)", h.sun, 2);
  ErrorRow(out, "Moon longitude (arcsec)", h.moon, 2);
  ErrorRow(out, "illuminated fraction (points)", h.illumination, 5);
  out << "\nProgram minus libnova, the same instants:\n\n"
      << "| quantity | max abs | RMS | mean |\n|---|---:|---:|---:|\n";
  ErrorRow(out, "Sun longitude (arcsec)", h.programSun, 1);
  ErrorRow(out, "Moon longitude (arcsec)", h.programMoon, 1);
  ErrorRow(out, "illuminated fraction (points)", h.programIllumination, 4);
}

bool WriteDataFiles(const std::string& directory, const SampleResults& r, const SampleSpan& span) {
  // A failed open is not tested here: it sets the stream's fail state, later writes do nothing,
  // and the final check reports it.
  std::ofstream century(directory + "/accuracy-century.dat");
  century << "# middle of the local month as a decimal year; least, greatest, mean and RMS"
             " illumination error of the month (points)\n"
          << std::setprecision(8);
  for (std::size_t i = 0; i < r.months.size(); ++i) {
    const MonthRange& m = r.months[i];
    // A month without valid samples has no least or greatest error to plot, so it gives no line.
    if (!m.error.count) continue;
    // Month numbers are year * 12 + month - 1, and the half moves to the middle of the month:
    // January 2024 is 24288, which gives 24288.5 / 12 = 2024.0417.
    const double year = (static_cast<double>(r.firstMonth + static_cast<std::int64_t>(i)) + 0.5) / 12;
    century << year << ' ' << m.minError << ' ' << m.maxError << ' ' << m.error.Mean() << ' '
            << m.error.Rms() << '\n';
  }

  std::ofstream lunation(directory + "/accuracy-lunation.dat");
  lunation << "# days since " << FormatMinute(span.lunationFromMinute)
           << " local, illumination error (points), reference illumination (%), percent difference\n"
           << std::setprecision(8);
  for (const LunationPoint& p : r.lunation) {
    // The cast keeps the fraction of a day: a sample 10 minutes after the start is at 0.0069444.
    lunation << static_cast<double>(p.minute - span.lunationFromMinute) / kMinutesPerDay << ' ' << p.error
             << ' ' << 100 * p.referenceIllumination << ' ' << p.percentDifference << '\n';
  }
  // Closing flushes the buffers, so a write error such as a full disk may only appear now. The
  // state must be tested after this, which the destructors would not allow.
  century.close();
  lunation.close();
  return !century.fail() && !lunation.fail();
}

}  // namespace quillomere::bench
