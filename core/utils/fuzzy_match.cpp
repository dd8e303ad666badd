/*
 * Scores how alike two texts are by their longest common subsequence, with variants that slide the
 * shorter text along the longer one or compare sorted words. The word-based helpers take the
 * scorer as an argument, so the same code serves whole and partial comparison. Scores stay
 * fractional until the public functions round them.
 */
#include "core/utils/fuzzy_match.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace lumra::core::fuzzy {

namespace {

using Scorer = std::function<double(const QString&, const QString&)>;

// Works with a single row: after each character of `a`, row[j] holds the result for the part of
// `a` read so far and the first j characters of `b`. `diagonal` keeps the previous row's value at
// j - 1, which row[j - 1] has already overwritten.
qsizetype longestCommonSubsequence(const QString& a, const QString& b) {
  std::vector<qsizetype> row(b.size() + 1, 0);
  for (const QChar ca : a) {
    qsizetype diagonal = 0;
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const qsizetype above = row[j];
      row[j] = ca == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
      diagonal = above;
    }
  }
  return row[b.size()];
}

double exactRatio(const QString& a, const QString& b) {
  const auto total = a.size() + b.size();
  if (total == 0) return 100;
  // "abcd" and "abed" share "abd", which gives 200 * 3 / 8 = 75.
  return 200.0 * static_cast<double>(longestCommonSubsequence(a, b)) / static_cast<double>(total);
}

double exactPartialRatio(const QString& a, const QString& b) {
  const QString& shorter = a.size() <= b.size() ? a : b;
  const QString& longer = a.size() <= b.size() ? b : a;
  if (shorter.isEmpty()) return longer.isEmpty() ? 100 : 0;
  double best = 0;
  for (qsizetype start = 0; start + shorter.size() <= longer.size() && best < 100; ++start)
    best = std::max(best, exactRatio(shorter, longer.mid(start, shorter.size())));
  return best;
}

QStringList words(const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); }

QString sortedWords(const QString& text) {
  auto list = words(text);
  list.sort();
  return list.join(u' ');
}

double sortRatio(const QString& a, const QString& b, const Scorer& scorer) {
  return scorer(sortedWords(a), sortedWords(b));
}

double setRatio(const QString& a, const QString& b, const Scorer& scorer) {
  auto left = words(a);
  auto right = words(b);
  if (left.isEmpty() || right.isEmpty()) return 0;
  // The set algorithms below need both lists sorted, and removing duplicates makes a repeated word
  // count once.
  left.sort();
  left.removeDuplicates();
  right.sort();
  right.removeDuplicates();
  QStringList shared, onlyLeft, onlyRight;
  std::ranges::set_intersection(left, right, std::back_inserter(shared));
  std::ranges::set_difference(left, right, std::back_inserter(onlyLeft));
  std::ranges::set_difference(right, left, std::back_inserter(onlyRight));
  const QString common = shared.join(u' ');
  // Trimming drops the joining space when either part is empty. A side with no words of its own
  // then equals `common` and scores 100, as "new chat" does against "new chat group".
  const QString withLeft = (common + u' ' + onlyLeft.join(u' ')).trimmed();
  const QString withRight = (common + u' ' + onlyRight.join(u' ')).trimmed();
  return std::max({scorer(common, withLeft), scorer(common, withRight), scorer(withLeft, withRight)});
}

QString processed(const QString& text) {
  QString out = text.toLower();
  for (QChar& c : out) {
    if (!c.isLetterOrNumber()) c = u' ';
  }
  return out.simplified();
}

int rounded(double score) { return static_cast<int>(std::lround(score)); }

}  // namespace

int ratio(const QString& a, const QString& b) { return rounded(exactRatio(a, b)); }

int partialRatio(const QString& a, const QString& b) { return rounded(exactPartialRatio(a, b)); }

int tokenSortRatio(const QString& a, const QString& b) {
  return rounded(sortRatio(a, b, exactRatio));
}

int tokenSetRatio(const QString& a, const QString& b) { return rounded(setRatio(a, b, exactRatio)); }

int weightedRatio(const QString& a, const QString& b) {
  constexpr double kWordScale = 0.95;
  const QString left = processed(a);
  const QString right = processed(b);
  // Also keeps the length ratio below from dividing by zero.
  if (left.isEmpty() || right.isEmpty()) return 0;

  const double plain = exactRatio(left, right);
  const double lengthRatio = static_cast<double>(std::max(left.size(), right.size())) /
                             static_cast<double>(std::min(left.size(), right.size()));
  if (lengthRatio < 1.5) {
    return rounded(std::max({plain, sortRatio(left, right, exactRatio) * kWordScale,
                             setRatio(left, right, exactRatio) * kWordScale}));
  }
  // A 4-character text found whole in a 12-character one gets 50 from `plain` but 100 * 0.9 = 90
  // here; in a 40-character one it gets 60.
  const double partialScale = lengthRatio < 8 ? 0.9 : 0.6;
  return rounded(std::max(
      {plain, exactPartialRatio(left, right) * partialScale,
       sortRatio(left, right, exactPartialRatio) * partialScale * kWordScale,
       setRatio(left, right, exactPartialRatio) * partialScale * kWordScale}));
}

}  // namespace lumra::core::fuzzy
