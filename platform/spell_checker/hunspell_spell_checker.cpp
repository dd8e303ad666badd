/*
 * Answers spelling questions by posting jobs to a worker that owns the dictionaries. Each public
 * call puts a completer into its job, awaits the matching arrival, and is resumed when the
 * worker's `run` completes it. A check walks the text word by word with `nextWord` until Hunspell
 * rejects one; a guess asks for suggestions for a single word. A language without a dictionary
 * gives an empty answer, not an error. `hasDictionary` and `languageForLocale` bypass the worker
 * and look at the files directly.
 */
#include "platform/spell_checker/hunspell_spell_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <hunspell.hxx>
#include <map>
#include <variant>

#include "core/completer.h"
#include "core/worker.h"

namespace lumra::platform {

namespace {

bool isWordCharacter(QChar c) {
  // Marks count as part of a word, so a letter followed by a combining accent is not split.
  return c.isLetterOrNumber() || c.isMark();
}
bool holdsDigit(const QString& word) {
  return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}
bool isApostrophe(QChar c) {
  return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// The messengers' names the app shows: no dictionary knows them, and a guess splits them.
constexpr const char* kKnownWords[] = {"WhatsApp", "iMessage", "Telegram"};

// Letters, digits and marks, with apostrophes inside (don't); everything else separates.
SpellingRange nextWord(const QString& text, int from) {
  const int length = static_cast<int>(text.size());
  // For "it's ok", from 0 gives {0, 4}, from 4 gives {5, 7}, and from 7 finds nothing. An offset
  // outside the text is clamped.
  int i = qBound(0, from, length);
  // A word that began before `from` is not "at or after" it.
  while (i > 0 && i < length && isWordCharacter(text[i - 1]) && isWordCharacter(text[i])) ++i;
  while (i < length && !isWordCharacter(text[i])) ++i;
  // The check loop takes a negative start as the end of the text, so the default range must have
  // one.
  if (i >= length) return {};
  const int start = i;
  // An apostrophe joins when a word character follows it, so the closing one in "dogs' " stays
  // outside.
  while (i < length && (isWordCharacter(text[i]) ||
                        (isApostrophe(text[i]) && i + 1 < length && isWordCharacter(text[i + 1]))))
    ++i;
  return {start, i};
}

struct CheckJob {
  QString text;
  int offset = 0;
  QString language;
  core::Completer<SpellingRange> answer;
};

struct GuessJob {
  QString word;
  QString language;
  core::Completer<QStringList> answer;
};

using Job = std::variant<CheckJob, GuessJob>;

}  // namespace

// Owns every Hunspell handle; nothing else touches them.
class HunspellSpellChecker::Worker final : public core::Worker<Job> {
 public:
  explicit Worker(QStringList folders) : _folders(std::move(folders)) { start(); }
  // Stops here and not in the base destructor, because `handle` and the dictionaries still exist
  // at this point.
  ~Worker() override { stop(); }

 protected:
  void handle(Job job) override {
    std::visit([this](auto& each) { run(each); }, job);
  }

 private:
  struct Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    bool utf8 = true;

    std::string encode(const QString& word) const {
      QString plain = word;
      // Both apostrophes are looked up as the plain one, so the typographic "don’t" is judged like
      // "don't"; Latin-1 could not hold the typographic one at all.
      plain.replace(QChar(0x2019), QLatin1Char('\''));
      return (utf8 ? plain.toUtf8() : plain.toLatin1()).toStdString();
    }
    QString decode(const std::string& word) const {
      return utf8 ? QString::fromStdString(word) : QString::fromLatin1(word);
    }
  };

  void run(CheckJob& job) {
    // A null dictionary skips the loop, and the check reports nothing misspelled.
    const auto* dictionary = dictionaryFor(job.language);
    for (auto range = nextWord(job.text, job.offset); dictionary && range.start >= 0;
         range = nextWord(job.text, range.end)) {
      const auto word = job.text.mid(range.start, range.end - range.start);
      // Times, codes and counts ("7pm", "2FA", "B12") are not misspellings of a word.
      if (holdsDigit(word)) continue;
      if (!dictionary->hunspell->spell(dictionary->encode(word))) {
        job.answer.complete(range);
        return;
      }
    }
    job.answer.complete(SpellingRange{});
  }

