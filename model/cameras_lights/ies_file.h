#pragma once
// The reader of IES LM-63 photometric files and the summary an IES light keeps of one.

#include <istream>

#include "model/core/string.h"

namespace Tavrin {

// What an IES light keeps of its file. The initial values stand for a file that gives nothing.
struct CTavrinIESSummary {
  double firstVerticalAngle = 0.0;
  double lastVerticalAngle = 0.0;
  double firstHorizontalAngle = 0.0;
  double lastHorizontalAngle = 0.0;
  double lumens = 3000.0;

  // The light's power: the lumens per lamp of the file when it gives a positive value, else 3000.
  double GetPower() const { return lumens; }
  // True when the distribution ends at the horizon: the last vertical angle is exactly 90 degrees.
  bool IsHemisphere() const { return lastVerticalAngle == 90.0; }
};

// Fills `summary` from the IES file `fileName` ('\' counts as '/'). Answers false, leaving the
// summary untouched, when the name is no regular file that opens for reading; true otherwise, also
// for a file that holds nothing useful (the fields it does not reach keep their values).
//
// Behavior and limitations:
// - Lines end at "\n", "\r\n" or "\r" and are read whole, whatever their length. Reading ends at the
//   end of the file or at the first read error.
// - Lines that begin with '[' (keywords) or with "TILT" give no numbers; every other line gives the
//   numbers standing at its start, separated by white space, up to the first text that is no number.
//   Numbers are counted over the whole file: number 2 is the lumens, 4 and 5 the counts V and H of
//   vertical and horizontal angles, 14 the first vertical angle, 13 + V the last one, 14 + V and
//   13 + V + H the first and last horizontal angles (the first of these rules that applies wins).
// - After "TILT=INCLUDE" the tilt block (lamp-to-luminaire geometry, the count N of tilt angles, N
//   angles and N factors) is read past without counting its numbers.
// - Numbers are read as a classic-locale stream reads a double, whatever the C locale.
bool ParseIESFile(CTavrinIESSummary& summary, CTavrinString fileName);

// ParseIESFile's reading of an opened file.
void ParseIESText(CTavrinIESSummary& summary, std::istream& text);

// The summary a light takes from `fileName`: the initial values, overwritten by what the file gives.
inline CTavrinIESSummary ReadIESSummary(const CTavrinString& fileName) {
  CTavrinIESSummary summary;
  ParseIESFile(summary, fileName);
  return summary;
}

}  // namespace Tavrin
