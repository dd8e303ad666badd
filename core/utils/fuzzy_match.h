#pragma once

#include <QString>

namespace lumra::core::fuzzy {

// Similarity of two texts from 0 (nothing shared) to 100 (the same), over UTF-16 code units.
// Every ratio but `weightedRatio` compares the texts as given.

// From the number of insertions and deletions that turn one text into the other.
int ratio(const QString& a, const QString& b);
// The best `ratio` of the shorter text against each piece of the longer one of its length.
int partialRatio(const QString& a, const QString& b);
// `ratio` of the texts with their words sorted: word order does not count.
int tokenSortRatio(const QString& a, const QString& b);
// `ratio` of the shared words against the shared words plus each side's own: extra words on
// one side do not count against it.
int tokenSetRatio(const QString& a, const QString& b);
// The texts lower-cased, anything but letters and digits read as spaces, then the best of the
// ratios above, the partial ones when the lengths differ by half or more and the word-based
// ones slightly discounted. 0 when either text has nothing left.
int weightedRatio(const QString& a, const QString& b);

}  // namespace lumra::core::fuzzy
