#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QWidget>
#include <map>
#include <utility>

#include "conversation/chat/conversation_services.h"
#include "conversation/panel/notes/participant_notes_wm.h"

namespace lumra::conversation {

// The bottom of a person's profile: a field that adds a note, then the person's notes and
// reminders, newest first. A note typed and not yet added is added when the view goes away.
// Later pages load as the end of the list nears the bottom of the enclosing scroll area.
// GUI thread only.
class ParticipantNotesSliverView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxNoteLength = 1000;
  static inline const QString kPlaceholder =
      QStringLiteral("e.g. They met Tim. They love apple pie. Yesterday they got a new job...");
  static inline const QString kErrorText = QStringLiteral("Error loading notes");
  static constexpr int kStateFadeMs = 250;

  ParticipantNotesSliverView(ConversationServices& services, qint64 participantId,
                             QWidget* parent = nullptr);
  ~ParticipantNotesSliverView() override;

  ParticipantNotesWm& wm() { return _wm; }
  QPlainTextEdit& newNoteField() { return *_newNote; }
  // The tiles in list order: NoteTile or ReminderNoteTile.
  QList<QWidget*> tiles() const;
  QLabel& errorLabel() { return *_error; }
  QWidget& loadingIndicator() { return *_loading; }
  // Holds the list, the later-page indicator and the error; fades in each new state of the list.
  QWidget& listArea() { return *_listArea; }

  // Adds the typed note, if any, and leaves the field.
  void createNote();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  using TileKey = std::pair<bool, qint64>;  // (is a reminder, id)
  enum class ListState { loading, items, error };

  QWidget* buildNewNoteField();
  void updateList();
  QWidget* buildTile(const NoteItem& item);
  void requestMoreWhenNearEnd();
  void showState(ListState state);

  ConversationServices& _services;
  ParticipantNotesWm _wm;
  QPlainTextEdit* _newNote = nullptr;
  QWidget* _listArea = nullptr;
  QWidget* _list = nullptr;
  QLabel* _error = nullptr;
  QWidget* _loading = nullptr;
  std::map<TileKey, QWidget*> _tiles;
  core::Subscription _listSubscription;
  bool _scrollConnected = false;
  ListState _state = ListState::loading;
  QVariantAnimation _stateFade;
};

}  // namespace lumra::conversation
