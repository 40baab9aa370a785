/*
 * Puts the rounded-off phase into words: the percentage, then waxing or waning.
 */
#include "linux/phase_line.h"

namespace quillomere::linux_shell {

std::string PhaseLine(const PhaseQuantities& phase) {
  return std::to_string(phase.percent) + (phase.waxing ? " % 満ちていく月" : " % 欠けていく月");
}

}  // namespace quillomere::linux_shell
