#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/assets/asset_images.h"

namespace lumra::conversation {

// One way to reach a person: a picture, a label and what pressing it does.
struct ParticipantContactItem {
  core::SvgGenImage icon;
  QString label;
  std::function<void()> action;
};

// A small borderless button: the picture, a gap of 7 and the label in light medium text.
class ParticipantContactButton final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 16;
  static constexpr int kGap = 7;
  static constexpr QRgb kLabelColor = 0xFFEAEAEA;

  explicit ParticipantContactButton(ParticipantContactItem item, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::SvgGenImage _icon;
};

// The person's contact buttons in a column, aligned to the start.
class ParticipantContactInfoSection final : public QWidget {
  Q_OBJECT
 public:
  explicit ParticipantContactInfoSection(std::vector<ParticipantContactItem> items,
                                         QWidget* parent = nullptr);

  const std::vector<ParticipantContactButton*>& buttons() const { return _buttons; }

 private:
  std::vector<ParticipantContactButton*> _buttons;
};

}  // namespace lumra::conversation
