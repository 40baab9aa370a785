#pragma once

#include <ostream>
#include <string>

#include "accuracy/sampler.h"

// The accuracy figures as Markdown tables, and the data files the plots are
// drawn from.

namespace quillomere::bench {

// "YYYY-MM-DDThh:mm", local.
std::string FormatMinute(std::int64_t minute);

void WriteReport(std::ostream& out, const SampleSpan& span, const SampleResults& results);

// accuracy-century.dat (per local month: decimal year, least, greatest, mean
// and RMS illumination error) and accuracy-lunation.dat (per sample of the recorded
// lunation: days since its start, error, reference illumination in percent,
// percent difference). Returns false when a file cannot be written.
bool WriteDataFiles(const std::string& directory, const SampleResults& results,
                    const SampleSpan& span);

}  // namespace quillomere::bench