  void run(GuessJob& job) {
    QStringList guesses;
    if (const auto* dictionary = dictionaryFor(job.language)) {
      for (const auto& guess : dictionary->hunspell->suggest(dictionary->encode(job.word)))
        guesses << dictionary->decode(guess);
    }
    job.answer.complete(guesses);
  }

  // Loaded on first use; null when no folder holds the language's dictionary.
  const Dictionary* dictionaryFor(const QString& language) {
    // An entry without a handle records that the folders were searched in vain, so they are not
    // searched again for that language.
    if (const auto it = _dictionaries.find(language); it != _dictionaries.end())
      return it->second.hunspell ? &it->second : nullptr;
    // Map entries keep their address when others are added, so returned pointers stay valid as
    // more languages load.
    auto& dictionary = _dictionaries[language];
    for (const auto& folder : _folders) {
      const QDir dir(folder);
      const auto aff = dir.filePath(language + QStringLiteral(".aff"));
      const auto dic = dir.filePath(language + QStringLiteral(".dic"));
      // Both files must be in the same folder; the first folder that has the pair wins.
      if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic)) continue;
      dictionary.hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                       QFile::encodeName(dic).constData());
      // Has to be set before the known words are added, since `encode` chooses the byte form by
      // it.
      dictionary.utf8 = dictionary.hunspell->get_dict_encoding() == "UTF-8";
      for (const auto* known : kKnownWords)
        dictionary.hunspell->add(dictionary.encode(QString::fromLatin1(known)));
      return &dictionary;
    }
    return nullptr;
  }

  const QStringList _folders;
  std::map<QString, Dictionary> _dictionaries;
};

// The worker gets its own copy of the folder list, so `hasDictionary` can read this one on the
// caller's thread.
HunspellSpellChecker::HunspellSpellChecker(QStringList dictionaryFolders)
    : _folders(std::move(dictionaryFolders)), _worker(std::make_unique<Worker>(_folders)) {}

// Defined here, where Worker is a complete type, as deleting it requires.
HunspellSpellChecker::~HunspellSpellChecker() = default;

QCoro::Task<SpellingRange> HunspellSpellChecker::checkSpelling(QString text, int offset,
                                                               QString language) {
  // The job holds the only copy: a job the ending worker drops fails its check instead of
  // leaving it waiting for good.
  core::Completer<SpellingRange> answer;
  // Taken before the completer moves into the job, since `answer` cannot be used afterwards.
  auto arrival = answer.wait();
  _worker->post(CheckJob{std::move(text), offset, std::move(language), std::move(answer)});
  co_return co_await arrival;
}

QCoro::Task<QStringList> HunspellSpellChecker::guesses(QString text, SpellingRange range,
                                                       QString language) {
  // An empty, reversed or out-of-text range gets an empty list without a job. Otherwise `mid`
  // would quietly clip it and the guesses would be for another word.
  if (range.start < 0 || range.end <= range.start || range.end > text.size()) co_return {};
  core::Completer<QStringList> answer;
  auto arrival = answer.wait();
  _worker->post(GuessJob{text.mid(range.start, range.end - range.start), std::move(language),
                         std::move(answer)});
  co_return co_await arrival;
}

bool HunspellSpellChecker::hasDictionary(const QString& language) const {
  // Looks on disk at each call and loads nothing.
  return std::any_of(_folders.begin(), _folders.end(), [&](const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(language + QStringLiteral(".dic")));
  });
}

QString HunspellSpellChecker::languageForLocale(const QLocale& locale) const {
  const auto name = locale.name();
  // The name has the form "de_DE". Without a de_DE.dic the fallback is returned, whether or not
  // its own dictionary is there.
  return hasDictionary(name) ? name : QString::fromLatin1(kFallbackLanguage);
}

}  // namespace lumra::platform
